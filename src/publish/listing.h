#pragma once

#include "publish/transport.h"

namespace veltor::publish {

// Reads a folder listing: FTP's machine listing (MLSD) when `machine`, else the long
// "ls -l" form that FTP's LIST and SFTP give. "." and ".." are left out.
std::vector<RemoteEntry> parseListing(const QByteArray &text, bool machine);

} // namespace veltor::publish

#pragma once

#include "publish/transport.h"

namespace veltor::publish {

// What a request was doing when it failed: the same server reply means different things.
enum class Step { Connect, List, Read, Upload, Rename, Remove, MakeFolder };

// Sorts a libcurl result, with the server's last reply code (FTP reply or SFTP status), into
// the failures the user is told about.
Failure classifyCurl(int curlCode, long replyCode, bool sftp, Step step);

// The Bulgarian message for a failure; `host` names the server, `path` the file or folder.
QString failureMessage(Failure failure, const QString &host, const QString &path, const QString &detail);

} // namespace veltor::publish

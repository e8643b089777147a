#pragma once

#include "publish/manifest.h"

#include <QString>

#include <map>

namespace veltor {
struct Variant;
}

namespace veltor::publish {

struct LocalFile {
    QString source;  // path on this computer
    qint64 size = 0;
    qint64 modified = 0;
    QByteArray hash; // hex SHA-256
    bool page = false;
};

// The files that make up a site on the server, by remote path: the pages in the site folder
// that refer to the variant's picture folder, and that folder's files (hidden ones left out).
// Files whose size and time match `known` keep its hash without being read again.
// Throws TransportError (Failure::Local) when a file cannot be read.
std::map<QString, LocalFile> collectSiteFiles(const QString &siteFolder, const Variant &variant,
                                              const Manifest &known);

} // namespace veltor::publish

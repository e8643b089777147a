#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace veltor::publish {

struct ManifestEntry {
    qint64 size = 0;
    QByteArray hash;    // hex SHA-256; empty when the server holds a file of ours whose bytes we do not know
    qint64 modified = 0; // local copy only: the file's time when it was hashed, so unchanged files are not read again
};

// What a publish put on the server: kept on the server (a hidden file in the site's remote
// folder) and beside the workbook. Paths are relative to the remote folder, with "/".
struct Manifest {
    QString destination;   // the destination's address without password
    qint64 written = 0;    // milliseconds since the epoch (UTC) when this copy was written
    std::map<QString, ManifestEntry> files;

    QByteArray toJson(bool withTimes) const;
    // An empty manifest when the text is not one of ours.
    static Manifest fromJson(const QByteArray &json, bool *ok = nullptr);
};

} // namespace veltor::publish

#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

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
    // On the server: this whole manifest's own name. Beside the workbook: the server's state
    // (see ManifestChanges::generation) this copy was last known to equal; empty when unsure.
    QString generation;
    std::map<QString, ManifestEntry> files;

    QByteArray toJson(bool withTimes) const;
    // An empty manifest when the text is not one of ours.
    static Manifest fromJson(const QByteArray &json, bool *ok = nullptr);
};

// What changed on the server since its manifest was last written whole: a publish that sends a
// few files rewrites this small file beside the manifest instead of the whole one, and its
// generation tells a computer that the server still holds what that computer last published,
// so the whole manifest need not be read. Paths with tabs or line breaks never go in here.
struct ManifestChanges {
    QString base;          // the generation of the whole manifest these apply to
    qint64 baseSize = 0;   // that file's size, so that a manifest rewritten without this file shows
    QString generation;    // the state of base and changes together
    qint64 written = 0;
    std::map<QString, std::optional<ManifestEntry>> changes; // no entry: the file is gone

    QByteArray toText() const;
    // Nothing when the text is not one of ours.
    static std::optional<ManifestChanges> fromText(const QByteArray &text);
    // Whether a path can be written in here.
    static bool fits(const QString &path);
    void applyTo(Manifest &manifest) const;
};

// A new name for a state of the server's manifest.
QString newGeneration();

} // namespace veltor::publish

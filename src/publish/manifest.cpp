#include "publish/manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace veltor::publish {

namespace {
constexpr int Version = 1;
}

namespace {

// A JSON string; written by hand because a manifest of 80,000 files is written at the end of
// every publish, and building it as a QJsonDocument costs several times more.
void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[u >> 4];
            out += "0123456789abcdef"[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

QByteArray Manifest::toJson(bool withTimes) const
{
    QByteArray out;
    out.reserve(qsizetype(files.size()) * (withTimes ? 140 : 110) + 200);
    out += "{\"veltor-manifest\":" + QByteArray::number(Version) + ",\"destination\":";
    appendString(out, destination);
    out += ",\"written\":" + QByteArray::number(written) + ",\"files\":[";
    bool first = true;
    for (const auto &[path, entry] : files) {
        out += first ? "\n{\"path\":" : ",\n{\"path\":";
        first = false;
        appendString(out, path);
        out += ",\"size\":" + QByteArray::number(entry.size) + ",\"sha256\":\"" + entry.hash + '"';
        if (withTimes)
            out += ",\"modified\":" + QByteArray::number(entry.modified);
        out += '}';
    }
    out += "\n]}\n";
    return out;
}

Manifest Manifest::fromJson(const QByteArray &json, bool *ok)
{
    Manifest m;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    const QJsonObject root = doc.object();
    const bool ours = error.error == QJsonParseError::NoError && root.value(QStringLiteral("veltor-manifest")).toInt() == Version;
    if (ok)
        *ok = ours;
    if (!ours)
        return m;
    m.destination = root.value(QStringLiteral("destination")).toString();
    m.written = qint64(root.value(QStringLiteral("written")).toDouble());
    for (const QJsonValue &value : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QStringLiteral("path")).toString();
        // A path that climbs out of the remote folder is never ours to touch.
        if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            continue;
        ManifestEntry entry;
        entry.size = qint64(file.value(QStringLiteral("size")).toDouble());
        const QByteArray hash = file.value(QStringLiteral("sha256")).toString().toLatin1();
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        if (hex.match(QLatin1String(hash)).hasMatch())
            entry.hash = hash;
        entry.modified = qint64(file.value(QStringLiteral("modified")).toDouble());
        m.files[path] = entry;
    }
    return m;
}

} // namespace veltor::publish

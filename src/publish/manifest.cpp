#include "publish/manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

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

// A path that climbs out of the remote folder is never ours to touch.
bool insideFolder(const QString &path)
{
    return !path.isEmpty() && !path.startsWith(QLatin1Char('/')) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

bool hexHash(const QByteArray &hash)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(QLatin1String(hash)).hasMatch();
}

} // namespace

QByteArray Manifest::toJson(bool withTimes) const
{
    QByteArray out;
    out.reserve(qsizetype(files.size()) * (withTimes ? 140 : 110) + 200);
    out += "{\"veltor-manifest\":" + QByteArray::number(Version) + ",\"destination\":";
    appendString(out, destination);
    out += ",\"written\":" + QByteArray::number(written);
    if (!generation.isEmpty()) {
        out += ",\"generation\":";
        appendString(out, generation);
    }
    out += ",\"files\":[";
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
    m.generation = root.value(QStringLiteral("generation")).toString();
    for (const QJsonValue &value : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QStringLiteral("path")).toString();
        if (!insideFolder(path))
            continue;
        ManifestEntry entry;
        entry.size = qint64(file.value(QStringLiteral("size")).toDouble());
        const QByteArray hash = file.value(QStringLiteral("sha256")).toString().toLatin1();
        if (hexHash(hash))
            entry.hash = hash;
        entry.modified = qint64(file.value(QStringLiteral("modified")).toDouble());
        m.files[path] = entry;
    }
    return m;
}

QString newGeneration()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool ManifestChanges::fits(const QString &path)
{
    return !path.contains(QLatin1Char('\t')) && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

// One line a field, tab-separated: read and written in a moment even on a slow line.
QByteArray ManifestChanges::toText() const
{
    QByteArray out = "veltor-changes\t1\nbase\t" + base.toUtf8() + '\t' + QByteArray::number(baseSize)
        + "\ngeneration\t" + generation.toUtf8() + "\nwritten\t" + QByteArray::number(written) + '\n';
    for (const auto &[path, entry] : changes) {
        if (entry)
            out += "up\t" + path.toUtf8() + '\t' + QByteArray::number(entry->size) + '\t' + entry->hash + '\n';
        else
            out += "gone\t" + path.toUtf8() + '\n';
    }
    out += "end\n";
    return out;
}

std::optional<ManifestChanges> ManifestChanges::fromText(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    // A file cut short is not trusted at all: its last line says it is whole.
    if (lines.size() < 6 || lines.value(0) != "veltor-changes\t1" || lines.value(lines.size() - 2) != "end"
        || !lines.last().isEmpty())
        return std::nullopt;
    ManifestChanges c;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> f = lines[i].split('\t');
        const QString path = QString::fromUtf8(f.value(1));
        if (f[0] == "base" && f.size() == 3) {
            c.base = path;
            c.baseSize = f[2].toLongLong();
        } else if (f[0] == "generation" && f.size() == 2) {
            c.generation = path;
        } else if (f[0] == "written" && f.size() == 2) {
            c.written = f[1].toLongLong();
        } else if (f[0] == "up" && f.size() == 4 && insideFolder(path) && (f[3].isEmpty() || hexHash(f[3]))) {
            c.changes[path] = ManifestEntry{f[2].toLongLong(), f[3], 0};
        } else if (f[0] == "gone" && f.size() == 2 && insideFolder(path)) {
            c.changes[path] = std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (c.base.isEmpty() || c.generation.isEmpty())
        return std::nullopt;
    return c;
}

void ManifestChanges::applyTo(Manifest &manifest) const
{
    for (const auto &[path, entry] : changes) {
        if (entry)
            manifest.files[path] = *entry;
        else
            manifest.files.erase(path);
    }
    manifest.generation = generation;
    manifest.written = std::max(manifest.written, written);
}

} // namespace veltor::publish

/*
 * Writes the manifest of published files as JSON and reads it back, and keeps a smaller
 * tab-separated change record that can be applied on top of a manifest. toJson writes one fixed
 * layout by hand. fromJson first tries OwnLayout, a fast reader of exactly that layout, and falls
 * back to QJsonDocument for anything else. Both readers drop paths that insideFolder rejects and
 * clear hashes that are not 64 lowercase hex digits. ManifestChanges::fromText refuses the whole
 * record on any unknown or malformed line, and applyTo replaces or erases entries and moves the
 * manifest to the record's generation.
 */
#include "publish/manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

#include <cstring>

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
        // Only the quote, the backslash and control bytes below 0x20 are escaped. UTF-8 bytes
        // above 0x7f pass through unchanged.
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
    // Rejects "", "/etc/x" and "a/../x", but keeps "a/b..c", because only a whole ".." segment
    // counts.
    return !path.isEmpty() && !path.startsWith(QLatin1Char('/')) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

bool hexHash(const QByteArray &hash)
{
    // A hash counts only as exactly 64 lowercase hex digits, the length of a SHA-256 written in
    // hex.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(QLatin1String(hash)).hasMatch();
}

} // namespace

QByteArray Manifest::toJson(bool withTimes) const
{
    QByteArray out;
    // Reserves about 110 bytes a file, or 140 with times, so the buffer does not keep growing.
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
        // The fields are written in the order OwnLayout requires: path, size, sha256, then
        // modified.
        out += ",\"size\":" + QByteArray::number(entry.size) + ",\"sha256\":\"" + entry.hash + '"';
        if (withTimes)
            out += ",\"modified\":" + QByteArray::number(entry.modified);
        out += '}';
    }
    out += "\n]}\n";
    return out;
}

namespace {

// Reads the layout toJson writes, one file a line, many times faster than a JSON document of
// 80,000 objects: the local manifest is read at the start of every publish. Anything else
// (an escape in a string, another order of fields) is left to the JSON reader.
class OwnLayout {
public:
    explicit OwnLayout(const QByteArray &text) : p(text.constData()), end(text.constData() + text.size()) {}

    bool read(Manifest &m)
    {
        // This layout accepts version 1 only. Any other text falls through to the JSON reader.
        if (!literal("{\"veltor-manifest\":1,\"destination\":") || !string(&m.destination) || !literal(",\"written\":")
            || !number(&m.written))
            return false;
        // literal leaves p where it was on a mismatch, which lets read probe for optional fields
        // such as generation and modified.
        if (literal(",\"generation\":") && !string(&m.generation))
            return false;
        if (!literal(",\"files\":["))
            return false;
        auto hint = m.files.end();
        for (bool first = true;; first = false) {
            // The files array must end the text, followed by at most one newline. Any other
            // trailing bytes send the whole text to the JSON reader.
            if (literal("\n]}"))
                return (p == end || (*p == '\n' && p + 1 == end));
            if (!literal(first ? "\n{\"path\":" : ",\n{\"path\":"))
                return false;
            QString path;
            ManifestEntry entry;
            const char *hash = nullptr;
            if (!string(&path) || !literal(",\"size\":") || !number(&entry.size) || !literal(",\"sha256\":\""))
                return false;
            hash = p;
            while (p < end && *p != '"')
                ++p;
            if (p == end)
                return false;
            entry.hash = QByteArray(hash, p - hash);
            ++p;
            if (literal(",\"modified\":") && !number(&entry.modified))
                return false;
            if (!literal("}"))
                return false;
            // A malformed hash keeps the file with an empty hash instead of dropping it.
            if (!hexHash(entry.hash))
                entry.hash.clear();
            // A path outside the folder is skipped silently, and reading goes on.
            if (insideFolder(path))
                hint = std::next(m.files.insert_or_assign(hint, std::move(path), std::move(entry)));
        }
    }

private:
    bool literal(const char *text)
    {
        const size_t n = strlen(text);
        if (size_t(end - p) < n || memcmp(p, text, n) != 0)
            return false;
        p += n;
        return true;
    }
    bool string(QString *out)
    {
        if (p == end || *p != '"')
            return false;
        const char *start = ++p;
        // Any escape or control byte makes the fast reader give up and leaves decoding to
        // QJsonDocument.
        while (p < end && *p != '"') {
            if (*p == '\\' || static_cast<unsigned char>(*p) < 0x20)
                return false;
            ++p;
        }
        if (p == end)
            return false;
        *out = QString::fromUtf8(start, p - start);
        ++p;
        return true;
    }
    bool number(qint64 *out)
    {
        const char *start = p;
        if (p < end && *p == '-')
            ++p;
        qint64 value = 0;
        const char *digits = p;
        // At most 18 digits are read, so value cannot overflow qint64. "-42" gives -42, but a 19th
        // digit fails and the text goes to the JSON reader.
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 18)
            value = value * 10 + (*p++ - '0');
        if (p == digits || (p < end && *p >= '0' && *p <= '9'))
            return false;
        *out = *start == '-' ? -value : value;
        return true;
    }

    const char *p, *end;
};

} // namespace

Manifest Manifest::fromJson(const QByteArray &json, bool *ok)
{
    Manifest m;
    if (OwnLayout(json).read(m)) {
        if (ok)
            *ok = true;
        return m;
    }
    // Reset because OwnLayout may have filled some fields before it failed.
    m = Manifest{};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    const QJsonObject root = doc.object();
    const bool ours = error.error == QJsonParseError::NoError && root.value(QStringLiteral("veltor-manifest")).toInt() == Version;
    if (ok)
        *ok = ours;
    if (!ours)
        return m;
    m.destination = root.value(QStringLiteral("destination")).toString();
    // QJsonValue holds numbers as doubles, so values above 2^53 lose precision here.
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
    // A path holding a tab, newline or carriage return could not be told apart in toText's
    // tab-separated lines.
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
    // Skips the header line and stops before "end" and the empty last piece.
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
            // Any unknown or malformed line discards the whole record.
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
    // The manifest takes the record's generation, while written only ever moves forward.
    manifest.generation = generation;
    manifest.written = std::max(manifest.written, written);
}

} // namespace veltor::publish

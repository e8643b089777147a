/*
 * Splits a server's folder listing into RemoteEntry records, one per line, reading either MLSD
 * facts or the eight-field long form. Lines that do not parse are skipped and do not fail the
 * listing.
 */
#include "publish/listing.h"

#include <QList>

namespace veltor::publish {

namespace {

bool machineEntry(const QString &line, RemoteEntry *entry)
{
    // facts "type=file;size=12;modify=…;" then one space and the name, which may hold spaces
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    // "type=file;size=12; index.html" gives the name "index.html", size 12 and not a directory. A
    // line with no space has no name and is dropped.
    if (space < 0)
        return false;
    entry->name = line.mid(space + 1);
    QString type;
    for (const QString &fact : line.left(space).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = fact.section(QLatin1Char('='), 0, 0).toLower();
        const QString value = fact.section(QLatin1Char('='), 1);
        if (key == QLatin1String("type"))
            type = value.toLower();
        else if (key == QLatin1String("size"))
            entry->size = value.toLongLong();
    }
    // cdir and pdir are how MLSD reports the folder itself and its parent.
    if (type == QLatin1String("cdir") || type == QLatin1String("pdir"))
        return false;
    entry->directory = type == QLatin1String("dir");
    return true;
}

// Read on the bytes, the name alone made a string: an SFTP listing of a picture folder has
// 80,000 lines.
bool longEntry(QByteArrayView line, RemoteEntry *entry)
{
    // mode links owner group size month day time-or-year name
    int field = 0;
    qsizetype pos = 0;
    QByteArrayView fields[8];
    auto space = [](char c) { return c == ' ' || c == '\t'; };
    // Exactly eight blank-separated fields must come before the name. A "total 12" header line
    // runs out after two fields and is rejected.
    while (field < 8) {
        while (pos < line.size() && space(line[pos]))
            ++pos;
        const qsizetype start = pos;
        while (pos < line.size() && !space(line[pos]))
            ++pos;
        if (start == pos)
            return false;
        fields[field++] = line.sliced(start, pos - start);
    }
    if (pos >= line.size())
        return false;
    // The name starts one character after the eighth field, so any further leading spaces stay
    // part of the name.
    QByteArrayView name = line.sliced(pos + 1);
    // For a symbolic link, the name "a -> b" is cut to "a".
    if (fields[0].startsWith('l')) {
        const qsizetype arrow = name.indexOf(QByteArrayView(" -> "));
        if (arrow >= 0)
            name = name.first(arrow);
    }
    entry->name = QString::fromUtf8(name);
    entry->directory = fields[0].startsWith('d');
    bool ok = false;
    // If the size field is not a number, the line is rejected.
    entry->size = fields[4].toLongLong(&ok);
    return ok;
}

} // namespace

std::vector<RemoteEntry> parseListing(const QByteArray &text, bool machine)
{
    std::vector<RemoteEntry> entries;
    // Room is reserved for one entry per line, plus one for a last line that has no newline.
    entries.reserve(size_t(text.count('\n')) + 1);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView raw(text.constData() + start, end - start);
        start = end + 1;
        // Strips the carriage return of CRLF line ends.
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        RemoteEntry entry;
        if (!(machine ? machineEntry(QString::fromUtf8(raw), &entry) : longEntry(raw, &entry)))
            continue;
        if (entry.name == QLatin1String(".") || entry.name == QLatin1String("..") || entry.name.isEmpty())
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace veltor::publish

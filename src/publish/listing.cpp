#include "publish/listing.h"

#include <QList>

namespace veltor::publish {

namespace {

bool machineEntry(const QString &line, RemoteEntry *entry)
{
    // facts "type=file;size=12;modify=…;" then one space and the name, which may hold spaces
    const qsizetype space = line.indexOf(QLatin1Char(' '));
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
    if (type == QLatin1String("cdir") || type == QLatin1String("pdir"))
        return false;
    entry->directory = type == QLatin1String("dir");
    return true;
}

bool longEntry(const QString &line, RemoteEntry *entry)
{
    // mode links owner group size month day time-or-year name
    int field = 0;
    qsizetype pos = 0;
    QString fields[8];
    while (field < 8) {
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        const qsizetype start = pos;
        while (pos < line.size() && !line[pos].isSpace())
            ++pos;
        if (start == pos)
            return false;
        fields[field++] = line.mid(start, pos - start);
    }
    if (pos >= line.size())
        return false;
    entry->name = line.mid(pos + 1);
    if (fields[0].startsWith(QLatin1Char('l'))) {
        const qsizetype arrow = entry->name.indexOf(QLatin1String(" -> "));
        if (arrow >= 0)
            entry->name.truncate(arrow);
    }
    entry->directory = fields[0].startsWith(QLatin1Char('d'));
    bool ok = false;
    entry->size = fields[4].toLongLong(&ok);
    return ok;
}

} // namespace

std::vector<RemoteEntry> parseListing(const QByteArray &text, bool machine)
{
    std::vector<RemoteEntry> entries;
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromUtf8(raw);
        RemoteEntry entry;
        if (!(machine ? machineEntry(line, &entry) : longEntry(line, &entry)))
            continue;
        if (entry.name == QLatin1String(".") || entry.name == QLatin1String("..") || entry.name.isEmpty())
            continue;
        entries.push_back(entry);
    }
    return entries;
}

} // namespace veltor::publish

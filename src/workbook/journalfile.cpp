/*
 * Writes and reads the edit journal's file: a header of eight magic bytes and Version, then frames
 * that each hold a payload's length, the payload and its CRC-32, all little-endian. read() splits
 * the frames into complete actions, each closed by an End record, and an unfinished tail, stopping
 * at the first frame that fails its length, check or parse. apply() reverses the tail's file
 * operations, then writes the complete actions' cells into the workbook. decline() reverses every
 * file record, newest first, and keeps the journal under another name.
 */
#include "workbook/journalfile.h"

#include "workbook/error.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <map>
#include <memory>

namespace veltor::journalfile {

namespace {

constexpr char Magic[8] = {'V', 'E', 'L', 'T', 'O', 'R', 'J', '\n'};
// A length above 64 MiB is taken as damage, so a corrupt length marks the file torn instead of
// being trusted.
constexpr quint32 MaxRecord = 64 * 1024 * 1024; // a longer length is damage

// Every reader and writer passes through here, so lengths, checks and doubles use one byte order
// and one stream format on both sides.
QDataStream &stream(QDataStream &s)
{
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::LittleEndian);
    return s;
}

} // namespace

QByteArray header()
{
    // read() compares these whole bytes, so a file written with another Version is not readable at
    // all rather than misparsed.
    QByteArray h(Magic, sizeof Magic);
    QDataStream s(&h, QIODevice::Append);
    stream(s) << Version;
    return h;
}

QByteArray frame(const QByteArray &payload)
{
    // A frame adds eight bytes to its payload: an End record's one-byte payload becomes a
    // nine-byte frame (length 1, the byte, its CRC).
    QByteArray out;
    out.reserve(payload.size() + 8);
    QDataStream s(&out, QIODevice::WriteOnly);
    stream(s) << quint32(payload.size());
    s.writeRawData(payload.constData(), int(payload.size()));
    s << crc32(payload);
    return out;
}

QByteArray cellRecord(const QString &sheet, int row, int column, const Value &value)
{
    QByteArray p;
    QDataStream s(&p, QIODevice::WriteOnly);
    // Empty writes nothing after the type byte, Text writes its string and every other type writes
    // value.number(); parse reads a Logical back as true when that number is nonzero.
    stream(s) << quint8(EditJournal::Kind::Cell) << sheet << qint32(row) << qint32(column) << quint8(value.type());
    if (value.type() == Value::Type::Text)
        s << value.text();
    else if (value.type() != Value::Type::Empty)
        s << value.number();
    return p;
}

QByteArray fileRecord(EditJournal::Kind kind, const QString &folder, const QString &name, const QString &other)
{
    QByteArray p;
    QDataStream s(&p, QIODevice::WriteOnly);
    stream(s) << quint8(kind) << folder << name << other;
    return p;
}

QByteArray endRecord()
{
    return QByteArray(1, char(EditJournal::Kind::End));
}

namespace {

bool parse(const QByteArray &payload, Record *r)
{
    // A payload shorter than its kind's fields leaves the stream not Ok and the record is refused,
    // as is an unknown kind or value type.
    QDataStream s(payload);
    stream(s);
    quint8 kind = 0;
    s >> kind;
    r->kind = EditJournal::Kind(kind);
    switch (r->kind) {
    case EditJournal::Kind::Cell: {
        qint32 row = 0, column = 0;
        quint8 type = 0;
        s >> r->place >> row >> column >> type;
        r->row = row;
        r->column = column;
        switch (Value::Type(type)) {
        case Value::Type::Empty: r->value = Value(); break;
        case Value::Type::Text: {
            QString t;
            s >> t;
            r->value = Value(t);
            break;
        }
        case Value::Type::Number: {
            double d = 0;
            s >> d;
            r->value = Value(d);
            break;
        }
        case Value::Type::Logical: {
            double d = 0;
            s >> d;
            r->value = Value::logical(d != 0);
            break;
        }
        default: return false;
        }
        break;
    }
    case EditJournal::Kind::Replaced:
    case EditJournal::Kind::Moved:
    case EditJournal::Kind::Restored:
        s >> r->place >> r->name >> r->other;
        break;
    case EditJournal::Kind::End: break;
    default: return false;
    }
    return s.status() == QDataStream::Ok;
}

} // namespace

Contents read(const QString &journalPath)
{
    Contents c;
    QFile f(journalPath);
    // No file gives exists false; a file not starting with the header gives readable false and no
    // records.
    if (!f.open(QIODevice::ReadOnly))
        return c;
    c.exists = true;
    const QByteArray bytes = f.readAll();
    const QByteArray h = header();
    if (!bytes.startsWith(h))
        return c;
    c.readable = true;
    qsizetype at = h.size();
    std::vector<Record> open;
    while (at < bytes.size()) {
        // Fewer than eight bytes cannot hold a length and a check, so the last frame was cut
        // short.
        if (bytes.size() - at < 8) {
            c.torn = true;
            break;
        }
        quint32 length = 0;
        {
            QDataStream s(bytes.mid(at, 4));
            stream(s) >> length;
        }
        // With 20 bytes left and a length of 16, the frame needs 24 and is torn; the records
        // before it still count.
        if (length > MaxRecord || bytes.size() - at < qsizetype(length) + 8) {
            c.torn = true;
            break;
        }
        const QByteArray payload = bytes.mid(at + 4, length);
        quint32 check = 0;
        {
            QDataStream s(bytes.mid(at + 4 + length, 4));
            stream(s) >> check;
        }
        Record r;
        // The first bad frame ends the reading, and frames after it are dropped even when they are
        // intact.
        if (check != crc32(payload) || !parse(payload, &r)) {
            c.torn = true;
            break;
        }
        at += 8 + length;
        // An End closes the open action; an End with no records before it adds no empty action.
        if (r.kind == EditJournal::Kind::End) {
            if (!open.empty())
                c.actions.push_back(std::move(open));
            open.clear();
        } else {
            open.push_back(std::move(r));
        }
    }
    // Records after the last End belong to an action the crash cut short.
    c.unfinished = std::move(open);
    return c;
}

namespace {

// The site's picture folders, made as the records name them. A move that fails is noted and
// the others go on: as much as can be put back is; the failures are thrown at the end.
class Folders {
public:
    explicit Folders(const QString &site) : m_site(site) {}
    // Each folder is made on first use and reports its failures into m_failures instead of
    // throwing, so one failed move does not stop the rest.
    PictureFolder &operator[](const QString &name)
    {
        auto &f = m_folders[name];
        if (!f) {
            f = std::make_unique<PictureFolder>(m_site + QLatin1Char('/') + name);
            f->setFailureReport([this](const QString &description) { m_failures << description; });
        }
        return *f;
    }
    void throwFailures() const
    {
        if (!m_failures.isEmpty())
            throw WorkbookError(m_failures.join(QLatin1Char('\n')));
    }

private:
    QString m_site;
    std::map<QString, std::unique_ptr<PictureFolder>> m_folders;
    QStringList m_failures;
};

// Undoes one file record; a step that had not happened (its file is not where the record
// put it) is left alone.
void reverse(const Record &r, Folders &folders)
{
    // A record's folder is a bare name; anything else is not ours to touch.
    if (r.place.contains(QLatin1Char('/')) || r.place.contains(QLatin1Char('\\')) || r.place.startsWith(QLatin1Char('.')))
        return;
    PictureFolder &folder = folders[r.place];
    switch (r.kind) {
    // Replaced is undone by putting the present file aside under a fresh name and taking the old
    // content back from `other`; with an empty `other` there was no old file, so the name is only
    // cleared.
    case EditJournal::Kind::Replaced:
        if (!r.other.isEmpty() && !QFileInfo::exists(folder.asidePath() + QLatin1Char('/') + r.other))
            return; // the old content never left
        if (folder.hasExact(r.name))
            folder.moveAside(r.name, folder.newAsideName(r.name));
        if (!r.other.isEmpty())
            folder.takeBack(r.other, r.name);
        break;
    // Moved goes back only when the file still sits at the new name and the old name is free.
    case EditJournal::Kind::Moved:
        if (folder.hasExact(r.other) && !folder.hasExact(r.name))
            folder.moveExact(r.other, r.name);
        break;
    // Restored is undone by sending the file back to its aside name, unless something already
    // holds that name there.
    case EditJournal::Kind::Restored:
        if (folder.hasExact(r.name) && !QFileInfo::exists(folder.asidePath() + QLatin1Char('/') + r.other))
            folder.moveAside(r.name, r.other);
        break;
    default: break;
    }
}

void reverseAll(const std::vector<Record> &records, Folders &folders)
{
    // Newest first, so each record is reversed on the state the later ones left.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        reverse(*it, folders);
}

} // namespace

int apply(const Contents &journal, Workbook &workbook, const QString &siteFolder)
{
    Folders folders(siteFolder);
    // The cut-short action's file operations are undone and their failures thrown before any cell
    // is written, so a failure leaves the workbook untouched; the complete actions' file records
    // already happened on disk and are not replayed.
    reverseAll(journal.unfinished, folders);
    folders.throwFailures();
    for (const std::vector<Record> &action : journal.actions)
        for (const Record &r : action)
            if (r.kind == EditJournal::Kind::Cell)
                if (Sheet *sheet = workbook.findSheet(r.place))
                    sheet->setValue(r.row, r.column, r.value);
    // The count of complete actions, including those whose sheets were not found.
    return int(journal.actions.size());
}

QString decline(const Contents &journal, const QString &workbookPath, const QString &siteFolder)
{
    Folders folders(siteFolder);
    // The cut-short action goes first, then the complete ones from the newest, so the folders
    // return to the state before the journal's first record.
    reverseAll(journal.unfinished, folders);
    for (auto it = journal.actions.rbegin(); it != journal.actions.rend(); ++it)
        reverseAll(*it, folders);
    folders.throwFailures();
    const QString path = EditJournal::journalPath(workbookPath);
    // The journal is kept beside the workbook with the current date and time appended to its name,
    // not deleted.
    const QString kept = path + QStringLiteral(".declined-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::rename(path, kept);
    return kept;
}

} // namespace veltor::journalfile

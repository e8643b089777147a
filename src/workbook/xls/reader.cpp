// Reading an Excel 97-2003 workbook: the compound file, the BIFF8 globals and sheet
// substreams, and the cell records turned into the Workbook's cells.
#include "workbook/xls/xls.h"

#include "workbook/address.h"
#include "workbook/workbook.h"
#include "workbook/xls/compoundreader.h"
#include "workbook/xls/continued.h"
#include "workbook/xls/readerror.h"
#include "workbook/xls/recordstream.h"
#include "workbook/xls/sharedformula.h"
#include "workbook/xls/source.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace veltor::xls {

namespace {

QString globalsArea()
{
    return QStringLiteral("общата част на книгата");
}

QString sheetArea(const QString &name)
{
    return QStringLiteral("листа „%1“").arg(name);
}

struct BoundSheet {
    QString name;
    quint32 offset = 0;
    int recordIndex = 0; // in the globals
    bool listedAsWorksheet = false;
};

struct Globals {
    std::vector<BoundSheet> sheets;
    QStringList strings;
    quint32 xfCount = 0;
};

[[noreturn]] void tooShort(const RecordView &r, const QString &area)
{
    throw damaged(QStringLiteral("%1 е по-къс от нужното (%2 байта)").arg(recordPlace(r.type, r.offset, area)).arg(r.size));
}

QStringList readStringTable(const std::vector<RecordView> &records, size_t index, const QString &area)
{
    const RecordView &sst = records[index];
    if (sst.size < 8)
        tooShort(sst, area);
    ContinuedReader in(records, index, 0, area);
    in.u32(); // references in the whole workbook; not needed
    const quint32 unique = in.u32();
    // Every string takes at least three bytes, so a count the data cannot hold is a lie,
    // found before any memory is reserved for it.
    qint64 bytes = sst.size - 8;
    for (size_t i = index + 1; i <= index + in.continueCount(); ++i)
        bytes += records[i].size;
    if (unique > bytes / 3)
        throw damaged(QStringLiteral("таблицата на текстовете (SST) обявява %1 текста, а данните ѝ побират най-много %2")
                          .arg(unique).arg(bytes / 3));
    QStringList strings;
    strings.reserve(unique);
    for (quint32 i = 0; i < unique; ++i)
        strings.append(in.unicodeString(2));
    return strings;
}

Globals readGlobals(const Substream &sub)
{
    const QString area = globalsArea();
    if (sub.kind != BofGlobals)
        throw damaged(QStringLiteral("потокът „Workbook“ не започва с общата част на книгата"));
    Globals g;
    bool haveStrings = false;
    for (size_t i = 0; i < sub.records.size(); ++i) {
        const RecordView &r = sub.records[i];
        switch (r.type) {
        case rt::BoundSheet: {
            if (r.size < 8)
                tooShort(r, area);
            BoundSheet s;
            s.offset = le32(r.data);
            s.recordIndex = int(i);
            s.listedAsWorksheet = r.data[5] == 0;
            s.name = ContinuedReader(sub.records, i, 6, area).unicodeString(1);
            g.sheets.push_back(std::move(s));
            break;
        }
        case rt::Sst:
            if (haveStrings)
                throw damaged(QStringLiteral("%1 е втора таблица на текстовете").arg(recordPlace(r.type, r.offset, area)));
            g.strings = readStringTable(sub.records, i, area);
            haveStrings = true;
            break;
        case rt::Xf:
            ++g.xfCount;
            break;
        default:
            break;
        }
    }
    return g;
}

double rkNumber(quint32 rk)
{
    double d;
    if (rk & 0x02) {
        d = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (rk & 0x01) ? d / 100 : d;
}

double ieeeNumber(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Turns the cell table of one worksheet into the Sheet's cells.
class CellReader {
public:
    CellReader(const Substream &sub, const Globals &globals, Sheet &sheet)
        : m_records(sub.records), m_globals(globals), m_sheet(sheet), m_area(sheetArea(sheet.name()))
    {
    }

    void run()
    {
        int depth = 0;
        for (size_t i = 0; i < m_records.size(); ++i) {
            const RecordView &r = m_records[i];
            if (r.type == rt::Bof) {
                ++depth;
                continue;
            }
            if (r.type == rt::Eof) {
                --depth;
                continue;
            }
            if (depth == 1) // records of an embedded chart are not cells
                i = record(i);
        }
        finishFormula(nullptr);
        linkMembers();
        m_sheet.squeeze();
    }

private:
    // Handles records[i]; returns the index of the last record it used.
    size_t record(size_t i)
    {
        const RecordView &r = m_records[i];
        const char *d = r.data;
        switch (r.type) {
        case rt::Formula:
        case rt::Formula3:
        case rt::Formula4:
            finishFormula(&r);
            formula(r);
            return i;
        case rt::ShrFmla:
        case rt::Array:
        case rt::Table:
            return companion(i);
        case rt::String:
            return string(i);
        case rt::Continue:
            if (m_formula && m_takeContinue)
                appendWhole(r);
            return i;
        default:
            break;
        }
        finishFormula(&r);
        switch (r.type) {
        case rt::LabelSst: {
            need(r, 10);
            const quint32 index = le32(d + 6);
            if (index >= quint32(m_globals.strings.size()))
                throw damaged(QStringLiteral("%1 сочи текст № %2, а таблицата на текстовете има %3")
                                  .arg(place(r)).arg(index).arg(m_globals.strings.size()));
            cellAt(r, le16(d), le16(d + 2), le16(d + 4)).value = Value(m_globals.strings.at(index));
            return i;
        }
        case rt::Label:
        case rt::RString: {
            need(r, 9);
            // RSTRING's formatting runs come after the text; the text is what the cell holds.
            // A LABEL shorter than the text it announces gives the characters it has.
            ContinuedReader in(m_records, i, 6, m_area);
            const QString text = in.unicodeString(2, r.type == rt::Label);
            cellAt(r, le16(d), le16(d + 2), le16(d + 4)).value = Value(text);
            return i + in.continueCount();
        }
        case rt::Number:
            need(r, 14);
            cellAt(r, le16(d), le16(d + 2), le16(d + 4)).value = Value(ieeeNumber(d + 6));
            return i;
        case rt::Rk:
            need(r, 10);
            cellAt(r, le16(d), le16(d + 2), le16(d + 4)).value = Value(rkNumber(le32(d + 6)));
            return i;
        case rt::MulRk: {
            const int count = multipleCount(r, 6);
            for (int k = 0; k < count; ++k) {
                const char *p = d + 4 + 6 * k;
                cellAt(r, le16(d), le16(d + 2) + k, le16(p)).value = Value(rkNumber(le32(p + 2)));
            }
            return i;
        }
        case rt::BoolErr: {
            need(r, 8);
            Cell &c = cellAt(r, le16(d), le16(d + 2), le16(d + 4));
            const quint8 value = quint8(d[6]);
            c.value = d[7] ? Value::error(value) : Value::logical(value != 0);
            return i;
        }
        case rt::Blank:
            need(r, 6);
            cellAt(r, le16(d), le16(d + 2), le16(d + 4));
            return i;
        case rt::MulBlank: {
            const int count = multipleCount(r, 2);
            for (int k = 0; k < count; ++k)
                cellAt(r, le16(d), le16(d + 2) + k, le16(d + 4 + 2 * k));
            return i;
        }
        default:
            return i;
        }
    }

    QString place(const RecordView &r) const { return recordPlace(r.type, r.offset, m_area); }

    void need(const RecordView &r, int size) const
    {
        if (r.size < size)
            tooShort(r, m_area);
    }

    // MULRK and MULBLANK: row, first column, `itemSize`-byte items, last column.
    int multipleCount(const RecordView &r, int itemSize) const
    {
        need(r, 6 + itemSize);
        const int first = le16(r.data + 2);
        const int last = le16(r.data + r.size - 2);
        const int count = (r.size - 6) / itemSize;
        if ((r.size - 6) % itemSize != 0 || last - first + 1 != count)
            throw damaged(QStringLiteral("%1 не съвпада по дължина с колоните %2–%3, които обявява")
                              .arg(place(r)).arg(first + 1).arg(last + 1));
        return count;
    }

    // The cell a record writes, with its format; a cell written twice keeps the later record.
    Cell &cellAt(const RecordView &r, int row, int column, quint16 xf)
    {
        if (column >= Sheet::MaxColumns)
            throw damaged(QStringLiteral("%1 е в колона %2, а листът има %3 колони")
                              .arg(place(r)).arg(column + 1).arg(Sheet::MaxColumns));
        if (xf >= m_globals.xfCount)
            throw damaged(QStringLiteral("%1 сочи формат № %2, а книгата има %3 формата")
                              .arg(place(r)).arg(xf).arg(m_globals.xfCount));
        Cell &c = m_sheet.cellForWrite(row + 1, column + 1);
        c.format = xf;
        c.formula.reset();
        c.asRead = true;
        return c;
    }

    void formula(const RecordView &r)
    {
        // row, column, format, cached result (8), options (2), chn (4), then cce and the tokens.
        need(r, 22);
        const char *d = r.data;
        const quint16 tokenBytes = le16(d + 20);
        if (tokenBytes > r.size - 22)
            throw damaged(QStringLiteral("изразът на формулата в %1 е по-дълъг от записа").arg(place(r)));
        const int row = le16(d), column = le16(d + 2);
        Cell &c = cellAt(r, row, column, le16(d + 4));
        auto f = std::make_shared<Formula>();
        f->options = le16(d + 14);
        f->tokens = QByteArray(d + 20, r.size - 20);
        c.formula = f;
        m_formula = f;
        if (const auto first = pointedCell(*f); first && (first->row != row || first->column != column))
            m_members.push_back({f, {row, column}});
        m_takeContinue = true;
        m_needString = false;
        if (quint8(d[12]) != 0xFF || quint8(d[13]) != 0xFF) {
            c.value = Value(ieeeNumber(d + 6));
            return;
        }
        switch (quint8(d[6])) {
        case 0: // text, in the STRING record that follows
            m_needString = true;
            m_row = row;
            m_column = column;
            break;
        case 1: c.value = Value::logical(d[8] != 0); break;
        case 2: c.value = Value::error(quint8(d[8])); break;
        case 3: c.value = Value(QString()); break;
        default:
            throw damaged(QStringLiteral("%1 има непознат вид на резултата (%2)").arg(place(r)).arg(quint8(d[6])));
        }
    }

    // SHRFMLA, ARRAY and TABLE belong to the formula before them and go with it.
    size_t companion(size_t i)
    {
        const RecordView &r = m_records[i];
        if (!m_formula)
            throw damaged(QStringLiteral("%1 не следва формула").arg(place(r)));
        appendWhole(r);
        m_takeContinue = true;
        return i;
    }

    size_t string(size_t i)
    {
        if (!m_needString) // a stray result without its formula: the value is rebuilt anyway
            return i;
        ContinuedReader in(m_records, i, 0, m_area);
        m_sheet.cellForWrite(m_row + 1, m_column + 1).value = Value(in.unicodeString(2));
        m_needString = false;
        m_formula.reset();
        return i + in.continueCount();
    }

    void appendWhole(const RecordView &r)
    {
        char header[4];
        qToLittleEndian<quint16>(r.type, header);
        qToLittleEndian<quint16>(r.size, header + 2);
        m_formula->extra.append(header, 4).append(r.data, r.size);
    }

    // A record that is no part of the open formula ends it; `next` is null at the sheet's end.
    void finishFormula(const RecordView *next)
    {
        if (m_needString)
            throw damaged(QStringLiteral("текстовият резултат на формулата в клетка %2 на %1 липсва%3")
                              .arg(m_area, formatA1(m_row + 1, m_column + 1))
                              .arg(next ? QStringLiteral(" (следва %1)").arg(place(*next)) : QString()));
        m_formula.reset();
        m_takeContinue = false;
    }

    // Each part of a shared formula, an array or a table keeps the formula of the range's
    // first cell, in case that cell is overwritten before the workbook is saved.
    void linkMembers()
    {
        for (const auto &[member, at] : m_members) {
            const CellPosition first = *pointedCell(*member);
            const Cell *c = m_sheet.cell(first.row + 1, first.column + 1);
            if (c && c->formula && holdsRangeOf(*c->formula, *member, at))
                member->first = c->formula;
        }
        m_members.clear();
    }

    const std::vector<RecordView> &m_records;
    const Globals &m_globals;
    Sheet &m_sheet;
    const QString m_area;
    std::shared_ptr<Formula> m_formula; // the formula whose companion records may follow
    bool m_takeContinue = false;        // a CONTINUE now belongs to that formula
    bool m_needString = false;          // its text result is still to come
    int m_row = 0, m_column = 0;
    std::vector<std::pair<std::shared_ptr<Formula>, CellPosition>> m_members;
};

SheetKind kindOf(const Substream &sub)
{
    switch (sub.kind) {
    case BofWorksheet: {
        int depth = 0;
        for (const RecordView &r : sub.records) {
            depth += r.type == rt::Bof ? 1 : r.type == rt::Eof ? -1 : 0;
            if (depth == 1 && r.type == rt::WsBool && r.size >= 1 && (r.data[0] & 0x10))
                return SheetKind::DialogSheet;
        }
        return SheetKind::Worksheet;
    }
    case BofChart: return SheetKind::Chart;
    case BofMacroSheet: return SheetKind::MacroSheet;
    default: return SheetKind::Other;
    }
}

// The globals as the writer needs them: the string table it rebuilds stays only as the
// place where it stood.
QList<Record> globalRecords(const Substream &sub)
{
    QList<Record> out;
    bool inStringTable = false;
    for (const RecordView &r : sub.records) {
        if (r.type == rt::Continue && inStringTable)
            continue;
        inStringTable = r.type == rt::Sst || r.type == rt::ExtSst;
        out.append(Record{r.type, inStringTable ? QByteArray() : QByteArray(r.data, r.size)});
    }
    return out;
}

// A worksheet's records as the writer needs them: each run of cell records, which it
// rebuilds from the cells, stays as its first record's type; the ROW records' bodies go to
// `rows`. Other substreams are written back as they are, so they keep every record.
QList<Record> sheetRecords(const Substream &sub, bool rebuilt, QHash<quint32, QByteArray> &rows)
{
    QList<Record> out;
    if (!rebuilt) {
        out.reserve(qsizetype(sub.records.size()));
        for (const RecordView &r : sub.records)
            out.append(Record{r.type, QByteArray(r.data, r.size)});
        return out;
    }
    int depth = 0;
    bool inCellRun = false;
    for (const RecordView &r : sub.records) {
        depth += r.type == rt::Bof ? 1 : r.type == rt::Eof ? -1 : 0;
        const bool cellRecord = depth == 1 && isCellTableRecord(r.type);
        if (cellRecord && r.type == rt::Row && r.size >= 16)
            rows.insert(le16(r.data), QByteArray(r.data, r.size));
        if (inCellRun && (cellRecord || r.type == rt::Continue))
            continue;
        inCellRun = cellRecord;
        out.append(Record{r.type, cellRecord ? QByteArray() : QByteArray(r.data, r.size)});
    }
    return out;
}

} // namespace

void readWorkbook(QByteArray file, Workbook &into)
{
    Q_ASSERT(into.sheetCount() == 0);
    CompoundContents contents = readCompoundFile(file);
    file = QByteArray(); // the caller's copy, if it keeps one, is the only one left
    const QByteArray stream = std::move(contents.workbookStream);
    const Substream globalsStream = readSubstream(stream, 0, globalsArea());
    const Globals globals = readGlobals(globalsStream);

    auto source = std::make_shared<Source>();
    source->otherStreams = std::move(contents.otherStreams);
    source->rootClassId = contents.rootClassId;
    source->otherStreamsDamaged = contents.otherStreamsDamaged;
    source->globals = globalRecords(globalsStream);

    // Substreams may lie in any order; each must start where its BOUNDSHEET says and no two
    // may share bytes, or writing them back would duplicate or lose records.
    std::vector<std::pair<qsizetype, qsizetype>> ranges{{globalsStream.begin, globalsStream.end}};
    QStringList names;
    for (const BoundSheet &bs : globals.sheets) {
        if (bs.name.isEmpty() || names.contains(bs.name, Qt::CaseInsensitive))
            throw damaged(QStringLiteral("името на лист „%1“ е празно или повторено").arg(bs.name));
        names.append(bs.name);
        const QString area = sheetArea(bs.name);
        const Substream sub = readSubstream(stream, bs.offset, area);
        ranges.emplace_back(sub.begin, sub.end);

        SheetSource sheetSource;
        sheetSource.name = bs.name;
        sheetSource.kind = kindOf(sub);
        sheetSource.boundSheet = bs.recordIndex;
        sheetSource.records = sheetRecords(sub, sheetSource.kind == SheetKind::Worksheet && bs.listedAsWorksheet,
                                           sheetSource.rows);
        source->sheets.append(std::move(sheetSource));
        if (source->sheets.last().kind == SheetKind::Worksheet)
            CellReader(sub, globals, into.addSheet(bs.name)).run();
    }
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            throw damaged(QStringLiteral("два листа заемат едни и същи данни (позиция %1)").arg(ranges[i].first));

    into.setSource(std::move(source));
}

} // namespace veltor::xls

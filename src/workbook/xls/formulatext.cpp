/*
 * Turns a cell formula's stored tokens back into the text a spreadsheet shows, for display only.
 * formulaText picks the token bytes (the cell's own, or for a shared or array formula those of the
 * SHRFMLA or ARRAY companion record) and hands them to Decoder. Decoder runs the tokens in order
 * as a postfix program on a stack of strings: operands push text, and operators and functions pop
 * their arguments and push the joined text. Sheet and name lookups read the workbook's source
 * records, or its sheet list for a new workbook. Any token it cannot spell empties the whole
 * result.
 */
#include "workbook/xls/formulatext.h"

#include "workbook/address.h"
#include "workbook/workbook.h"
#include "workbook/xls/biff.h"
#include "workbook/xls/sharedformula.h"

#include <QStringList>
#include <optional>

namespace veltor::xls {

namespace {

// Built-in functions by their index in the format's function table, with the number of
// arguments of those that the file stores without a count (-1: always stored with one).
struct Function {
    quint16 id;
    const char *name;
    // Only a tFunc token (fixed count) reads this; -1 makes such a token fail, because only
    // tFuncVar stores a count for those functions.
    qint8 arguments;
};

constexpr Function Functions[] = {
    {0, "COUNT", -1}, {1, "IF", -1}, {2, "ISNA", 1}, {3, "ISERROR", 1}, {4, "SUM", -1},
    {5, "AVERAGE", -1}, {6, "MIN", -1}, {7, "MAX", -1}, {8, "ROW", -1}, {9, "COLUMN", -1},
    {10, "NA", 0}, {11, "NPV", -1}, {12, "STDEV", -1}, {13, "DOLLAR", -1}, {14, "FIXED", -1},
    {15, "SIN", 1}, {16, "COS", 1}, {17, "TAN", 1}, {18, "ATAN", 1}, {19, "PI", 0},
    {20, "SQRT", 1}, {21, "EXP", 1}, {22, "LN", 1}, {23, "LOG10", 1}, {24, "ABS", 1},
    {25, "INT", 1}, {26, "SIGN", 1}, {27, "ROUND", 2}, {28, "LOOKUP", -1}, {29, "INDEX", -1},
    {30, "REPT", 2}, {31, "MID", 3}, {32, "LEN", 1}, {33, "VALUE", 1}, {34, "TRUE", 0},
    {35, "FALSE", 0}, {36, "AND", -1}, {37, "OR", -1}, {38, "NOT", 1}, {39, "MOD", 2},
    {40, "DCOUNT", 3}, {41, "DSUM", 3}, {42, "DAVERAGE", 3}, {43, "DMIN", 3}, {44, "DMAX", 3},
    {45, "DSTDEV", 3}, {46, "VAR", -1}, {47, "DVAR", 3}, {48, "TEXT", 2}, {49, "LINEST", -1},
    {50, "TREND", -1}, {51, "LOGEST", -1}, {52, "GROWTH", -1}, {56, "PV", -1}, {57, "FV", -1},
    {58, "NPER", -1}, {59, "PMT", -1}, {60, "RATE", -1}, {61, "MIRR", 3}, {62, "IRR", -1},
    {63, "RAND", 0}, {64, "MATCH", -1}, {65, "DATE", 3}, {66, "TIME", 3}, {67, "DAY", 1},
    {68, "MONTH", 1}, {69, "YEAR", 1}, {70, "WEEKDAY", -1}, {71, "HOUR", 1}, {72, "MINUTE", 1},
    {73, "SECOND", 1}, {74, "NOW", 0}, {75, "AREAS", 1}, {76, "ROWS", 1}, {77, "COLUMNS", 1},
    {78, "OFFSET", -1}, {82, "SEARCH", -1}, {83, "TRANSPOSE", 1}, {86, "TYPE", 1},
    {97, "ATAN2", 2}, {98, "ASIN", 1}, {99, "ACOS", 1}, {100, "CHOOSE", -1},
    {101, "HLOOKUP", -1}, {102, "VLOOKUP", -1}, {105, "ISREF", 1}, {109, "LOG", -1},
    {111, "CHAR", 1}, {112, "LOWER", 1}, {113, "UPPER", 1}, {114, "PROPER", 1},
    {115, "LEFT", -1}, {116, "RIGHT", -1}, {117, "EXACT", 2}, {118, "TRIM", 1},
    {119, "REPLACE", 4}, {120, "SUBSTITUTE", -1}, {121, "CODE", 1}, {124, "FIND", -1},
    {125, "CELL", -1}, {126, "ISERR", 1}, {127, "ISTEXT", 1}, {128, "ISNUMBER", 1},
    {129, "ISBLANK", 1}, {130, "T", 1}, {131, "N", 1}, {140, "DATEVALUE", 1},
    {141, "TIMEVALUE", 1}, {142, "SLN", 3}, {143, "SYD", 4}, {144, "DDB", -1},
    {148, "INDIRECT", -1}, {162, "CLEAN", 1}, {163, "MDETERM", 1}, {164, "MINVERSE", 1},
    {165, "MMULT", 2}, {167, "IPMT", -1}, {168, "PPMT", -1}, {169, "COUNTA", -1},
    {183, "PRODUCT", -1}, {184, "FACT", 1}, {189, "DPRODUCT", 3}, {190, "ISNONTEXT", 1},
    {193, "STDEVP", -1}, {194, "VARP", -1}, {195, "DSTDEVP", 3}, {196, "DVARP", 3},
    {197, "TRUNC", -1}, {198, "ISLOGICAL", 1}, {199, "DCOUNTA", 3}, {212, "ROUNDUP", 2},
    {213, "ROUNDDOWN", 2}, {216, "RANK", -1}, {219, "ADDRESS", -1}, {220, "DAYS360", -1},
    {221, "TODAY", 0}, {222, "VDB", -1}, {227, "MEDIAN", -1}, {228, "SUMPRODUCT", -1},
    {229, "SINH", 1}, {230, "COSH", 1}, {231, "TANH", 1}, {232, "ASINH", 1}, {233, "ACOSH", 1},
    {234, "ATANH", 1}, {235, "DGET", 3}, {244, "INFO", 1}, {247, "DB", -1},
    {252, "FREQUENCY", 2}, {261, "ERROR.TYPE", 1}, {269, "AVEDEV", -1}, {276, "COMBIN", 2},
    {279, "EVEN", 1}, {285, "FLOOR", 2}, {288, "CEILING", 2}, {298, "ODD", 1},
    {336, "CONCATENATE", -1}, {337, "POWER", 2}, {342, "RADIANS", 1}, {343, "DEGREES", 1},
    {344, "SUBTOTAL", -1}, {345, "SUMIF", -1}, {346, "COUNTIF", 2}, {347, "COUNTBLANK", 1},
    {359, "HYPERLINK", -1}, {361, "AVERAGEA", -1}, {362, "MAXA", -1}, {363, "MINA", -1},
    {364, "STDEVPA", -1}, {365, "VARPA", -1}, {366, "STDEVA", -1}, {367, "VARA", -1},
};

// Linear scan of the table; an id not listed, such as an add-in function, gives nullptr and the
// token fails.
const Function *function(quint16 id)
{
    for (const Function &f : Functions)
        if (f.id == id)
            return &f;
    return nullptr;
}

// An empty result for an unknown code makes a tErr token fail, while an array constant keeps it as
// an empty element.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    default: return QString();
    }
}

// Doubles every inner quote: the text a"b becomes "a""b".
QString quoted(const QString &text)
{
    QString t = text;
    return QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A name of only letters, digits and underscores stays bare, so Sheet1 gives Sheet1!. Any other
// character, a space or the colon of a sheet range included, quotes the whole name with inner
// apostrophes doubled: O'Brien list gives 'O''Brien list'!.
QString sheetPrefix(const QString &name)
{
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))
                   + QStringLiteral("'!");
    return name + QLatin1Char('!');
}

// A bounds-checked reader over token bytes.
class Bytes {
public:
    // Keeps a reference, not a copy, so the array must outlive the reader; the read methods do not
    // check bounds themselves, and callers call has() for the width first.
    explicit Bytes(const QByteArray &data) : m_data(data) {}
    bool has(qsizetype n) const { return m_pos + n <= m_data.size(); }
    bool atEnd() const { return m_pos >= m_data.size(); }
    quint8 u8() { return quint8(m_data[m_pos++]); }
    quint16 u16() { const quint16 v = readU16(m_data, m_pos); m_pos += 2; return v; }
    quint32 u32() { const quint32 v = readU32(m_data, m_pos); m_pos += 4; return v; }
    double f64()
    {
        // The eight bytes are taken little-endian and their bit pattern is copied unchanged into a
        // double.
        const quint64 bits = qFromLittleEndian<quint64>(m_data.constData() + m_pos);
        m_pos += 8;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    void skip(qsizetype n) { m_pos += n; }
    qsizetype pos() const { return m_pos; }
    // A string with a count of `countBytes` bytes and the option byte.
    std::optional<QString> string(int countBytes)
    {
        // The count and the option byte must both be there. Only bit 0 of the option byte is used:
        // set means two bytes per character, so a count of 3 needs 6 bytes; clear means 8-bit
        // characters read as Latin-1.
        if (!has(countBytes + 1))
            return std::nullopt;
        const int count = countBytes == 1 ? u8() : u16();
        const bool wide = u8() & 0x01;
        const qsizetype size = wide ? 2 * count : count;
        if (!has(size))
            return std::nullopt;
        const QByteArray chars = m_data.mid(m_pos, size);
        m_pos += size;
        return wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(chars.constData()), count)
                    : QString::fromLatin1(chars);
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

// Rebuilds infix text for one cell. m_stack holds the finished text of each pending operand.
// m_extra and m_extraPos walk the data kept after the tokens, consumed in the order the tokens
// need it. m_row and m_column count from 1 and place a shared formula's relative references.
class Decoder {
public:
    Decoder(const Workbook &workbook, int row, int column) : m_workbook(workbook), m_row(row), m_column(column) {}

    // The expression of cce + rgce + rgcb, without the leading "=".
    std::optional<QString> expression(const QByteArray &parsed)
    {
        // The layout is a 2-byte token length cce, then cce token bytes, then the extra data. A
        // cce longer than the bytes present gives nullopt.
        if (parsed.size() < 2)
            return std::nullopt;
        const int cce = readU16(parsed, 0);
        if (parsed.size() < 2 + cce)
            return std::nullopt;
        const QByteArray rgce = parsed.mid(2, cce);
        // Extra data, its position and the stack are reset on each call, so one decoder can read
        // several expressions.
        m_extra = parsed.mid(2 + cce);
        m_extraPos = 0;
        m_stack.clear();
        Bytes in(rgce);
        while (!in.atEnd())
            if (!token(in))
                return std::nullopt;
        // Exactly one value must remain; tokens pushing 1 and 2 with no operator leave two, which
        // counts as damage.
        if (m_stack.size() != 1)
            return std::nullopt;
        return m_stack.takeLast();
    }

private:
    bool pop(QString &out)
    {
        if (m_stack.isEmpty())
            return false;
        out = m_stack.takeLast();
        return true;
    }
    // The right operand is popped first because it was pushed last: A1, 2 and tSub give A1-2. No
    // parentheses are added here; the formula keeps its own as tParen tokens.
    bool binary(const char *op)
    {
        QString a, b;
        if (!pop(b) || !pop(a))
            return false;
        m_stack.append(a + QLatin1String(op) + b);
        return true;
    }
    // The last count entries become the arguments in pushed order: with stack [A1, B1, C1] and
    // count 2 the stack becomes [A1, NAME(B1,C1)]. A count of 0 gives NAME().
    bool call(const QString &name, int count)
    {
        if (count < 0 || count > m_stack.size())
            return false;
        const QStringList args = m_stack.mid(m_stack.size() - count);
        m_stack.resize(m_stack.size() - count);
        m_stack.append(name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'));
        return true;
    }

    // A row or column field of a reference: absolute, or relative to the cell for the
    // tokens of a shared formula (`offsets`).
    QString cellReference(quint16 rw, quint16 col, bool offsets) const
    {
        // Bit 15 of the column field makes the row relative and bit 14 the column; the low byte is
        // the column index. Without offsets the fields are positions, and only the missing $ shows
        // relativity. With offsets they are signed distances from this cell: a relative row field
        // 0xFFFF is -1, so for a cell in row 5, r is 3 and the text shows row 4. The masks wrap
        // results into 65536 rows and 256 columns.
        const bool rowRelative = col & 0x8000, columnRelative = col & 0x4000;
        int r = rw, c = col & 0xFF;
        if (offsets && rowRelative)
            r = (m_row - 1 + qint16(rw)) & 0xFFFF;
        if (offsets && columnRelative)
            c = (m_column - 1 + qint8(quint8(col & 0xFF))) & 0xFF;
        return (columnRelative ? QString() : QStringLiteral("$")) + columnLetters(c + 1)
               + (rowRelative ? QString() : QStringLiteral("$")) + QString::number(r + 1);
    }
    QString area(Bytes &in, bool offsets) const
    {
        // The four fields are stored as first row, last row, first column, last column, and are
        // paired here into two corners.
        const quint16 r1 = in.u16(), r2 = in.u16(), c1 = in.u16(), c2 = in.u16();
        return cellReference(r1, c1, offsets) + QLatin1Char(':') + cellReference(r2, c2, offsets);
    }

    std::optional<QString> sheetOf(quint16 ixti) const;
    std::optional<QString> definedName(quint32 index) const;
    bool arrayConstant();
    bool token(Bytes &in);

    const Workbook &m_workbook;
    int m_row, m_column;
    QStringList m_stack;
    QByteArray m_extra;
    qsizetype m_extraPos = 0;
};

// Turns an EXTERNSHEET index into a sheet prefix. In a loaded file every EXTERNSHEET entry in the
// globals is collected in order. Only entries whose book is a SupBook with 0x0401 in its second
// field (the kind newWorkbookSource writes for the workbook's own sheets) name sheets here; other
// entries give nullopt and the token fails.
std::optional<QString> Decoder::sheetOf(quint16 ixti) const
{
    const auto &source = m_workbook.source();
    if (!source) { // a new workbook refers to its sheets by their number
        if (ixti >= m_workbook.sheetCount())
            return std::nullopt;
        return sheetPrefix(m_workbook.sheetAt(ixti).name());
    }
    QList<QPair<int, int>> entries; // first and last sheet, or -1 for another workbook
    QList<bool> selfBooks;
    // A book index is matched only against SupBook records already seen, so a SupBook must precede
    // the EXTERNSHEET that uses it.
    for (const Record &r : source->globals) {
        if (r.type == rt::SupBook)
            selfBooks.append(r.data.size() >= 4 && readU16(r.data, 2) == 0x0401);
        if (r.type == rt::ExternSheet && r.data.size() >= 2) {
            const int count = readU16(r.data, 0);
            // Each entry is 6 bytes (book, first sheet, last sheet). The loop stops at the
            // record's end even when the count claims more entries.
            for (int i = 0; i < count && 2 + 6 * (i + 1) <= r.data.size(); ++i) {
                const int book = readU16(r.data, 2 + 6 * i);
                const bool self = book < selfBooks.size() && selfBooks[book];
                entries.append(self ? qMakePair(int(readU16(r.data, 4 + 6 * i)), int(readU16(r.data, 6 + 6 * i)))
                                    : qMakePair(-1, -1));
            }
        }
    }
    if (ixti >= entries.size() || entries[ixti].first < 0)
        return std::nullopt;
    const auto [first, last] = entries[ixti];
    // Sheet numbers past the loaded sheets give the bare prefix #REF!, so a reference reads like
    // #REF!A1.
    if (first >= source->sheets.size() || last >= source->sheets.size())
        return QStringLiteral("#REF!");
    QString name = source->sheets[first].name;
    // A span of sheets joins both names before quoting, so sheets Jan to Mar give 'Jan:Mar'!.
    if (last != first)
        name += QLatin1Char(':') + source->sheets[last].name;
    return sheetPrefix(name);
}

// Reads the index-th record of type 0x0018 in the globals, counted from 1. A new workbook has no
// such records, so every name token in it fails.
std::optional<QString> Decoder::definedName(quint32 index) const
{
    static const char *const builtIn[] = {"Consolidate_Area", "Auto_Open", "Auto_Close", "Extract",
                                          "Database", "Criteria", "Print_Area", "Print_Titles",
                                          "Recorder", "Data_Form", "Auto_Activate", "Auto_Deactivate",
                                          "Sheet_Title", "_FilterDatabase"};
    const auto &source = m_workbook.source();
    if (!source)
        return std::nullopt;
    quint32 n = 0;
    for (const Record &r : source->globals) {
        if (r.type != 0x0018 || ++n != index)
            continue;
        if (r.data.size() < 15)
            return std::nullopt;
        const bool isBuiltIn = readU16(r.data, 0) & 0x20;
        const int count = quint8(r.data[3]);
        // Byte 3 holds the character count, and the option byte and characters start at offset 14;
        // putting the count in front lets Bytes::string read it as an ordinary string with a
        // 1-byte count.
        QByteArray body = r.data.mid(14);
        body.prepend(char(count));
        Bytes in(body);
        const auto name = in.string(1);
        if (!name || name->isEmpty())
            return std::nullopt;
        // For a name flagged 0x20, the first character is an index into builtIn: code 6 gives
        // Print_Area, and a code past the table gives nullopt.
        if (isBuiltIn) {
            const int code = name->at(0).unicode();
            return code < int(std::size(builtIn)) ? QString::fromLatin1(builtIn[code]) : std::optional<QString>();
        }
        return name;
    }
    return std::nullopt;
}

// The values of an array constant, kept after the tokens: {1,2;"a",TRUE}.
bool Decoder::arrayConstant()
{
    // Layout: the column count minus 1 in one byte, the row count minus 1 in two bytes, then rows
    // times columns values. Each value is a type byte and its data: type 2 is a string with a
    // 2-byte count, and every other type takes 8 bytes. Example: 01 00 00, then a number 1 and the
    // string a, gives {1,"a"}.
    const QByteArray rest = m_extra.mid(m_extraPos);
    Bytes in(rest);
    if (!in.has(3))
        return false;
    const int columns = in.u8() + 1, rows = in.u16() + 1;
    QStringList rowTexts;
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (int c = 0; c < columns; ++c) {
            if (!in.has(1))
                return false;
            const quint8 type = in.u8();
            if (type == 0x02) {
                const auto s = in.string(2);
                if (!s)
                    return false;
                values << quoted(*s);
                continue;
            }
            if (!in.has(8))
                return false;
            switch (type) {
            case 0x00: values << QString(); in.skip(8); break;
            case 0x01: values << Value::numberText(in.f64()); break;
            case 0x04: values << (in.u8() ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); in.skip(7); break;
            case 0x10: values << errorText(in.u8()); in.skip(7); break;
            default: return false;
            }
        }
        rowTexts << values.join(QLatin1Char(','));
    }
    // m_extraPos only moves after a fully read constant, so the next array constant starts where
    // this one ended.
    m_extraPos += in.pos();
    m_stack.append(QLatin1Char('{') + rowTexts.join(QLatin1Char(';')) + QLatin1Char('}'));
    return true;
}

bool Decoder::token(Bytes &in)
{
    // Indexed by token id minus 3: 0x03 is + and 0x11 is the range colon, with the space and comma
    // before it.
    static const char *const operators[] = {"+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>", " ", ",", ":"};
    const quint8 ptg = in.u8();
    if (ptg >= 0x03 && ptg <= 0x11)
        return binary(operators[ptg - 0x03]);
    // Operand and function tokens come in three classes; the low five bits name the token.
    const quint8 base = ptg >= 0x20 ? quint8((ptg & 0x1F) | 0x20) : ptg;
    QString s;
    switch (base) {
    case 0x12: case 0x13: case 0x14: // unary plus, minus, percent
        if (!pop(s))
            return false;
        // A1 followed by unary minus gives -A1; followed by percent it gives A1%.
        m_stack.append(base == 0x14 ? QString(s + QLatin1Char('%')) : QString(QLatin1String(base == 0x12 ? "+" : "-") + s));
        return true;
    case 0x15:
        if (!pop(s))
            return false;
        m_stack.append(QLatin1Char('(') + s + QLatin1Char(')'));
        return true;
    case 0x16:
        // A missing argument pushes empty text, so IF(A1,,1) keeps its empty slot.
        m_stack.append(QString());
        return true;
    case 0x17: {
        const auto text = in.string(1);
        if (!text)
            return false;
        m_stack.append(quoted(*text));
        return true;
    }
    // Bit 0x04 marks a jump table of data + 1 two-byte offsets, which are skipped. Bit 0x10 wraps
    // the top of the stack in SUM, so A1:A3 becomes SUM(A1:A3). Other option bits add no text.
    case 0x19: { // attributes: only the SUM of one argument shows; CHOOSE's jump table is skipped
        if (!in.has(3))
            return false;
        const quint8 options = in.u8();
        const quint16 data = in.u16();
        if (options & 0x04) {
            if (!in.has(2 * (data + 1)))
                return false;
            in.skip(2 * (data + 1));
        }
        return (options & 0x10) ? call(QStringLiteral("SUM"), 1) : true;
    }
    case 0x1C:
        if (!in.has(1))
            return false;
        s = errorText(in.u8());
        if (s.isEmpty())
            return false;
        m_stack.append(s);
        return true;
    case 0x1D:
        if (!in.has(1))
            return false;
        m_stack.append(in.u8() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        return true;
    case 0x1E:
        if (!in.has(2))
            return false;
        // An integer from 0 to 65535, written as plain digits.
        m_stack.append(QString::number(in.u16()));
        return true;
    case 0x1F:
        if (!in.has(8))
            return false;
        m_stack.append(Value::numberText(in.f64()));
        return true;
    case 0x20:
        if (!in.has(7))
            return false;
        // These seven bytes carry no values; the constant's values come from the extra data.
        in.skip(7);
        return arrayConstant();
    // tFunc (0x21) takes its count from the table; tFuncVar (0x22) stores it in the low seven bits
    // of a byte. The id's top bit is masked off. Example from sumFormula: an area, then 0x42, 0x01
    // and id 4, folds to 0x22 with count 1 and gives SUM(A1:B3).
    case 0x21: case 0x22: {
        int count = -1;
        if (base == 0x22) {
            if (!in.has(3))
                return false;
            count = in.u8() & 0x7F;
        } else if (!in.has(2)) {
            return false;
        }
        const quint16 id = in.u16() & 0x7FFF;
        const Function *f = function(id);
        if (!f || (base == 0x21 && f->arguments < 0))
            return false;
        return call(QString::fromLatin1(f->name), base == 0x21 ? f->arguments : count);
    }
    case 0x23: {
        if (!in.has(4))
            return false;
        const auto name = definedName(in.u32());
        if (!name)
            return false;
        m_stack.append(*name);
        return true;
    }
    // 0x2C is the shared-formula form whose fields are offsets from this cell.
    case 0x24: case 0x2C:
        if (!in.has(4))
            return false;
        {
            const quint16 rw = in.u16(), col = in.u16();
            m_stack.append(cellReference(rw, col, base == 0x2C));
        }
        return true;
    case 0x25: case 0x2D:
        if (!in.has(8))
            return false;
        m_stack.append(area(in, base == 0x2D));
        return true;
    case 0x26: case 0x27: case 0x28: // the area's evaluation follows as ordinary tokens
        if (!in.has(6))
            return false;
        in.skip(6);
        // Extra data holds a 2-byte count of 8-byte rectangles, which are skipped so a later array
        // constant is read from the right place: a count of 2 moves 18 bytes.
        if (base == 0x26) { // its rectangles are kept after the tokens
            if (m_extraPos + 2 > m_extra.size())
                return false;
            m_extraPos += 2 + 8 * qsizetype(readU16(m_extra, m_extraPos));
        }
        return true;
    case 0x29:
        if (!in.has(2))
            return false;
        // Only a 2-byte length is skipped; the tokens it covers are decoded normally.
        in.skip(2);
        return true;
    case 0x2A: case 0x2B:
        // Deleted references keep 4 or 8 bytes of fields, which are skipped and shown as #REF!.
        if (!in.has(base == 0x2A ? 4 : 8))
            return false;
        in.skip(base == 0x2A ? 4 : 8);
        m_stack.append(QStringLiteral("#REF!"));
        return true;
    // A 2-byte EXTERNSHEET index comes first. 0x3A is a cell, 0x3B an area, and 0x3C and 0x3D are
    // their deleted forms, shown as the prefix plus #REF!. These forms never use offsets.
    case 0x3A: case 0x3B: case 0x3C: case 0x3D: {
        const qsizetype size = base == 0x3A || base == 0x3C ? 4 : 8;
        if (!in.has(2 + size))
            return false;
        const auto sheet = sheetOf(in.u16());
        if (!sheet)
            return false;
        if (base >= 0x3C) {
            in.skip(size);
            m_stack.append(*sheet + QStringLiteral("#REF!"));
        } else if (base == 0x3A) {
            const quint16 rw = in.u16(), col = in.u16();
            m_stack.append(*sheet + cellReference(rw, col, false));
        } else {
            m_stack.append(*sheet + area(in, false));
        }
        return true;
    }
    default: // a pointer to a shared or array formula, a data table, a link to another workbook
        return false;
    }
}

// The formula of a SHRFMLA or ARRAY record among a formula's companion records.
std::optional<std::pair<quint16, QByteArray>> rangeRecord(const Formula &formula)
{
    // Companion records are stored back to back as 2-byte type, 2-byte size and body. The first
    // SHRFMLA or ARRAY is returned, minus its fixed head of 8 or 12 bytes, leaving what expression
    // reads.
    const QByteArray &extra = formula.extra;
    for (qsizetype pos = 0; pos + 4 <= extra.size();) {
        const quint16 type = readU16(extra, pos), size = readU16(extra, pos + 2);
        const QByteArray body = extra.mid(pos + 4, size);
        if (type == rt::ShrFmla && body.size() >= 8)
            return std::make_pair(type, body.mid(8));
        if (type == rt::Array && body.size() >= 12)
            return std::make_pair(type, body.mid(12));
        // The step uses the stated size even when the body is shorter, so a truncated record ends
        // the loop.
        pos += 4 + size;
    }
    return std::nullopt;
}

} // namespace

QString formulaText(const Workbook &workbook, const Formula &formula, int row, int column)
{
    Decoder decoder(workbook, row, column);
    // A shared or array cell reads the companion record of the range's first cell (formula.first),
    // or its own when it is that cell. Passing this cell's row and column lets relative offsets
    // resolve here.
    if (pointedCell(formula)) {
        const Formula &first = formula.first ? *formula.first : formula;
        const auto range = rangeRecord(first);
        if (!range)
            return QString();
        const auto text = decoder.expression(range->second);
        if (!text)
            return QString();
        return range->first == rt::Array ? QString(QStringLiteral("{=") + *text + QLatin1Char('}'))
                                         : QString(QLatin1Char('=') + *text);
    }
    const auto text = decoder.expression(formula.tokens);
    return text ? QLatin1Char('=') + *text : QString();
}

} // namespace veltor::xls

#include "workbook/xls/sharedformula.h"

#include "workbook/xls/biff.h"

namespace veltor::xls {

namespace {

constexpr quint8 PtgExp = 0x01, PtgTbl = 0x02;
constexpr quint16 SharedFormulaOption = 0x0008; // fShrFmla of the FORMULA record
// Flags in the column field of a reference: its row or column counts from the formula's cell.
constexpr quint16 RowRelative = 0x8000, ColumnRelative = 0x4000;

struct RangeRecord {
    quint16 type;
    CellPosition from, to;
    QByteArray body;
    bool continued; // runs on into a CONTINUE
};

// SHRFMLA, ARRAY and TABLE all start with the range: first and last row (2 bytes each),
// first and last column (1 byte each).
std::optional<RangeRecord> rangeRecordOf(const Formula &first, quint8 pointer, CellPosition at)
{
    const QByteArray &x = first.extra;
    qsizetype pos = 0;
    while (pos + 4 <= x.size()) {
        const quint16 type = readU16(x, pos), size = readU16(x, pos + 2);
        const qsizetype body = pos + 4;
        if (body + size > x.size())
            break;
        pos = body + size;
        const bool fits = pointer == PtgExp ? type == rt::ShrFmla || type == rt::Array : type == rt::Table;
        if (!fits || size < 6)
            continue;
        if (at.row < readU16(x, body) || at.row > readU16(x, body + 2) || at.column < quint8(x[body + 4])
            || at.column > quint8(x[body + 5]))
            continue;
        const bool continued = pos + 4 <= x.size() && readU16(x, pos) == rt::Continue;
        return RangeRecord{type,
                           {readU16(x, body), quint8(x[body + 4])},
                           {readU16(x, body + 2), quint8(x[body + 5])},
                           x.mid(body, size),
                           continued};
    }
    return std::nullopt;
}

// Makes a relative row or column absolute for the cell at `at`; both wrap at the sheet's
// edge, as the other programs count them.
void place(QByteArray &tokens, qsizetype rowAt, qsizetype columnAt, CellPosition at)
{
    const quint16 column = readU16(tokens, columnAt);
    if (column & RowRelative)
        writeU16At(tokens, rowAt, quint16(at.row + readU16(tokens, rowAt)));
    if (column & ColumnRelative)
        writeU16At(tokens, columnAt, quint16((column & 0xC000) | ((at.column + column) & 0xFF)));
}

bool isAbsolute(const QByteArray &tokens, qsizetype columnAt)
{
    return (readU16(tokens, columnAt) & (RowRelative | ColumnRelative)) == 0;
}

// A shared formula's expression (SHRFMLA body) as the cell at `at` would hold it on its own:
// ptgRefN and ptgAreaN become ptgRef and ptgArea at the places they name from that cell. Only
// the tokens a shared formula may hold are understood; anything else gives nothing.
std::optional<QByteArray> spelledOut(const QByteArray &shared, CellPosition at)
{
    // Range (6), reserved, count of cells, then cce, the tokens and their extra data.
    if (shared.size() < 10)
        return std::nullopt;
    QByteArray tokens = shared.mid(8);
    const qsizetype end = 2 + readU16(tokens, 0);
    if (end == 2 || end > tokens.size())
        return std::nullopt;
    for (qsizetype pos = 2; pos < end;) {
        const quint8 ptg = quint8(tokens[pos]);
        // Operand tokens come in three classes with the same layout.
        const quint8 base = ptg >= 0x20 && ptg < 0x80 ? quint8((ptg & 0x1F) | 0x20) : ptg;
        const qsizetype left = end - pos;
        qsizetype size = 0;
        if ((ptg >= 0x03 && ptg <= 0x0E) || (ptg >= 0x12 && ptg <= 0x16)) {
            size = 1; // operators, parentheses, missing argument
        } else if (ptg == 0x17) { // string: count, options, characters
            if (left < 3)
                return std::nullopt;
            size = 3 + quint8(tokens[pos + 1]) * ((tokens[pos + 2] & 1) ? 2 : 1);
        } else if (ptg == 0x19) { // attribute; CHOOSE carries its jump table
            if (left < 4)
                return std::nullopt;
            size = 4 + ((tokens[pos + 1] & 0x04) ? 2 * (readU16(tokens, pos + 2) + 1) : 0);
        } else {
            switch (base) {
            case 0x1C: case 0x1D: size = 2; break; // error, logical
            case 0x1E: size = 3; break;            // integer
            case 0x1F: size = 9; break;            // number
            case 0x21: size = 3; break;            // function
            case 0x22: size = 4; break;            // function with an argument count
            case 0x23: size = 5; break;            // defined name
            case 0x24: case 0x2C: size = 5; break; // reference, relative reference
            case 0x25: case 0x2D: size = 9; break; // area, relative area
            default: return std::nullopt;          // a token a shared formula may not hold
            }
        }
        if (size > left)
            return std::nullopt;
        switch (base) {
        case 0x24: // an absolute reference stays; a relative one has no meaning here
            if (!isAbsolute(tokens, pos + 3))
                return std::nullopt;
            break;
        case 0x25:
            if (!isAbsolute(tokens, pos + 5) || !isAbsolute(tokens, pos + 7))
                return std::nullopt;
            break;
        case 0x2C:
            place(tokens, pos + 1, pos + 3, at);
            tokens[pos] = char(ptg - 0x08);
            break;
        case 0x2D:
            place(tokens, pos + 1, pos + 5, at);
            place(tokens, pos + 3, pos + 7, at);
            tokens[pos] = char(ptg - 0x08);
            break;
        default:
            break;
        }
        pos += size;
    }
    return tokens;
}

} // namespace

std::optional<CellPosition> pointedCell(const Formula &formula)
{
    // cce, then ptgExp or ptgTbl with the row and column of the range's first cell.
    const QByteArray &t = formula.tokens;
    if (t.size() < 7 || readU16(t, 0) != 5 || (quint8(t[2]) != PtgExp && quint8(t[2]) != PtgTbl))
        return std::nullopt;
    return CellPosition{readU16(t, 3), readU16(t, 5)};
}

bool holdsRangeOf(const Formula &first, const Formula &member, CellPosition at)
{
    return rangeRecordOf(first, quint8(member.tokens[2]), at).has_value();
}

bool FormulasToWrite::isWhole(const Formula &first, CellPosition firstAt, quint8 pointer)
{
    const auto known = m_whole.constFind(&first);
    if (known != m_whole.constEnd())
        return *known;
    const auto range = rangeRecordOf(first, pointer, firstAt);
    bool whole = bool(range);
    for (int r = whole ? range->from.row : 0; whole && r <= range->to.row; ++r) {
        for (int c = range->from.column; whole && c <= range->to.column; ++c) {
            const Cell *cell = m_sheet.cell(r + 1, c + 1);
            const auto points = cell && cell->formula ? pointedCell(*cell->formula) : std::nullopt;
            whole = points && points->row == firstAt.row && points->column == firstAt.column
                    && quint8(cell->formula->tokens[2]) == pointer;
        }
    }
    m_whole.insert(&first, whole);
    return whole;
}

std::shared_ptr<const Formula> FormulasToWrite::operator()(CellPosition at, const std::shared_ptr<const Formula> &formula)
{
    const auto pointed = pointedCell(*formula);
    if (!pointed)
        return formula;
    const quint8 pointer = quint8(formula->tokens[2]);
    const Cell *first = m_sheet.cell(pointed->row + 1, pointed->column + 1);
    if (first && first->formula) {
        if (const auto range = rangeRecordOf(*first->formula, pointer, at)) {
            if (range->type == rt::ShrFmla || isWhole(*first->formula, *pointed, pointer))
                return formula;
            return nullptr;
        }
    }
    // Only a shared formula's expression means the same in a cell of its own; an array
    // formula's or a table's part is just its value.
    if (!formula->first)
        return nullptr;
    const auto shared = rangeRecordOf(*formula->first, pointer, at);
    if (!shared || shared->type != rt::ShrFmla || shared->continued)
        return nullptr;
    auto tokens = spelledOut(shared->body, at);
    if (!tokens)
        return nullptr;
    auto own = std::make_shared<Formula>();
    own->tokens = std::move(*tokens);
    own->options = formula->options & ~SharedFormulaOption;
    return own;
}

} // namespace veltor::xls

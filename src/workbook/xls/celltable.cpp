/*
 * Turns a sheet's cells into the BIFF8 cell table: ROW records in blocks, then each row's cell
 * records, then a DBCELL for the block. The constructor does all checking and string-table work up
 * front. It groups the cells that need a record by 0-based row in a map, and it tracks the used
 * range. write() then emits the blocks and records each DBCELL's stream position. indexBody()
 * reads those positions, so it is complete only after write(). dimensionsBody() needs only the
 * constructor.
 */
#include "workbook/xls/celltable.h"

#include "workbook/address.h"
#include "workbook/error.h"
#include "workbook/sheet.h"
#include "workbook/xls/sharedformula.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace veltor::xls {

namespace {

// Length in the stream of one ROW record: a 4-byte record header plus the 16-byte body that
// rowBody builds. write() adds it to the first ROW's position to find where the second ROW record
// starts.
constexpr int RowRecordSize = 4 + 16;

// formatA1 takes 1-based row and column, while callers pass 0-based ones, hence the +1 on each.
QString cellLabel(const Sheet &sheet, quint32 row, quint16 column)
{
    return formatA1(int(row) + 1, column + 1) + QStringLiteral(" на лист „") + sheet.name()
           + QStringLiteral("“");
}

// Only called for cells not read from a file, so text or numbers kept from a file pass through
// even when they break these limits.
void checkValue(const Sheet &sheet, quint32 row, quint16 column, const Value &value)
{
    if (value.type() == Value::Type::Text && value.text().size() > MaxCellTextLength)
        throw WorkbookError(QStringLiteral("Текстът в клетка %1 е дълъг %2 знака, а другите програми за "
                                           "таблици приемат най-много %3 знака в клетка и биха го отрязали. "
                                           "Съкратете текста; работната книга не е записана.")
                                .arg(cellLabel(sheet, row, column))
                                .arg(value.text().size())
                                .arg(MaxCellTextLength));
    if (value.type() == Value::Type::Number && !std::isfinite(value.number()))
        throw WorkbookError(QStringLiteral("Клетка %1 съдържа число, което не може да бъде записано "
                                           "(безкрайност или невалидно число); работната книга не е записана.")
                                .arg(cellLabel(sheet, row, column)));
}

// The 30-bit RK form of a number, when it holds the number exactly.
std::optional<quint32> rkValue(double d)
{
    constexpr double Limit = 1 << 29;
    // Negative zero is refused: the integer form would store it as plain 0 and lose the sign.
    if (d == 0 && std::signbit(d))
        return std::nullopt;
    // Integer form: the value shifted left by two, with flag 2. For example, 3 becomes (3 << 2) |
    // 2 = 14.
    if (d >= -Limit && d < Limit && d == std::floor(d))
        return (quint32(qint32(d)) << 2) | 2;
    const double hundred = d * 100;
    // Hundredths form, used only if dividing back by 100 gives exactly d. For example, 0.5 gives
    // 50 and (50 << 2) | 3 = 203.
    if (hundred >= -Limit && hundred < Limit && hundred == std::floor(hundred)
        && double(qint32(hundred)) / 100 == d)
        return (quint32(qint32(hundred)) << 2) | 3;
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Float form: kept only when the low 34 bits of the double are zero, so the top 30 bits hold
    // it exactly; clearing the low two bits sets both flags to 0.
    if ((bits & 0x3FFFFFFFFull) == 0)
        return quint32(bits >> 32) & ~3u;
    return std::nullopt;
}

// Builds the 8-byte cached result of a FORMULA record. A number is stored as its IEEE bytes; other
// types carry a type byte and 0xFFFF in the last two bytes. Empty text falls through to the same
// type 3 as an empty value, so no STRING record is expected after it.
QByteArray formulaResult(const Value &value)
{
    ByteWriter w;
    switch (value.type()) {
    case Value::Type::Number:
        return w.f64(value.number());
    case Value::Type::Logical:
        return w.u8(1).u8(0).u8(value.logicalValue() ? 1 : 0).zeros(3).u16(0xFFFF);
    case Value::Type::Error:
        return w.u8(2).u8(0).u8(value.errorCode()).zeros(3).u16(0xFFFF);
    case Value::Type::Text:
        if (!value.text().isEmpty())
            return w.u8(0).zeros(5).u16(0xFFFF); // the text follows in a STRING record
        break;
    case Value::Type::Empty:
        break;
    }
    return w.u8(3).zeros(5).u16(0xFFFF);
}

// A cell written only for its format.
bool isBlankRecord(const Cell &cell, const Formula *formula)
{
    return !formula && cell.value.isEmpty() && (cell.format != Cell::DefaultFormat || cell.asRead);
}

// Writes one cell; returns false for a cell that needs no record.
bool writeCell(StreamWriter &out, quint32 row, quint16 column, const Cell &cell, const Formula *formula,
               quint32 text)
{
    // Every cell record starts with row, column and format index, 6 bytes in all; the row is cut
    // to 16 bits.
    const auto head = [&] { return ByteWriter().u16(quint16(row)).u16(column).u16(cell.format); };
    const Value &v = cell.value;
    if (formula) {
        const Formula &f = *formula;
        // The FORMULA body: the common head, the cached result, the formula's options, a zero u32,
        // then the token bytes.
        out.record(rt::Formula, head().bytes(formulaResult(v)).u16(f.options).u32(0).bytes(f.tokens));
        // The formula's trailing bytes go into the stream as they are, right after the FORMULA
        // record.
        out.raw(f.extra);
        if (v.type() == Value::Type::Text && !v.text().isEmpty()) {
            const bool wide = !fitsInEightBits(v.text());
            // A text result goes in a STRING record right after the formula. ContinuedRecord lets
            // long text spill into CONTINUE records, and it restates the width when it does; the
            // length and width flag are written as one piece.
            ContinuedRecord s(out, rt::String);
            s.atomic(ByteWriter().u16(quint16(v.text().size())).u8(wide ? 1 : 0), wide ? 2 : 1);
            s.characters(v.text(), wide);
            s.finish();
        }
        return true;
    }
    switch (v.type()) {
    case Value::Type::Number:
        // Not a number or infinite (kept from the file): as its eight bytes were.
        if (const auto rk = std::isfinite(v.number()) ? rkValue(v.number()) : std::nullopt)
            out.record(rt::Rk, head().u32(*rk));
        else
            out.record(rt::Number, head().f64(v.number()));
        return true;
    case Value::Type::Logical:
        // BOOLERR holds the value byte and then a flag: 0 for a logical value, 1 for an error
        // code.
        out.record(rt::BoolErr, head().u8(v.logicalValue() ? 1 : 0).u8(0));
        return true;
    case Value::Type::Error:
        out.record(rt::BoolErr, head().u8(v.errorCode()).u8(1));
        return true;
    case Value::Type::Text:
        if (!v.text().isEmpty()) {
            // `text` is the index the constructor got from the string table for this cell.
            out.record(rt::LabelSst, head().u32(text));
            return true;
        }
        break;
    case Value::Type::Empty:
        break;
    }
    // An empty cell is written only to keep its format, or because the file had it.
    if (cell.format == Cell::DefaultFormat && !cell.asRead)
        return false;
    out.record(rt::Blank, head());
    return true;
}

} // namespace

CellTable::CellTable(const Sheet &sheet, StringTable &strings, const QHash<quint32, QByteArray> *rowRecords)
    : m_rowRecords(rowRecords ? *rowRecords : QHash<quint32, QByteArray>())
{
    for (auto it = m_rowRecords.constBegin(); it != m_rowRecords.constEnd(); ++it)
        m_rows[it.key()];
    bool anyCell = false;
    FormulasToWrite formulaToWrite(sheet);
    sheet.forEachCell([&](int r, int c, const Cell &cell) {
        const quint32 row = quint32(r - 1);
        const quint16 column = quint16(c - 1);
        if (!cell.asRead)
            checkValue(sheet, row, column, cell.value);
        const Formula *formula = cell.formula.get();
        if (formula) {
            auto written = formulaToWrite({int(row), column}, cell.formula);
            formula = written.get();
            // When the writer gives back a formula other than the cell's own, it is kept in
            // m_ownFormulas so the raw pointer stored in Placed stays valid; a null result means
            // the cell is written by its value.
            if (written && written != cell.formula)
                m_ownFormulas.push_back(std::move(written));
        }
        // The same test under which writeCell would write nothing: such cells get no entry and do
        // not widen the used range.
        if (!formula && cell.format == Cell::DefaultFormat && cell.value.isEmpty() && !cell.asRead)
            return;
        // Only plain text cells go into the string table; a formula's text result is written
        // inline in a STRING record instead.
        const bool text = !formula && cell.value.type() == Value::Type::Text && !cell.value.text().isEmpty();
        m_rows[row].push_back({column, text ? strings.add(cell.value.text()) : 0, &cell, formula});
        if (!anyCell) {
            m_firstCellRow = row;
            m_firstCellColumn = column;
            anyCell = true;
        }
        // Takes the row of the last cell visited, and each row's cells keep the visiting order,
        // which rowBody and the MULBLANK runs in write() depend on.
        m_endCellRow = row + 1;
        m_firstCellColumn = std::min(m_firstCellColumn, column);
        m_endCellColumn = std::max<quint16>(m_endCellColumn, column + 1);
    });
}

bool CellTable::isBlank(const Placed &p)
{
    return isBlankRecord(*p.cell, p.formula);
}

// The first and end columns come from the row's first and last cell. For example, cells in columns
// 2 and 5 give first 2 and end 6; an empty row gives 0 and 0.
QByteArray CellTable::rowBody(quint32 row, const std::vector<Placed> &cells) const
{
    const quint16 first = cells.empty() ? 0 : cells.front().column;
    const quint16 end = cells.empty() ? 0 : cells.back().column + 1;
    const auto original = m_rowRecords.constFind(row);
    if (original != m_rowRecords.constEnd() && original->size() >= 16) {
        // Height, outline level, hidden flag and row format stay as they were.
        QByteArray body = *original;
        // Only row number and column span are refreshed; the rest of the stored body is copied, so
        // a longer stored body is written whole.
        writeU16At(body, 0, quint16(row));
        writeU16At(body, 2, first);
        writeU16At(body, 4, end);
        return body;
    }
    // Default height (255 twips, not custom) and the standard format.
    return ByteWriter().u16(quint16(row)).u16(first).u16(end).u16(0x00FF).u16(0).u16(0).u16(0x0100).u16(0x000F);
}

void CellTable::write(StreamWriter &out)
{
    m_dbCells.clear();
    auto blockStart = m_rows.cbegin();
    while (blockStart != m_rows.cend()) {
        auto blockEnd = blockStart;
        // A block is up to 32 consecutive map entries, not 32 consecutive row numbers: rows 0 and
        // 1000 can share a block.
        for (int n = 0; n < RowsPerBlock && blockEnd != m_rows.cend(); ++n)
            ++blockEnd;
        const qsizetype firstRowPos = out.pos();
        for (auto it = blockStart; it != blockEnd; ++it)
            out.record(rt::Row, rowBody(it->first, it->second));
        // DBCELL: each row's first cell, the first counted from the second ROW record.
        ByteWriter offsets;
        // The first offset runs from the start of the second ROW record to the first row's first
        // cell. For example, ROWs at 100 and 120 with cells from 140 give 20; a next row's cells
        // at 180 give 40.
        qsizetype previous = firstRowPos + RowRecordSize;
        for (auto it = blockStart; it != blockEnd; ++it) {
            const qsizetype firstCell = out.pos();
            bool wrote = false;
            const std::vector<Placed> &cells = it->second;
            for (size_t k = 0; k < cells.size();) {
                // A run of blank cells is one MULBLANK, as other programs write it.
                size_t end = k;
                // A run is blank cells in adjacent columns. Blanks in columns 3, 4 and 5 make one
                // MULBLANK with three formats, first column 3 and last column 5; a lone blank goes
                // to writeCell, which writes BLANK.
                while (end < cells.size() && isBlank(cells[end])
                       && (end == k || cells[end].column == cells[end - 1].column + 1))
                    ++end;
                if (end - k >= 2) {
                    ByteWriter body;
                    body.u16(quint16(it->first)).u16(cells[k].column);
                    for (size_t b = k; b < end; ++b)
                        body.u16(cells[b].cell->format);
                    out.record(rt::MulBlank, body.u16(cells[end - 1].column));
                    wrote = true;
                    k = end;
                    continue;
                }
                const Placed &p = cells[k++];
                // writeCell is called before `||` so it always runs, even after an earlier cell in
                // the row was written.
                wrote = writeCell(out, it->first, p.column, *p.cell, p.formula, p.text) || wrote;
            }
            if (wrote) {
                // Cut to 16 bits, as the DBCELL field is; the next row's offset is measured from
                // this row's first cell.
                offsets.u16(quint16(firstCell - previous));
                previous = firstCell;
            } else {
                // A row with no cell records gets offset 0, and `previous` stays on the last row
                // that had cells.
                offsets.u16(0);
            }
        }
        // The DBCELL's own position, taken before it is written; indexBody reports it. The list is
        // cleared at the start of write(), so a second call does not add to old positions.
        m_dbCells.append(out.pos());
        // The DBCELL's first field is the distance back from this record to the block's first ROW
        // record.
        out.record(rt::DbCell, ByteWriter().u32(quint32(out.pos() - firstRowPos)).bytes(offsets));
        blockStart = blockEnd;
    }
}

QByteArray CellTable::dimensionsBody() const
{
    return ByteWriter()
        .u32(m_firstCellRow).u32(m_endCellRow)
        .u16(m_firstCellColumn).u16(m_endCellColumn).u16(0);
}

QByteArray CellTable::indexBody(qsizetype defColWidthPos) const
{
    ByteWriter w;
    // Unlike DIMENSIONS, the row range here counts rows that have only a stored ROW record.
    const quint32 firstRow = m_rows.empty() ? 0 : m_rows.begin()->first;
    const quint32 endRow = m_rows.empty() ? 0 : m_rows.rbegin()->first + 1;
    w.u32(0).u32(firstRow).u32(endRow).u32(quint32(defColWidthPos));
    for (int i = 0; i < blockCount(); ++i)
        w.u32(quint32(m_dbCells.value(i)));
    return w;
}

} // namespace veltor::xls

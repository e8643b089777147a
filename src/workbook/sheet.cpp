/*
 * Keeps a worksheet's cells column by column, in vectors indexed by row - 1 and column - 1 that
 * grow only when a cell is written. Reads outside what was grown give a null cell or an empty
 * value and never allocate; writes pass checkWritable and then cellForWrite. Each change marks the
 * workbook modified through touched(). When the workbook's journal is recording, each change also
 * hands it the whole cell before and after, which restoreCell later puts back for undo and redo.
 * lastRow, lastColumn and forEachCell skip cells that isUnused reports as unused.
 */
#include "workbook/sheet.h"

#include "workbook/address.h"
#include "workbook/editjournal.h"
#include "workbook/error.h"
#include "workbook/workbook.h"

#include <algorithm>

namespace veltor {

Sheet::Sheet(Workbook *workbook, const QString &name) : m_workbook(workbook), m_name(name) {}

const Cell *Sheet::cell(int row, int column) const
{
    // Row and column are 1-based; zero, a negative number or a column past those grown gives null
    // instead of throwing.
    if (column < 1 || column > int(m_columns.size()) || row < 1)
        return nullptr;
    const auto &col = m_columns[column - 1];
    // Columns grow independently, so a column shorter than the row means that cell was never
    // written.
    if (row > int(col.size()))
        return nullptr;
    return &col[row - 1];
}

Value Sheet::value(int row, int column) const
{
    const Cell *c = cell(row, column);
    return c ? c->value : Value();
}

void Sheet::checkWritable(int row, int column) const
{
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        throw WorkbookError(QStringLiteral("Клетка ред %1, колона %2 е извън листа „%3“: "
                                           "листът има %4 реда и %5 колони.")
                                .arg(row).arg(column).arg(m_name).arg(MaxRows).arg(MaxColumns));
}

void Sheet::touched()
{
    if (m_workbook)
        m_workbook->markModified();
}

Cell &Sheet::cellForWrite(int row, int column)
{
    checkWritable(row, column);
    // Growth fills with default cells (empty, format 15): writing row 10 of column 3 on an empty
    // sheet makes three columns, the first two empty and the third ten cells long.
    if (int(m_columns.size()) < column)
        m_columns.resize(column);
    auto &col = m_columns[column - 1];
    if (int(col.size()) < row)
        col.resize(row);
    return col[row - 1];
}

void Sheet::setValue(int row, int column, const Value &value)
{
    checkWritable(row, column);
    // An empty value where nothing was ever stored returns without allocating or marking the
    // workbook modified.
    if (value.type() == Value::Type::Empty && !cell(row, column))
        return;
    // Writing what a cell already holds changes nothing, so the workbook does not count as
    // modified: the editor rewrites many cells with their own values.
    if (const Cell *old = cell(row, column); old && !old->formula && old->value == value)
        return;
    // The old cell is copied by value before cellForWrite, since growing the column can move its
    // cells and leave a pointer dangling.
    EditJournal *journal = recordingJournal();
    Cell before;
    if (journal)
        if (const Cell *old = cell(row, column))
            before = *old;
    Cell &c = cellForWrite(row, column);
    // A written value replaces a formula, as typing over a formula cell does.
    c.formula.reset();
    c.value = value;
    // The value is no longer the file's own, so a save must vet it like any new value.
    c.asRead = false;
    touched();
    if (journal)
        journal->cellChanged(*this, row, column, before, c);
}

// Replaces the whole cell (format and asRead included) with no unchanged-value check, and is
// journaled as well, so that an undo can itself be undone.
void Sheet::restoreCell(int row, int column, const Cell &cell)
{
    Cell &c = cellForWrite(row, column);
    const Cell before = c;
    c = cell;
    touched();
    if (EditJournal *journal = recordingJournal())
        journal->cellChanged(*this, row, column, before, c);
}

EditJournal *Sheet::recordingJournal() const
{
    EditJournal *j = m_workbook ? m_workbook->journal() : nullptr;
    return j && j->isRecording() ? j : nullptr;
}

Value Sheet::range(const QString &address) const
{
    const CellAddress a = parseA1(address);
    return value(a.row, a.column);
}

void Sheet::setRange(const QString &address, const Value &value)
{
    const CellAddress a = parseA1(address);
    setValue(a.row, a.column, value);
}

QList<Value> Sheet::rowValues(int row, int firstColumn, int lastColumn) const
{
    QList<Value> values;
    // max(0, …) makes reversed bounds give an empty list rather than a negative reservation.
    values.reserve(std::max(0, lastColumn - firstColumn + 1));
    for (int c = firstColumn; c <= lastColumn; ++c)
        values.append(value(row, c));
    return values;
}

void Sheet::setRowValues(int row, int firstColumn, const QList<Value> &values)
{
    // Both ends are checked before any write, so a row that runs past column 256 throws with
    // nothing changed: 10 values from column 250 end at 259.
    checkWritable(row, firstColumn);
    checkWritable(row, firstColumn + int(values.size()) - 1);
    for (int i = 0; i < values.size(); ++i)
        setValue(row, firstColumn + i, values[i]);
}

void Sheet::clearContents(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    checkWritable(firstRow, firstColumn);
    checkWritable(lastRow, lastColumn);
    EditJournal *journal = recordingJournal();
    // Loops are clipped to the grown columns and rows, so clearing a large rectangle over empty
    // space costs nothing.
    for (int c = firstColumn; c <= std::min(lastColumn, int(m_columns.size())); ++c) {
        auto &col = m_columns[c - 1];
        for (int r = firstRow; r <= std::min(lastRow, int(col.size())); ++r) {
            Cell &cell = col[r - 1];
            // While recording, cells that are already empty without a formula are skipped so the
            // journal gets no changes that change nothing; their format keeps them allocated
            // either way.
            if (journal && cell.value.type() == Value::Type::Empty && !cell.formula)
                continue;
            const Cell before = journal ? cell : Cell();
            cell.value = Value();
            cell.formula.reset();
            if (journal)
                journal->cellChanged(*this, r, c, before, cell);
        }
    }
    touched();
}

int Sheet::lastColumn() const
{
    // A grown column can hold only unused cells (a value overwritten with an empty one stays
    // allocated), so each column is searched for one used cell, from the rightmost down.
    for (int c = int(m_columns.size()); c >= 1; --c) {
        for (const Cell &cell : m_columns[c - 1])
            if (!cell.isUnused())
                return c;
    }
    return 0;
}

int Sheet::lastRow() const
{
    int last = 0;
    for (const auto &col : m_columns) {
        // Only rows below the best found so far are looked at, bottom up, so each column's scan
        // stops early.
        for (int r = int(col.size()); r > last; --r) {
            if (!col[r - 1].isUnused()) {
                last = r;
                break;
            }
        }
    }
    return last;
}

void Sheet::squeeze()
{
    for (auto &col : m_columns)
        col.shrink_to_fit();
}

void Sheet::forEachCell(const std::function<void(int, int, const Cell &)> &visit) const
{
    // Rows outer, columns inner, gives row-then-column order over column storage; each column's
    // own length is checked since they differ.
    const int rows = lastRow();
    const int columns = int(m_columns.size());
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const auto &col = m_columns[c - 1];
            if (r <= int(col.size()) && !col[r - 1].isUnused())
                visit(r, c, col[r - 1]);
        }
    }
}

} // namespace veltor

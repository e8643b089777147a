#pragma once

#include "workbook/sheet.h"

#include <QHash>
#include <memory>
#include <optional>

// The cells of a shared formula, an array formula or a data table hold only a token that
// points at the range's first cell; that cell's formula carries the SHRFMLA, ARRAY or TABLE
// record with the expression. Once the first cell is overwritten or cleared the record is
// gone, and a pointer to it left in the file would damage it for every other program.
namespace veltor::xls {

struct CellPosition {
    int row = 0, column = 0; // 0-based
};

// The first cell a formula points at, when the formula is only such a pointer.
std::optional<CellPosition> pointedCell(const Formula &formula);
// Whether `first` carries the range record the pointer `member` at `at` needs.
bool holdsRangeOf(const Formula &first, const Formula &member, CellPosition at);

// Decides, cell by cell, what each formula cell of a sheet is written as.
class FormulasToWrite {
public:
    explicit FormulasToWrite(const Sheet &sheet) : m_sheet(sheet) {}

    // The formula to write for the formula cell at `at`: its own while what it points at is
    // still there; for a shared formula that lost its record, the expression spelled out for
    // this cell; otherwise null, and the cell is written as its cached value. An array formula
    // or a table one of whose cells was overwritten is written as values throughout: the
    // other programs would put the array back over the new value.
    std::shared_ptr<const Formula> operator()(CellPosition at, const std::shared_ptr<const Formula> &formula);

private:
    bool isWhole(const Formula &first, CellPosition firstAt, quint8 pointer);

    const Sheet &m_sheet;
    QHash<const Formula *, bool> m_whole; // by the first cell's formula
};

} // namespace veltor::xls

#pragma once

#include "workbook/sheet.h"

#include <memory>

// Formulas the program writes itself (the default workbook, tests). Rows and columns count
// from 1. A formula on another sheet refers to it by sheet number (0-based, workbook order):
// a new workbook writes one EXTERNSHEET entry per sheet in that order.
namespace veltor::xls {

struct CellRange {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
    // A whole row, columns A to IV.
    static CellRange row(int row) { return {row, 1, row, Sheet::MaxColumns}; }
};

constexpr int SameSheet = -1;

// =A1, or =SHEET!A1 with a sheet number.
std::shared_ptr<const Formula> referenceFormula(int row, int column, int sheet = SameSheet);
// =SUM(A1:B3)
std::shared_ptr<const Formula> sumFormula(const CellRange &range, int sheet = SameSheet);
// =COUNTA(A2:IV2): the non-empty cells of a range.
std::shared_ptr<const Formula> countaFormula(const CellRange &range, int sheet = SameSheet);

} // namespace veltor::xls

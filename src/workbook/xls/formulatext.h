#pragma once

#include "workbook/sheet.h"

#include <QString>

namespace veltor {
class Workbook;
}

namespace veltor::xls {

// The formula of the cell at (row, column) of a sheet of `workbook` as a spreadsheet shows it
// in its edit line: "=SUM(B2:B3)", "=TABLICA!A1*2", "{=A1:A2*10}" for an array formula.
// Shared formulas are spelled out for the cell. Only shown, never calculated or parsed back.
// Empty text when the tokens hold something this cannot spell (an add-in function, a link
// to another workbook, a data table, damaged tokens).
QString formulaText(const Workbook &workbook, const Formula &formula, int row, int column);

} // namespace veltor::xls

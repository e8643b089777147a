#pragma once

#include "workbook/value.h"

namespace veltor {

class Sheet;

// What a text typed into a cell of the workbook window stores: nothing for empty text, a
// number when the text is exactly how that number prints (12, 10.5, -3; not 012 or 1e3,
// which stay text as typed), TRUE or FALSE as logicals, an error's text ("#N/A") as that
// error, anything else as text.
Value typedValue(const QString &text);

// Writes a typed value through the sheet's normal write path. A text longer than the other
// spreadsheet programs accept is refused with a WorkbookError and the cell keeps its value.
void enterValue(Sheet &sheet, int row, int column, const Value &value);

} // namespace veltor

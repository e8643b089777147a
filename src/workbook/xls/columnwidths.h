#pragma once

#include <QHash>
#include <QString>

namespace veltor {
class Workbook;
}

namespace veltor::xls {

// The column widths a worksheet's file stores, in 1/256 of the width of the digit "0" of
// the workbook's standard font, as the format counts them.
struct ColumnWidths {
    int standard = 8 * 256;  // columns without a width of their own
    QHash<int, int> columns; // 1-based column to its width; 0 for a hidden column
    int width(int column) const { return columns.value(column, standard); }
};

// Read from the sheet's records kept for writing back; a sheet without a file (a new
// workbook, a new sheet) has the standard widths only.
ColumnWidths storedColumnWidths(const Workbook &workbook, const QString &sheetName);

} // namespace veltor::xls

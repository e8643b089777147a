#pragma once

#include "workbook/xls/sst.h"

#include <QHash>

namespace veltor {
class Sheet;
}

namespace veltor::xls {

// A worksheet's cell records laid out before the sheet is written: ROW blocks of up to 32
// rows, each followed by its DBCELL. Offsets inside are relative, so the table can be placed
// anywhere in the stream.
struct CellTable {
    QByteArray bytes;
    QList<qsizetype> dbCellOffsets; // where each DBCELL starts in `bytes`
    // Rows with a ROW record, 0-based, last one past the end (for INDEX).
    quint32 firstRow = 0, endRow = 0;
    // The used range of cells, 0-based, ends past the last (for DIMENSIONS).
    quint32 firstCellRow = 0, endCellRow = 0;
    quint16 firstCellColumn = 0, endCellColumn = 0;
};

// Builds the cell records of a sheet; the texts go into `strings`. `rowRecords` are the
// bodies of the ROW records the sheet was read with (row height, row format), by 0-based
// row; rows keep them even when they hold no cells. Throws WorkbookError for a value the
// format cannot carry safely.
CellTable buildCellTable(const Sheet &sheet, StringTable &strings,
                         const QHash<quint32, QByteArray> &rowRecords = {});

QByteArray dimensionsBody(const CellTable &table);
// INDEX points at each DBCELL and at DEFCOLWIDTH by stream position.
QByteArray indexBody(const CellTable &table, qsizetype tableStart, qsizetype defColWidthPos);

} // namespace veltor::xls

#pragma once

#include "workbook/xls/sst.h"

#include <QHash>
#include <map>
#include <memory>
#include <vector>

namespace veltor {
class Sheet;
struct Cell;
struct Formula;
}

namespace veltor::xls {

// A worksheet's cells in file order, checked and with their texts in the string table,
// ready to be written as ROW blocks of up to 32 rows, each followed by its DBCELL.
class CellTable {
public:
    // `rowRecords` are the bodies of the ROW records the sheet was read with (row height,
    // row format), by 0-based row; rows keep them even when they hold no cells. Throws
    // WorkbookError for a value the format cannot carry safely.
    CellTable(const Sheet &sheet, StringTable &strings, const QHash<quint32, QByteArray> *rowRecords = nullptr);

    QByteArray dimensionsBody() const;
    int blockCount() const { return int((m_rows.size() + RowsPerBlock - 1) / RowsPerBlock); }
    // Writes the ROW blocks and DBCELLs; remembers where each DBCELL went, for INDEX.
    void write(StreamWriter &out);
    // INDEX points at each DBCELL and at DEFCOLWIDTH by stream position; before write()
    // the DBCELL positions are zero.
    QByteArray indexBody(qsizetype defColWidthPos) const;

private:
    static constexpr int RowsPerBlock = 32;
    struct Placed {
        quint16 column;
        quint32 text; // string table index of a text cell
        const Cell *cell;
        const Formula *formula; // to write, or null to write the value
    };
    QByteArray rowBody(quint32 row, const std::vector<Placed> &cells) const;
    static bool isBlank(const Placed &p);

    std::map<quint32, std::vector<Placed>> m_rows;
    // Formulas written in place of a cell's own (a shared formula spelled out).
    std::vector<std::shared_ptr<const Formula>> m_ownFormulas;
    QHash<quint32, QByteArray> m_rowRecords;
    QList<qsizetype> m_dbCells;
    // The used range of cells, 0-based, ends past the last (for DIMENSIONS).
    quint32 m_firstCellRow = 0, m_endCellRow = 0;
    quint16 m_firstCellColumn = 0, m_endCellColumn = 0;
};

} // namespace veltor::xls

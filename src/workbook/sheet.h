#pragma once

#include "workbook/address.h"
#include "workbook/value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace veltor {

class Workbook;
class EditJournal;

// A formula as the file stores it; the engine keeps its tokens untouched and only the
// codec reads them. The cell's value is the formula's cached result.
struct Formula {
    // The parsed expression as the FORMULA record stores it from offset 20 on: its length
    // cce (2 bytes), the tokens rgce and their extra data rgcb.
    QByteArray tokens;
    quint16 options = 0; // grbit of the formula record
    // Whole records (4-byte header and body, CONTINUE included) that follow the FORMULA
    // record and belong to it (SHRFMLA, ARRAY, TABLE), kept verbatim; never the STRING
    // record: a text result is the cell's value.
    QByteArray extra;
    // In a cell of a shared formula, an array formula or a data table (tokens that only point
    // at the range's first cell): that cell's formula as it was read, so that its SHRFMLA
    // survives when the first cell is overwritten. Null in every other formula.
    std::shared_ptr<const Formula> first;
};

struct Cell {
    static constexpr quint16 DefaultFormat = 15; // the standard cell format of a BIFF8 file
    Value value;
    quint16 format = DefaultFormat; // index of the cell's extended format (font, borders, ...)
    std::shared_ptr<const Formula> formula;
    // The value is the file's own, unchanged since it was read: a save writes it back even
    // where it refuses a new value (a text over 32,767 characters, NaN).
    bool asRead = false;

    // A blank cell the file holds is used even in the standard format: it hides the
    // format of its row or column.
    bool isUnused() const
    {
        return value.type() == Value::Type::Empty && format == DefaultFormat && !formula && !asRead;
    }
};

// One worksheet: up to 65,536 rows and 256 columns, the limits of the file format.
// Cells are kept column by column so that walking down a column is a linear scan.
class Sheet {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    Sheet(Workbook *workbook, const QString &name);

    const QString &name() const { return m_name; }
    Workbook *workbook() const { return m_workbook; }

    // Reading outside the sheet gives an empty value; writing there throws.
    Value value(int row, int column) const;
    QString text(int row, int column) const { return value(row, column).toText(); }
    void setValue(int row, int column, const Value &value);
    // The same by address, for the named settings cells.
    Value value(CellAddress a) const { return value(a.row, a.column); }
    QString text(CellAddress a) const { return text(a.row, a.column); }
    void setValue(CellAddress a, const Value &v) { setValue(a.row, a.column, v); }

    Value range(const QString &address) const;
    void setRange(const QString &address, const Value &value);

    // One row rectangle read or written in one call.
    QList<Value> rowValues(int row, int firstColumn, int lastColumn) const;
    void setRowValues(int row, int firstColumn, const QList<Value> &values);

    // Empties the values of a rectangle; the cells keep their formatting.
    void clearContents(int firstRow, int firstColumn, int lastRow, int lastColumn);

    // Puts a whole cell back as it was (value, formula, format): undo and redo.
    void restoreCell(int row, int column, const Cell &cell);

    // For the codec: full cell access.
    const Cell *cell(int row, int column) const;
    Cell &cellForWrite(int row, int column);
    int lastRow() const;    // 0 when the sheet is empty
    int lastColumn() const; // 0 when the sheet is empty
    // Frees the room the columns grew into while a file was read cell by cell.
    void squeeze();
    // Visits every cell that holds a value, a formula or a format, by row then column.
    void forEachCell(const std::function<void(int row, int column, const Cell &)> &visit) const;

private:
    void checkWritable(int row, int column) const;
    void touched();
    EditJournal *recordingJournal() const;

    Workbook *m_workbook;
    QString m_name;
    std::vector<std::vector<Cell>> m_columns; // index column-1, then row-1
};

} // namespace veltor

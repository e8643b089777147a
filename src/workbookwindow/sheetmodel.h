#pragma once

#include <QAbstractTableModel>

namespace veltor {

class Sheet;
class Value;
class Workbook;

// One worksheet as a table of the format's full 65,536 rows and 256 columns. Nothing is
// copied or created for viewing: every cell is read from the sheet when it is painted.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SheetModel(Workbook &workbook, Sheet &sheet, QObject *parent = nullptr);

    Sheet &sheet() const { return m_sheet; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes a typed text through the engine; a refused value leaves the cell as it was and
    // is announced by `refused`.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // What a cell shows of its value: its first line, at most a hundred characters of it.
    static QString shownText(const Value &value);
    static Qt::Alignment alignment(const Value &value); // numbers right, logicals and errors centred

    // The cell's full text for editing: its value, or its formula.
    QString cellText(int row, int column) const;
    QString formulaText(int row, int column) const; // empty when the cell has no formula
    bool isFormula(int row, int column) const;
    // Tells the views that cells of the sheet changed outside the model.
    void cellsChanged(int firstRow, int firstColumn, int lastRow, int lastColumn);

signals:
    void refused(const QString &description);
    void written(int row, int column);

private:
    Workbook &m_workbook;
    Sheet &m_sheet;
};

} // namespace veltor

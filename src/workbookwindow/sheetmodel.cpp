/*
 * Presents a `Sheet` as a table model whose indices are zero-based while the sheet's rows and
 * columns start at 1. Every read goes through a const `Sheet`, and a cell that is not there reads
 * as absent. Edits pass through `typedValue` and `enterValue`. A `WorkbookError` becomes the
 * `refused` signal, and success emits `dataChanged` and then `written`. Formula cells are shown
 * through `xls::formulaText` and cannot be edited.
 */
#include "workbookwindow/sheetmodel.h"

#include "workbook/address.h"
#include "workbook/cellentry.h"
#include "workbook/error.h"
#include "workbook/sheet.h"
#include "workbook/xls/formulatext.h"

#include <QColor>

namespace veltor {

namespace {
// A cell shows its first line only, and at most this much of it: the template blocks run
// to thousands of characters and are read in the multi-line editor.
constexpr int ShownCharacters = 100;
} // namespace

SheetModel::SheetModel(Workbook &workbook, Sheet &sheet, QObject *parent)
    : QAbstractTableModel(parent), m_workbook(workbook), m_sheet(sheet)
{
}

QString SheetModel::shownText(const Value &value)
{
    const QString text = value.toText();
    // Only the first 101 characters are scanned: a line break beyond them would not change a text
    // that is cut at 100 anyway.
    const qsizetype scanned = std::min<qsizetype>(text.size(), ShownCharacters + 1);
    const QChar *chars = text.constData(); // read only: the cell's own text is not copied
    qsizetype lineEnd = -1;
    for (qsizetype i = 0; i < scanned && lineEnd < 0; ++i)
        if (chars[i] == QLatin1Char('\r') || chars[i] == QLatin1Char('\n'))
            lineEnd = i;
    // "ab\ncd" becomes "ab…", a 150-character line becomes its first 100 characters plus "…", and
    // exactly 100 characters come back unchanged.
    if (lineEnd >= 0 || text.size() > ShownCharacters)
        return text.left(std::min<qsizetype>(lineEnd >= 0 ? lineEnd : text.size(), ShownCharacters)) + QChar(0x2026);
    return text;
}

Qt::Alignment SheetModel::alignment(const Value &value)
{
    const Value::Type t = value.type();
    if (t == Value::Type::Number)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (t == Value::Type::Logical || t == Value::Type::Error)
        return Qt::AlignCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Sheet::MaxRows;
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Sheet::MaxColumns;
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    const Sheet &sheet = m_sheet; // reading never creates a cell
    const int row = index.row() + 1, column = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return shownText(sheet.value(row, column));
    case Qt::EditRole:
        return cellText(row, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(sheet.value(row, column)));
    case Qt::ToolTipRole:
        // Only formula cells get a tooltip, which shows the formula's text.
        return isFormula(row, column) ? formulaText(row, column) : QVariant();
    default:
        return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Section 0 is labelled from `columnLetters(1)` or "1".
    return orientation == Qt::Horizontal ? columnLetters(section + 1) : QString::number(section + 1);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Formulas are shown, not edited: we do not calculate, and a typed value would drop them.
    if (!isFormula(index.row() + 1, index.column() + 1))
        f |= Qt::ItemIsEditable;
    return f;
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const int row = index.row() + 1, column = index.column() + 1;
    // Formula cells are refused here too, even if a caller skips the editable flag.
    if (isFormula(row, column))
        return false;
    try {
        enterValue(m_sheet, row, column, typedValue(value.toString()));
    } catch (const WorkbookError &e) {
        // The error's description goes out through `refused`, and the view is not told of any
        // change.
        emit refused(e.description());
        return false;
    }
    emit dataChanged(index, index);
    // `written` carries the sheet's 1-based row and column.
    emit written(row, column);
    return true;
}

QString SheetModel::cellText(int row, int column) const
{
    const Sheet &sheet = m_sheet;
    return isFormula(row, column) ? formulaText(row, column) : sheet.value(row, column).toText();
}

bool SheetModel::isFormula(int row, int column) const
{
    const Sheet &sheet = m_sheet;
    const Cell *c = sheet.cell(row, column);
    return c && c->formula;
}

QString SheetModel::formulaText(int row, int column) const
{
    const Sheet &sheet = m_sheet;
    const Cell *c = sheet.cell(row, column);
    if (!c || !c->formula)
        return QString();
    const QString text = xls::formulaText(m_workbook, *c->formula, row, column);
    // An empty text from the formula printer is replaced by a fixed message, so a formula cell
    // never shows as empty.
    return text.isEmpty() ? QStringLiteral("(формула, която тук не може да бъде показана)") : text;
}

void SheetModel::cellsChanged(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    // The 1-based sheet range is turned into zero-based model indices.
    emit dataChanged(index(firstRow - 1, firstColumn - 1), index(lastRow - 1, lastColumn - 1));
}

} // namespace veltor

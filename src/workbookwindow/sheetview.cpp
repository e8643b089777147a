#include "workbookwindow/sheetview.h"

#include "workbook/sheet.h"
#include "workbookwindow/sheetmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace veltor {

namespace {

// Texts longer than this, or with a line break, are edited in the multi-line editor.
constexpr int LongText = 200;

// In-place editing: the line editor keeps every character typed or pasted (its own limit
// would cut a long paste silently; the engine refuses what a cell cannot hold).
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }

    // Cells are drawn the way spreadsheets draw them: one line, cut at the cell's edge. Only
    // the characters that can fit are handed to the painter, and through its plain text path:
    // laying out and eliding whole texts made paging the catalogue slow.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Most cells of a page are empty: the view's own background is all they need.
        if (!(option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
            && index.data(Qt::DisplayRole).toString().isEmpty())
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (text.isEmpty())
            return;
        const QRect r = opt.rect.adjusted(3, 0, -3, 0);
        const QFontMetrics &fm = opt.fontMetrics;
        const int fits = r.width() / std::max(1, fm.horizontalAdvance(QLatin1Char('.'))) + 1;
        const QString shown = text.left(fits);
        int x = r.x();
        if (opt.displayAlignment & (Qt::AlignRight | Qt::AlignHCenter)) {
            const int width = fm.horizontalAdvance(shown);
            x = (opt.displayAlignment & Qt::AlignRight) ? r.right() - width : r.x() + (r.width() - width) / 2;
            x = std::max(x, r.x());
        }
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        painter->setClipRect(r);
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QPoint(x, r.y() + (r.height() - fm.height()) / 2 + fm.ascent()), shown);
        painter->restore();
    }
};

// A cell of tab-separated text, quoted the way spreadsheets quote it on the clipboard.
QString tsvField(const QString &text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.startsWith(QLatin1Char('"')))
        return text;
    QString t = text;
    return QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

SheetView::SheetView(SheetModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    setObjectName(model->sheet().name());
    setModel(model);
    setItemDelegate(new CellDelegate(this));
    setWordWrap(false);
    // Cell texts need no shaping beyond what the font's glyphs give; skipping it makes
    // painting a page of cells several times faster.
    QFont cellFont = font();
    cellFont.setStyleStrategy(QFont::PreferNoShaping);
    setFont(cellFont);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setCurrentIndex(model->index(0, 0));
}

bool SheetView::needsLongEditor(const QString &text)
{
    return text.size() > LongText || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

void SheetView::applyStoredWidths(const QHash<int, int> &widths, int standard)
{
    const double digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const auto pixels = [digit](int units) { return int(units / 256.0 * digit + 0.5) + 5; };
    horizontalHeader()->setDefaultSectionSize(pixels(standard));
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        if (it.value() == 0)
            setColumnHidden(it.key() - 1, true);
        else
            setColumnWidth(it.key() - 1, pixels(it.value()));
    }
}

QModelIndex SheetView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const Sheet &sheet = m_model->sheet();
    if (action == MoveEnd && (modifiers & Qt::ControlModifier))
        return m_model->index(std::max(sheet.lastRow(), 1) - 1, std::max(sheet.lastColumn(), 1) - 1);
    if (action == MoveEnd) // End alone: the last used column of the sheet, in this row
        return m_model->index(currentIndex().row(), std::max(sheet.lastColumn(), 1) - 1);
    return QTableView::moveCursor(action, modifiers);
}

void SheetView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && state() != EditingState) {
        clearSelectedCells();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool SheetView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Typing starts a new value in place; opening an existing long text goes to the
    // multi-line editor, where it can be read and changed whole.
    const bool opening = trigger == DoubleClicked || trigger == EditKeyPressed;
    if (opening && index.isValid() && (m_model->flags(index) & Qt::ItemIsEditable)
        && needsLongEditor(m_model->cellText(index.row() + 1, index.column() + 1))) {
        emit longTextRequested(index);
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

QRect SheetView::selectedRectangle() const
{
    // By ranges, never by cells: a whole sheet selected is 16 million cells.
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        const QModelIndex c = currentIndex();
        return c.isValid() ? QRect(c.column() + 1, c.row() + 1, 1, 1) : QRect();
    }
    QRect r;
    for (const QItemSelectionRange &range : selection)
        r |= QRect(QPoint(range.left() + 1, range.top() + 1), QPoint(range.right() + 1, range.bottom() + 1));
    return r;
}

QString SheetView::selectionAsTsv() const
{
    QRect r = selectedRectangle();
    if (r.isNull())
        return QString();
    // A whole column or row selected: only as far as the sheet is used.
    const Sheet &sheet = m_model->sheet();
    r.setBottom(std::max(r.top(), std::min(r.bottom(), sheet.lastRow())));
    r.setRight(std::max(r.left(), std::min(r.right(), sheet.lastColumn())));
    QString out;
    for (int row = r.top(); row <= r.bottom(); ++row) {
        QStringList fields;
        for (int column = r.left(); column <= r.right(); ++column)
            fields << tsvField(sheet.value(row, column).toText());
        out += fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

void SheetView::copySelection() const
{
    QApplication::clipboard()->setText(selectionAsTsv());
}

void SheetView::clearSelectedCells()
{
    const Sheet &sheet = m_model->sheet();
    const int lastRow = sheet.lastRow(), lastColumn = sheet.lastColumn();
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top() + 1; row <= std::min(range.bottom() + 1, lastRow); ++row)
            for (int column = range.left() + 1; column <= std::min(range.right() + 1, lastColumn); ++column)
                if (sheet.value(row, column).type() != Value::Type::Empty)
                    m_model->setData(m_model->index(row - 1, column - 1), QString(), Qt::EditRole);
    }
}

} // namespace veltor

#include "workbookwindow/sheetview.h"

#include "workbook/sheet.h"
#include "workbookwindow/sheetheader.h"
#include "workbookwindow/sheetmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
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
    auto *columns = new SheetHeader(Qt::Horizontal, this), *rows = new SheetHeader(Qt::Vertical, this);
    // Sizes and modes before the model: set afterwards, each of the 65,536 rows would be
    // resized and announced one by one.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalHeader(columns);
    setVerticalHeader(rows);
    setModel(model);
    setItemDelegate(new CellDelegate(this));
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Every pixel of the grid is painted by the grid itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    rows->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    columns->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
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

void SheetView::paintEvent(QPaintEvent *event)
{
    // One pass over the exposed cells, straight from the sheet: background, selection, texts
    // in one glyph run, grid lines in one call, the cursor's frame. No delegate, style or
    // model call per cell: a page of the catalogue is hundreds of cells.
    const QRect area = event->rect();
    QPainter painter(viewport());
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    painter.fillRect(area, palette().brush(group, QPalette::Base));
    const QHeaderView *rows = verticalHeader(), *columns = horizontalHeader();
    const int firstRow = rows->logicalIndexAt(area.top()), firstColumn = columns->logicalIndexAt(area.left());
    if (firstRow < 0 || firstColumn < 0)
        return;
    int lastRow = rows->logicalIndexAt(area.bottom()), lastColumn = columns->logicalIndexAt(area.right());
    if (lastRow < 0)
        lastRow = rows->count() - 1;
    if (lastColumn < 0)
        lastColumn = columns->count() - 1;

    struct Span {
        int index, position, size;
    };
    const auto spans = [](const QHeaderView *header, int first, int last) {
        QList<Span> out;
        for (int i = first; i <= last; ++i)
            if (!header->isSectionHidden(i) && header->sectionSize(i) > 0)
                out.append({i, header->sectionViewportPosition(i), header->sectionSize(i)});
        return out;
    };
    const QList<Span> shownRows = spans(rows, firstRow, lastRow), shownColumns = spans(columns, firstColumn, lastColumn);
    if (shownRows.isEmpty() || shownColumns.isEmpty())
        return;

    QList<QRect> selected; // as x: column, y: row
    for (const QItemSelectionRange &r : selectionModel()->selection())
        selected.append(QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom())));
    const auto isSelected = [&selected](int row, int column) {
        for (const QRect &r : std::as_const(selected))
            if (r.contains(column, row))
                return true;
        return false;
    };
    const QBrush highlight = palette().brush(group, QPalette::Highlight);
    const QColor text = palette().color(group, QPalette::Text);
    const QColor highlightedText = palette().color(group, QPalette::HighlightedText);
    if (!m_text || m_text->font() != font())
        m_text.emplace(font());

    const Sheet &sheet = m_model->sheet();
    for (const Span &row : shownRows) {
        for (const Span &column : shownColumns) {
            const QRect cell(column.position, row.position, column.size, row.size);
            const bool inSelection = !selected.isEmpty() && isSelected(row.index, column.index);
            if (inSelection)
                painter.fillRect(cell, highlight);
            const Cell *c = sheet.cell(row.index + 1, column.index + 1);
            if (!c || c->value.type() == Value::Type::Empty)
                continue;
            m_text->add(SheetModel::shownText(c->value), cell.adjusted(3, 0, -4, 0), SheetModel::alignment(c->value),
                        inSelection ? highlightedText : text);
        }
    }
    m_text->draw(painter);

    if (showGrid()) {
        // Lines one pixel wide, as filled rectangles: the painter's fastest path.
        if (!m_gridColour.isValid()) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            m_gridColour = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
        }
        const QColor grid = m_gridColour;
        const int top = shownRows.first().position, bottom = shownRows.last().position + shownRows.last().size;
        const int left = shownColumns.first().position, right = shownColumns.last().position + shownColumns.last().size;
        for (const Span &column : shownColumns)
            painter.fillRect(QRect(column.position + column.size - 1, top, 1, bottom - top), grid);
        for (const Span &row : shownRows)
            painter.fillRect(QRect(left, row.position + row.size - 1, right - left, 1), grid);
    }

    // The cursor: a frame inside the current cell, as spreadsheets mark it.
    const QModelIndex current = currentIndex();
    if (current.isValid() && !isColumnHidden(current.column())) {
        const QRect r = visualRect(current).adjusted(0, 0, -1, -1);
        if (r.intersects(area) && r.width() > 0 && r.height() > 0) {
            const QColor frame = palette().color(group, QPalette::Text);
            const int t = std::min({2, r.width(), r.height()});
            painter.fillRect(QRect(r.left(), r.top(), r.width(), t), frame);
            painter.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), frame);
            painter.fillRect(QRect(r.left(), r.top(), t, r.height()), frame);
            painter.fillRect(QRect(r.right() - t + 1, r.top(), t, r.height()), frame);
        }
    }
}

void SheetView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        m_gridColour = QColor();
    QTableView::changeEvent(event);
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

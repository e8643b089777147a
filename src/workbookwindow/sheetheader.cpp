#include "workbookwindow/sheetheader.h"

#include "workbook/address.h"

#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>

namespace veltor {

SheetHeader::SheetHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{
    setHighlightSections(true);
}

QString SheetHeader::label(int section) const
{
    return orientation() == Qt::Horizontal ? columnLetters(section + 1) : QString::number(section + 1);
}

GridText &SheetHeader::text() const
{
    if (!m_text || m_text->font() != font())
        m_text.emplace(font());
    return *m_text;
}

QSize SheetHeader::sizeHint() const
{
    // The header view sizes itself from the style's size of a hundred sections at each end,
    // each label shaped on its own: milliseconds for a sheet's 65,536 rows, and again on
    // every change of the model. The labels differ only in their width, so the style is
    // asked about the widest of the same sections alone.
    const int sections = count();
    QList<int> looked;
    int i = 0;
    for (; i < sections && looked.size() < 100; ++i)
        if (!isSectionHidden(i))
            looked.append(i);
    const qsizetype fromStart = looked.size();
    for (int j = sections - 1; j >= std::max(i, sections - 100) && looked.size() - fromStart < 100; --j)
        if (!isSectionHidden(j))
            looked.append(j);
    if (looked.isEmpty())
        return QSize(0, 0);
    int widest = looked.first();
    qreal widestWidth = -1;
    for (const int section : std::as_const(looked)) {
        const qreal w = text().width(label(section));
        if (w < 0) // a label the glyph table cannot measure: the style measures them all
            return QHeaderView::sizeHint();
        if (w > widestWidth) {
            widestWidth = w;
            widest = section;
        }
    }
    return sectionSizeFromContents(widest).expandedTo(sectionSizeFromContents(looked.first()));
}

void SheetHeader::paintEvent(QPaintEvent *event)
{
    const bool horizontal = orientation() == Qt::Horizontal;
    const QRect area = event->rect();
    QPainter painter(viewport());
    painter.fillRect(area, palette().button());
    const int first = logicalIndexAt(horizontal ? area.left() : area.top());
    if (first < 0)
        return;
    int last = logicalIndexAt(horizontal ? area.right() : area.bottom());
    if (last < 0)
        last = count() - 1;
    GridText &labels = text();

    // Sections that hold a selected cell, as index ranges.
    QList<std::pair<int, int>> shaded;
    if (const QItemSelectionModel *selection = selectionModel()) {
        for (const QItemSelectionRange &r : selection->selection())
            shaded.append(horizontal ? std::pair(r.left(), r.right()) : std::pair(r.top(), r.bottom()));
        const QModelIndex current = selection->currentIndex();
        if (current.isValid()) {
            const int c = horizontal ? current.column() : current.row();
            shaded.append({c, c});
        }
    }
    QColor shade = palette().color(QPalette::Highlight);
    shade.setAlpha(70);
    const QColor labelColour = palette().color(QPalette::ButtonText);
    QList<QLine> lines;
    for (int section = first; section <= last; ++section) {
        const int size = sectionSize(section);
        if (size <= 0 || isSectionHidden(section))
            continue;
        const int position = sectionViewportPosition(section);
        const QRect rect = horizontal ? QRect(position, 0, size, height()) : QRect(0, position, width(), size);
        for (const auto &[from, to] : std::as_const(shaded))
            if (section >= from && section <= to) {
                painter.fillRect(rect, shade);
                break;
            }
        labels.add(label(section), rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, labelColour);
        lines.append(horizontal ? QLine(rect.right(), 0, rect.right(), height() - 1)
                                : QLine(0, rect.bottom(), width() - 1, rect.bottom()));
    }
    lines.append(horizontal ? QLine(area.left(), height() - 1, area.right(), height() - 1)
                            : QLine(width() - 1, area.top(), width() - 1, area.bottom()));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLines(lines);
    labels.draw(painter);
}

} // namespace veltor

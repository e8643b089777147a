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
    if (!m_text || m_text->font() != font())
        m_text.emplace(font());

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
        m_text->add(label(section), rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, labelColour);
        lines.append(horizontal ? QLine(rect.right(), 0, rect.right(), height() - 1)
                                : QLine(0, rect.bottom(), width() - 1, rect.bottom()));
    }
    lines.append(horizontal ? QLine(area.left(), height() - 1, area.right(), height() - 1)
                            : QLine(width() - 1, area.top(), width() - 1, area.bottom()));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLines(lines);
    m_text->draw(painter);
}

} // namespace veltor

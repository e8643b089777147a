/*
 * Paints scroll bars, and line-edit panels and frames, with plain fills over a proxied copy of the
 * application style; every other element, and all geometry through proxy()->subControlRect, stays
 * the base style's.
 */
#include "workbookwindow/flatstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>

namespace veltor {

// Wraps a new instance of the current application style, created by its name, so the proxy has a
// base style of its own.
FlatStyle::FlatStyle(QObject *parent) : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(parent);
}

void FlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const QRect r = option->rect;
    if (element == PE_PanelLineEdit) {
        painter->fillRect(r, option->palette.brush(QPalette::Base));
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (frame && frame->lineWidth > 0)
            proxy()->drawPrimitive(PE_FrameLineEdit, option, painter, widget);
        return;
    }
    if (element == PE_FrameLineEdit) {
        // Focus shows only as the frame's colour.
        const QColor line = option->palette.color((option->state & State_HasFocus) ? QPalette::Highlight : QPalette::Mid);
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), line);
        // bottom() and right() are the last pixel row and column inside the rect.
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
        painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), line);
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FlatStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                         const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // Non-scroll-bar controls, and options that are not sliders, are drawn by the base style.
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QPalette &palette = bar->palette;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const bool enabled = bar->state & State_Enabled;
    painter->fillRect(bar->rect, palette.color(QPalette::Window));
    const auto pressed = [bar](SubControl part) {
        // Only a sub-control both active and sunken counts as held down; hovering alone does not
        // shade an arrow.
        return (bar->activeSubControls & part) && (bar->state & State_Sunken);
    };
    for (const SubControl part : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
        const QRect r = proxy()->subControlRect(CC_ScrollBar, bar, part, widget);
        if (r.isEmpty())
            continue;
        if (pressed(part))
            painter->fillRect(r, palette.color(QPalette::Midlight));
        QStyleOption arrow;
        // Insets the arrow 2 pixels on each side of its button.
        arrow.rect = r.adjusted(2, 2, -2, -2);
        arrow.palette = palette;
        // Only the enabled flag is passed on, so the arrow looks the same whether or not it is
        // hovered or pressed.
        arrow.state = bar->state & State_Enabled;
        const PrimitiveElement element = part == SC_ScrollBarSubLine
                                             ? (horizontal ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp)
                                             : (horizontal ? PE_IndicatorArrowRight : PE_IndicatorArrowDown);
        proxy()->drawPrimitive(element, &arrow, painter, widget);
    }
    const QRect handle = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    // A disabled bar draws no handle, only the background and arrows.
    if (enabled && !handle.isEmpty()) {
        // Hovering or dragging the handle darkens it.
        const bool active = pressed(SC_ScrollBarSlider) || (bar->activeSubControls & SC_ScrollBarSlider);
        // Thins the handle by 3 pixels on each long side: a 17-pixel-wide vertical handle is drawn
        // 11 pixels wide.
        const QRect inner = horizontal ? handle.adjusted(0, 3, 0, -3) : handle.adjusted(3, 0, -3, 0);
        painter->fillRect(inner, palette.color(active ? QPalette::Dark : QPalette::Mid));
    }
}

} // namespace veltor

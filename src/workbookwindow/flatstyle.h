#pragma once

#include <QProxyStyle>

namespace veltor {

// Scroll bars and edit lines of the workbook window drawn flat, in plain colours: they
// change with every page the grid moves, and themed ones with their gradients and smoothed
// rounded corners cost about as much to paint as the page of cells itself. Sizes, hit
// areas and everything else are the application style's.
class FlatStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit FlatStyle(QObject *parent);
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace veltor

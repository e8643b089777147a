#pragma once

#include <QProxyStyle>

namespace veltor {

// Scroll bars of the grids drawn flat: a groove, a handle and two arrows in plain colours.
// The scroll bar moves with every page, and a themed one with its gradients and rounded
// corners costs about as much to paint as the page of cells itself. Sizes, hit areas and
// everything else are the application style's.
class FlatScrollStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit FlatScrollStyle(QObject *parent);
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace veltor

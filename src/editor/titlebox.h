#pragma once

#include "editor/controls.h"

#include <QFont>

namespace veltor {

// The title box. It shows the title in the font stored for the page; a title wider than
// the box is shown in that font made smaller until it fits, so that no part of it is hidden
// (the page keeps the stored size). The box keeps the height of the stored font. A title too
// long even for the smallest size starts at its beginning, scrolls as the cursor moves, and
// its tool tip gives it whole.
class TitleBox : public TextBox {
    Q_OBJECT
public:
    explicit TitleBox(QWidget *parent = nullptr);

    // The font the title is stored in: the last one given with setFont.
    const QFont &storedFont() const { return m_stored; }
    QSize sizeHint() const override;

    // Below this the title is not made smaller (points).
    static constexpr double SmallestSize = 7.0;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void fit();
    int textRoom() const;

    QFont m_stored;
    QLineEdit m_measure; // never shown: the height of a box in the stored font
    bool m_fitting = false;
};

} // namespace veltor

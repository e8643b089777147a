// The proportional layout of the editor window, computed in twips from the window's size.
#include "appearance/pictureframe.h"
#include "editor/edithistory.h"
#include "editor/editorwindow.h"
#include "editor/twips.h"

#include "editor/failure.h"

#include <QGroupBox>
#include <algorithm>

namespace veltor {

using namespace twips;

namespace {
constexpr double Margin = 90;         // 6 px kept free at the window's bottom
constexpr double RowGap = 90;         // 6 px between the button stacks and the bottom rows
constexpr double MinTextHeight = 750; // 50 px: three lines of the big text box
constexpr double DesignTitleHeight = 420; // 28 px
} // namespace

// The header row, the title box, the slot row and the tops of the picture and the lists,
// from the top down. The title box is as high as its font needs, but never more than a
// tenth of the window.
void EditorWindow::placeTopRows(double H)
{
    constexpr double Spacing = 60; // 4 px
    const double title = std::clamp(fromPixels(TextZaglavie->sizeHint().height()), DesignTitleHeight,
                                    std::max(DesignTitleHeight, 0.1 * H));
    setHeight(TextZaglavie, title);
    const double slotRow = bottom(TextZaglavie) + Spacing;
    for (QWidget *w : {static_cast<QWidget *>(Op1), static_cast<QWidget *>(Op2), static_cast<QWidget *>(Op3),
                       static_cast<QWidget *>(Op4), static_cast<QWidget *>(CommandButton10),
                       static_cast<QWidget *>(CommandButton11), static_cast<QWidget *>(CommandButton12),
                       static_cast<QWidget *>(CommandButton13)})
        setTop(w, slotRow);
    const double pictureTop = bottom(Op1) + Spacing;
    for (QWidget *w : {static_cast<QWidget *>(Img), static_cast<QWidget *>(ListObekt), static_cast<QWidget *>(ListTip)})
        setTop(w, pictureTop);
}

// What must fit between the picture's bottom and the window's: the button stacks with the
// bottom row under them, or the smallest big text box with the link frame.
double EditorWindow::roomUnderPicture() const
{
    const double stack = twips::height(TextObekt) + twips::height(DobaviObekt) + twips::height(IztriiObekt)
        + twips::height(CommandButton2) + RowGap
        + std::max(twips::height(CommandButton17) + RowGap + twips::height(CommandProverka),
                   twips::height(CommandButton3) + RowGap + twips::height(Publikuvane));
    return std::max(stack, MinTextHeight + twips::height(Frame3)) + Margin;
}

// The window lays itself out again whenever its size changes (a resize, maximising).
void EditorWindow::relayout()
{
    skipOnFailure([this] { podredi(); });
    placeDesignRows();
    skipOnFailure([this] { placeText2(Check1->isChecked()); });
    if (!Img->naturalSize().isEmpty())
        skipOnFailure([this] { smali(); });
}

void EditorWindow::podredi()
{
    constexpr double Gap = 20;      // between neighbouring buttons of one row
    constexpr double SlotGap = 750; // between a slot's button and the next slot's option

    // 1
    const double H = fromPixels(height());
    const double W = fromPixels(width());
    const double w = 0.18 * W;
    setWidth(ListObekt, w);
    setWidth(CommandButton3, w);
    // 2: the picture is as high as the window allows once the title and the rows under the
    // picture have their room, so that nothing falls off a short screen.
    placeTopRows(H);
    const double under = m_variant.isAdvertising() ? 0.03 * H : 0;
    setHeight(Img, std::min(0.57 * H, H - top(Img) - roomUnderPicture() - under));
    setWidth(Img, twips::height(Img) * 4 / 3);
    // 3
    m_middleWidth = 0.6 * W;
    const double m = 0.01 * W;
    // 4
    for (QWidget *c : {static_cast<QWidget *>(TextObekt), static_cast<QWidget *>(DobaviObekt),
                       static_cast<QWidget *>(IztriiObekt), static_cast<QWidget *>(CommandButton2),
                       static_cast<QWidget *>(ListObekt), static_cast<QWidget *>(ImgZnaiko),
                       static_cast<QWidget *>(CommandButton17)})
        setLeft(c, m);
    // 5
    setLeft(Command1, right(CommandButton17) + Gap);
    setLeft(CommandButton18, right(Command1) + Gap);
    // 6
    for (QWidget *c : {static_cast<QWidget *>(TextObekt), static_cast<QWidget *>(DobaviObekt),
                       static_cast<QWidget *>(IztriiObekt), static_cast<QWidget *>(CommandButton2)})
        setWidth(c, w);
    // 7
    m_middleLeft = m + w + 0.01 * W;
    setLeft(Img, m_middleLeft);
    setLeft(Text, m_middleLeft);
    setLeft(Op1, m_middleLeft);
    // 8: in a window too narrow for the fixed gaps the slot row closes up, so that it ends
    // before the right band instead of running into the type list's caption.
    double slotWidths = 0;
    for (QWidget *w : {static_cast<QWidget *>(Op1), static_cast<QWidget *>(Op2), static_cast<QWidget *>(Op3),
                       static_cast<QWidget *>(Op4), static_cast<QWidget *>(CommandButton10),
                       static_cast<QWidget *>(CommandButton11), static_cast<QWidget *>(CommandButton12),
                       static_cast<QWidget *>(CommandButton13)})
        slotWidths += twips::width(w);
    const double slotRoom = m_middleWidth + 0.01 * W - Gap; // up to the right band
    const double slotGap = std::clamp((slotRoom - slotWidths) / 3, 0.0, SlotGap);
    setLeft(CommandButton10, right(Op1));
    setLeft(Op2, right(CommandButton10) + slotGap);
    setLeft(CommandButton11, right(Op2));
    setLeft(Op3, right(CommandButton11) + slotGap);
    setLeft(CommandButton12, right(Op3));
    setLeft(Op4, right(CommandButton12) + slotGap);
    setLeft(CommandButton13, right(Op4));
    // 9
    setWidth(Text, m_middleWidth);
    // 10
    const double x2 = m_middleLeft + m_middleWidth + 0.01 * W;
    for (QWidget *c : {static_cast<QWidget *>(Label9), static_cast<QWidget *>(ListTip),
                       static_cast<QWidget *>(TextTip), static_cast<QWidget *>(DobaviTip),
                       static_cast<QWidget *>(IZTRIITIP), static_cast<QWidget *>(CommandButton3),
                       static_cast<QWidget *>(Publikuvane), static_cast<QWidget *>(CommandButton4)}) {
        setLeft(c, x2);
        setWidth(c, w);
    }
    // 11
    setLeft(CommandButton14, W / 2 - twips::width(CommandButton14) / 2);
    setLeft(OpZaglavna, left(CommandButton14) - twips::width(OpZaglavna) - Gap);
    setLeft(CheckBox1, right(CommandButton14) + Gap);
    // 12
    setWidth(TextZaglavie, 0.6 * W);
    setLeft(TextZaglavie, m_middleLeft);
    // 13: the advertising editor keeps a gap under the picture
    setTop(TextObekt, bottom(Img) + under);
    setTop(TextTip, top(TextObekt));
    setTop(DobaviObekt, bottom(TextObekt));
    setTop(DobaviTip, top(DobaviObekt));
    setTop(IztriiObekt, bottom(DobaviObekt));
    setTop(IZTRIITIP, top(IztriiObekt));
    setTop(CommandButton2, bottom(IztriiObekt));
    setTop(CommandButton4, top(CommandButton2));
    // 14
    setTop(Text, m_variant.isAdvertising() ? top(TextObekt) : bottom(Img));
    // The big text box takes the height left above the link frame at the window's bottom.
    setHeight(Text, std::max(MinTextHeight, H - Margin - twips::height(Frame3) - top(Text)));
    setTop(Frame3, bottom(Text));
    setLeft(Frame3, W / 2 - twips::width(Frame3) / 2);
    // 15
    setHeight(ListObekt, twips::height(Img));
    setHeight(ListTip, twips::height(Img));
    // 16
    setLeft(Frame2, W / 2 - twips::width(Frame2) / 2);
    setLeft(Frame1, W / 2 - twips::width(Frame1) / 2);
    // 17
    setLeft(Img, W / 2 - twips::width(Img) / 2);
    m_frameHeight = twips::height(Img);
    m_frameWidth = twips::width(Img);
    // 18
    setLeft(Label8, left(ListObekt));
    setTop(Label8, top(ListObekt) - twips::height(Label8));
    setTop(Label9, top(ListTip) - twips::height(Label9));
    // 19
    setWidth(ImgZnaiko, twips::width(ListObekt));
    // 20
    setLeft(Command4, left(CommandButton3) + twips::width(CommandButton3) / 2 - twips::width(Command4) / 2);
}

// Controls whose design place depends on what podredi moved: the bottom rows follow the
// button stacks under the picture, the placement check box follows the header row.
void EditorWindow::placeDesignRows()
{
    const double row = bottom(CommandButton2) + RowGap;
    setTop(CommandButton17, row);
    setTop(Command1, row);
    setTop(CommandButton18, row);
    setTop(CommandButton3, bottom(CommandButton4) + RowGap);
    setTop(Publikuvane, bottom(CommandButton3) + RowGap);
    setTop(CommandProverka, bottom(CommandButton17) + RowGap);
    setLeft(CommandProverka, left(DobaviObekt));
    setWidth(CommandProverka, twips::width(DobaviObekt));
    // Undo and redo close the row of small buttons, after the place of the return button.
    setTop(m_history->undoButton(), row);
    setTop(m_history->redoButton(), row);
    setLeft(m_history->undoButton(), right(CommandButton18) + 20);
    setLeft(m_history->redoButton(), right(m_history->undoButton()) + 20);
    setLeft(Check1, right(CheckBox1) + 20);
}

} // namespace veltor

// The two looks of the editor window: the editing look, and the preview look that shows the
// page's background colour without the editing controls. No flag says which look is on.
#include "editor/cellvalues.h"
#include "editor/editorwindow.h"
#include "platform/commondialog.h"
#include "workbook/sheet.h"

#include <QGroupBox>

namespace veltor {

namespace {
void paintBack(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
} // namespace

void EditorWindow::Prevu()
{
    Command4->hide();
    // The colour is read again for every control, so a failing read leaves the rest as it was.
    auto colour = [this](QWidget *w) {
        paintBack(w, colourFromNumber(cellWholeNumber(m_settings->range(QStringLiteral("A23")))));
    };
    for (QWidget *w : std::initializer_list<QWidget *>{this, ListTip, ListObekt, Text, TextZaglavie, Text2})
        colour(w);
    for (QWidget *w : std::initializer_list<QWidget *>{
             Frame3, TextObekt, TextTip, DobaviObekt, DobaviTip, IztriiObekt, IZTRIITIP, CommandButton2,
             CommandButton3, CommandButton4, CommandButton10, CommandButton11, CommandButton12, CommandButton13,
             CommandButton14, CommandButton16, Op1, Op2, Op3, Op4, OpZaglavna, Label8, Label9, Label11, Label12,
             TextBox2, TextBox3, PutSarvar, ImeFile, CommandProverka})
        w->hide();
    // Clearing a set box hides the picture text box through its own click handler.
    CheckBox1->setValue(false);
    CheckBox1->hide();
}

void EditorWindow::UnPrevu()
{
    Command4->show();
    const QColor back = colourFromNumber(cellWholeNumber(m_settings->range(QStringLiteral("A23"))));
    paintBack(this, back);
    paintBack(ListTip, back);
    paintBack(ListObekt, back);
    paintBack(Text2, back);
    for (QWidget *w : std::initializer_list<QWidget *>{OpZaglavna, CheckBox1, Op1, Op2, Op3, Op4, Frame3, TextBox2,
                                                       TextBox3})
        paintBack(w, back);
    Frame3->setVisible(m_variant.hasObjectLinks);
    for (QWidget *w : std::initializer_list<QWidget *>{
             TextObekt, TextTip, DobaviObekt, DobaviTip, IztriiObekt, IZTRIITIP, CommandButton2, CommandButton3,
             CommandButton4, CommandButton10, CommandButton11, CommandButton12, CommandButton13, CommandButton14,
             CommandButton17, Op1, Op2, Op3, Op4, OpZaglavna, Label8, Label9, Label11, Label12, TextBox2, TextBox3,
             PutSarvar, ImeFile, CommandProverka})
        w->show();
    CheckBox1->setValue(false);
    CheckBox1->show();
    CommandButton18->hide();
}

} // namespace veltor

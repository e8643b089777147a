// The picture text box Text2: opening it and placing it over the picture or under the title.
#include "editor/editorwindow.h"
#include "editor/twips.h"
#include "appearance/pictureframe.h"
#include "editor/failure.h"
#include "workbook/sheet.h"

namespace veltor {

using namespace twips;

void EditorWindow::Text2_Change(bool typed)
{
    Text2->cleanQuotes();
    // The box shows the selected object's picture text, so what the user types there is
    // stored whatever the big text box edits; a text set by the program is written back
    // only while the object's texts are the target. Empty coordinates (no object) write nothing.
    if (!typed && m_textTarget != TextTarget::Object)
        return;
    if (!has(RI) || !has(KI))
        return;
    skipOnFailure([this] {
        m_catalogue->setValue(at(RI), at(KI) - 1, Value(Text2->text()));
    });
}

void EditorWindow::CheckBox1_Click()
{
    if (CheckBox1->isChecked()) {
        Text2->show();
        Text2->setFocus();
        Check1->show();
    } else {
        Text2->hide();
        Check1->hide();
    }
}

void EditorWindow::placeText2(bool underTitle)
{
    if (underTitle) {
        setWidth(Text2, m_middleWidth);
        // The height is taken from where the box was before it moves.
        setHeight(Text2, bottom(Img) - top(Text2));
        setTop(Text2, bottom(TextZaglavie));
        setLeft(Text2, m_middleLeft);
    } else {
        setTop(Text2, top(Img) + 0.05 * twips::height(Img));
        setLeft(Text2, left(Img) + 0.52 * twips::width(Img));
        setWidth(Text2, 0.45 * m_middleWidth);
        setHeight(Text2, twips::height(Img) - 0.1 * twips::height(Img));
    }
}

void EditorWindow::Check1_Click()
{
    placeText2(Check1->isChecked());
    m_settings->setRange(QStringLiteral("A24"), Value(Check1->isChecked() ? 1 : 0));
}

} // namespace veltor

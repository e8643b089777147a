// The object's link fields, the save button, and the two frames of site settings: the link
// to another site (closed here) and the server path of the picture folder.
#include "editor/editorwindow.h"
#include "platform/dialogs.h"
#include "workbook/catalogue.h"
#include "workbook/error.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

#include <QGroupBox>

namespace veltor {

void EditorWindow::PutSarvar_Change()
{
    writeLinkField(catalogue::LinkServerPath, PutSarvar->text());
}

void EditorWindow::ImeFile_Change()
{
    writeLinkField(catalogue::LinkFileName, ImeFile->text());
}

// Stored as typed. Without a current object (a type without objects) there is no row to
// write to, and while a type is being added the labels still name the object selected
// before, which the user no longer sees: the edit stays in the box only, as the object
// name box ignores its own then.
void EditorWindow::writeLinkField(int field, const QString &text)
{
    if (RO->text().isEmpty() || KO->text().isEmpty() || m_newType == 1)
        return;
    m_catalogue->setValue(label(RO), label(KO) + field, Value(text));
}

void EditorWindow::Command1_Click()
{
    try {
        m_workbook->save();
    } catch (const WorkbookError &e) {
        m_dialogs.message(e.description()
                              + QStringLiteral("\n\nРаботната книга не е записана на диска. Нищо не е изгубено: "
                                               "всичко въведено остава в отворения редактор. Отстранете причината "
                                               "и натиснете бутона за запис отново; редакторът записва и при "
                                               "затварянето си."),
                          QStringLiteral("ЗАПИСЪТ НЕ УСПЯ"), MessageButtons::Ok, MessageIcon::Critical);
    }
}

void EditorWindow::Command2_Click()
{
    Frame1->hide();
}

void EditorWindow::CommandButton4_Click()
{
    Frame2->show();
    Frame2->raise();
    TextPUT->assign(m_settings->text(settings::ServerPath));
    TextPUT->setFocus();
}

void EditorWindow::CommandButton5_Click()
{
    Frame2->hide();
    m_settings->setValue(settings::ServerPath, Value(TextPUT->text()));
}

void EditorWindow::CommandButton6_Click()
{
    Frame2->hide();
}

} // namespace veltor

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
// write to, and while a type is being added the coordinates still name the object selected
// before, which the user no longer sees: the edit stays in the box only, as the object
// name box ignores its own then.
void EditorWindow::writeLinkField(int field, const QString &text)
{
    if (!has(RO) || !has(KO) || m_newType == 1)
        return;
    m_catalogue->setValue(at(RO), at(KO) + field, Value(text));
}

// Their write-through runs with the coordinates already on this object, so it writes each
// cell's own text back.
void EditorWindow::loadLinkFields(int row, int column)
{
    PutSarvar->assign(m_catalogue->text(row, column + catalogue::LinkServerPath));
    ImeFile->assign(m_catalogue->text(row, column + catalogue::LinkFileName));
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

bool EditorWindow::saveOnClose()
{
    if (!m_workbook)
        return true;
    QString reason;
    try {
        m_workbook->save();
        return true;
    } catch (const WorkbookError &e) {
        reason = e.description();
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    }
    // The file already holds everything: closing gives nothing up.
    if (!m_workbook->isModified())
        return true;
    const QString closeAnyway = QStringLiteral("ЗАТВАРЯНЕ БЕЗ ЗАПИС");
    return m_dialogs.messageWithAction(
        QStringLiteral("Работната книга не можа да бъде записана при затварянето на редактора.\n")
            + reason
            + QStringLiteral("\n\nПромените не са на диска. Редакторът остава отворен и нищо не е изгубено: "
                             "отстранете причината и запишете с бутона за запис или затворете редактора "
                             "отново.\nС „%1“ редакторът се затваря, а незаписаните промени ще бъдат "
                             "изгубени при затварянето на програмата.")
                  .arg(closeAnyway),
        QStringLiteral("ЗАПИСЪТ НЕ УСПЯ"), MessageIcon::Critical, closeAnyway);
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

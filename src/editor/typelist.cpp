// The type list: selecting a type (which writes its layer markup), renaming it as the user
// types, and adding a new type.
#include "appearance/pictureframe.h"
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "generator/composition.h"
#include "platform/dialogs.h"
#include "workbook/picturefolder.h"
#include "workbook/sheet.h"

#include <QTimer>

namespace veltor {

void EditorWindow::ListTip_Click()
{
    m_newType = 0;
    enableObjectEditing(true);
    zapalniTip();
    m_typePosition = ListTip->listIndex() + 1;
    m_catalogue->setValue(at(RT) - 1, at(KT), Value(layerMarkup(m_typePosition)));
    if (ListObekt->entry(0).isEmpty())
        showPlaceholder();
}

// The placeholder picture stands in the frame for a type without objects. A missing
// placeholder file leaves the frame as it was.
void EditorWindow::showPlaceholder()
{
    skipOnFailure([this] {
        Img->load(m_pictures->find(QStringLiteral("P.jpg")));
        smali();
    });
}

void EditorWindow::TextTip_Change()
{
    const QString cleaned = catalogue::cleanQuotes(TextTip->text());
    if (cleaned != TextTip->text())
        TextTip->assign(cleaned);
    m_catalogue->setValue(at(RT), at(KT), Value(TextTip->text()));
    if (m_newType != 1) {
        if (QListWidgetItem *selected = ListTip->currentItem())
            selected->setText(TextTip->text());
    }
}

void EditorWindow::TextTip_KeyUp()
{
    if (m_newType == 1) {
        Timer1->start();
        TextTip->setFocus();
    }
}

void EditorWindow::TextTip_Enter()
{
    OBNOVI();
    DobaviTip_Click();
}

void EditorWindow::DobaviTip_Click()
{
    const std::optional<int> free = catalogue::freeBlockColumn(*m_catalogue);
    if (!free) {
        // Checked first, so that a refused type leaves every cell and the lists as they were.
        m_dialogs.message(QStringLiteral("Всички %1 места за типове обекти са заети. Изтрийте тип, "
                                         "преди да добавите нов.").arg(catalogue::MaxTypes),
                          QStringLiteral("ОПЕРАЦИЯ ДОБАВЯНЕ БЛОКИРАНА!"), MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    m_newType = 1;
    showPlaceholder();
    ListObekt->clearList();
    TextObekt->assign(QString());
    // Until the new type is selected there is no type whose objects could be named, added
    // or deleted: the coordinates still name an object of the type selected before.
    enableObjectEditing(false);
    TextTip->show();
    const int c = *free;
    setCoordinate(KT, c);
    m_columnMap.set(catalogue::blockPosition(c), c);
    TextTip->assign(QString());
    m_typeAdded = 1;
    TextTip->setFocus();
    OBNOVI();
}

void EditorWindow::enableObjectEditing(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(TextObekt), static_cast<QWidget *>(DobaviObekt),
                       static_cast<QWidget *>(IztriiObekt)})
        w->setEnabled(enabled);
}

void EditorWindow::ListTip_MouseDown()
{
    setTextTarget(TextTarget::Type);
}

void EditorWindow::ListTip_MouseUp()
{
    Text->assign(m_settings->range(QStringLiteral("A12")).toText());
}

} // namespace veltor

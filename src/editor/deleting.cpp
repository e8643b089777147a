// Deleting the selected object (later objects move up a row, picture files with them) and
// the selected type (its block is emptied in place, its pictures removed).
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "platform/dialogs.h"
#include "workbook/picturefolder.h"
#include "workbook/sheet.h"

#include <algorithm>

namespace veltor {

namespace {
const QString DeleteTitle = QStringLiteral("ОПЕРАЦИЯ ИЗТРИВАНЕ");

// The block's last column inside the sheet: a name standing in one of the last columns
// (the listing takes any column of row 2) has fewer than six.
int lastBlockColumn(int column)
{
    return std::min(column + catalogue::MainText, Sheet::MaxColumns);
}
} // namespace

void EditorWindow::IztriiObekt_Click()
{
    // No object selected (a type without objects, a type just added): nothing to delete.
    if (!has(RO) || !has(KO))
        return;
    const int r0 = at(RO);
    const int c = at(KO);
    const int k = lastBlockColumn(c);
    const int last = ListObekt->count() + catalogue::FirstObjectRow - 1;
    if (r0 < catalogue::FirstObjectRow || r0 > last)
        return; // a row being added, not yet in the list
    if (m_dialogs.message(QStringLiteral("Изтриване на обект ") + TextObekt->text(), DeleteTitle,
                          MessageButtons::OkCancel, MessageIcon::None)
        != MessageAnswer::Ok)
        return;

    for (int i = r0; i <= last; ++i) {
        for (int j = 1; j <= 4; ++j) {
            const QString target = PictureFolder::objectPictureFile(i, c + j);
            const QString source = PictureFolder::objectPictureFile(i + 1, c + j);
            // The next object's picture takes this row's name; without one, this row's file
            // must not survive under the new occupant. Silent, as every folder operation.
            if (i == last || !m_pictures->rename(source, target))
                m_pictures->remove(target);
        }
        if (i != last) {
            m_catalogue->setRowValues(i, c, m_catalogue->rowValues(i + 1, c, k));
            m_catalogue->clearContents(i + 1, c, i + 1, k);
        } else {
            m_catalogue->clearContents(i, c, i, k);
        }
    }
    zapalniTip();
}

void EditorWindow::IZTRIITIP_Click()
{
    if (ListTip->count() == 0)
        return;
    if (ListTip->count() == 1) {
        m_dialogs.message(QStringLiteral("ПОСЛЕДНИЯ ТИП ОБЕКТИ МОЖЕ САМО ДА СЕ РЕДАКТИРА!"),
                          QStringLiteral("ОПЕРАЦИЯ ИЗТРИВАНЕ БЛОКИРАНА!"), MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    // The area: the name, every object and the empty row after them, across the block.
    const int c = at(KT);
    const int lastRow = ListObekt->count() + catalogue::FirstObjectRow;
    const int lastColumn = lastBlockColumn(c);
    if (m_dialogs.message(QStringLiteral("Изтриване на тип ") + TextTip->text(), DeleteTitle,
                          MessageButtons::OkCancel, MessageIcon::None)
        != MessageAnswer::Ok)
        return;

    m_skipLoading = 1;
    try {
        if (m_variant.isAdvertising())
            KillKartiniReklamaTip();
        else
            KillKartiniTip();
        // Row 1, the layer markup, stays.
        m_catalogue->clearContents(catalogue::NameRow, c, lastRow, lastColumn);
    } catch (...) {
        m_skipLoading = 0;
        throw;
    }
    m_skipLoading = 0;
    OBNOVI();
    ListTip->setListIndex(0);
}

// With the skip-loading flag set, selecting an object only sets its coordinates.
void EditorWindow::KillKartiniTip()
{
    try {
        ListObekt->setListIndex(0);
    } catch (const EditorFailure &) {
        return; // the type has no objects
    }
    const int n = ListObekt->count();
    for (int o = 0; o < n; ++o) {
        skipOnFailure([&] {
            for (size_t s = 0; s < 4; ++s)
                m_pictures->remove(slotPictureName(s) + QStringLiteral(".jpg"));
        });
        skipOnFailure([&] { ListObekt->setListIndex(ListObekt->listIndex() + 1); });
    }
}

} // namespace veltor

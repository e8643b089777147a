// The site check from the editor: the "ПРОВЕРКА" button opens its window over the workbook
// as the editor holds it; a double click on a finding selects the object it names.
#include "editor/editorwindow.h"
#include "editor/sitecheckwindow.h"

#include <QListWidget>

namespace veltor {

void EditorWindow::CommandProverka_Click()
{
    if (!m_workbook)
        return;
    if (!m_checkWindow) {
        m_checkWindow = new SiteCheckWindow(*m_workbook, m_variant, m_siteFolder, m_dialogs, this);
        m_checkWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_checkWindow, &SiteCheckWindow::objectChosen, this,
                [this](int column, int row, int slot) { guarded([&] { selectFound(column, row, slot); }); });
        // The frame may show a picture the fix has just replaced.
        connect(m_checkWindow, &SiteCheckWindow::picturesChanged, this, [this] { guarded([this] { OtvoriSnimka(); }); });
    } else {
        m_checkWindow->Proverka();
    }
    m_checkWindow->show();
    m_checkWindow->raise();
    m_checkWindow->activateWindow();
}

void EditorWindow::selectFound(int typeColumn, int row, int slot)
{
    for (int position = 1; position <= ListTip->count(); ++position) {
        if (m_columnMap.column(position) != typeColumn)
            continue;
        ListTip->setListIndex(position - 1);
        if (row >= catalogue::FirstObjectRow && row - catalogue::FirstObjectRow < ListObekt->count())
            ListObekt->setListIndex(row - catalogue::FirstObjectRow);
        if (slot >= 1 && slot <= 4)
            m_options.select(m_slotOptions[size_t(slot - 1)]);
        break;
    }
    raise();
    activateWindow();
}

} // namespace veltor

// The "EXCEL" button: the workbook window over the editor's workbook, and what the editor
// does when that window changed cells it shows.
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "workbook/application.h"
#include "workbook/catalogue.h"
#include "workbook/sheet.h"
#include "workbookwindow/workbookwindow.h"

#include <QEvent>

namespace veltor {

void EditorWindow::Command4_Click()
{
    if (!m_workbookWindow) {
        m_workbookWindow = new WorkbookWindow(*m_workbook, m_dialogs, this);
        connect(m_workbookWindow, &WorkbookWindow::cellsChanged, this, [this](const Sheet *sheet) {
            if (sheet == m_catalogue || sheet == m_settings)
                m_cellsChangedElsewhere = true;
            updateCaption();
        });
        // The application's visibility follows the window, also when it is closed by itself.
        connect(m_workbookWindow, &WorkbookWindow::shownChanged, this, [this](bool shown) { m_excel->setVisible(shown); });
    }
    const bool show = !m_workbookWindow->isVisible();
    m_workbookWindow->setVisible(show);
    m_excel->setVisible(show);
    if (show) {
        m_workbookWindow->raise();
        m_workbookWindow->activateWindow();
    }
}

void EditorWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        m_fitTries = 0; // a new state: the window may need fitting again
        fitSoon();
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_cellsChangedElsewhere) {
        m_cellsChangedElsewhere = false;
        guarded([this] { refreshAfterWorkbookWindow(); });
    }
}

void EditorWindow::refreshAfterWorkbookWindow()
{
    const int type = ListTip->listIndex(), object = ListObekt->listIndex();
    OBNOVI();
    if (ListTip->count() == 0) {
        ListObekt->clearList();
        return;
    }
    // Selecting runs the list handlers, which fill the object list and the object's boxes.
    ListTip->setListIndex(std::clamp(type, 0, ListTip->count() - 1));
    if (object > 0 && object < ListObekt->count())
        ListObekt->setListIndex(object);
    const auto cell = [this](CellAddress address) { return m_settings->value(address).toText(); };
    skipOnFailure([&] { TextZaglavie->assign(cell(settings::SiteTitle)); });
    skipOnFailure([&] { TextBox4->assign(cell(settings::LinkAddress)); });
    skipOnFailure([&] { TextBox5->assign(cell(settings::LinkHint)); });
    if (m_textTarget == TextTarget::FrontPage)
        skipOnFailure([&] { Text->assign(cell(settings::FrontPageText)); });
    else if (m_textTarget == TextTarget::Type)
        skipOnFailure([&] { Text->assign(m_settings->range(QStringLiteral("A12")).toText()); });
}

} // namespace veltor

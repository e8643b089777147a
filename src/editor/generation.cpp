// The "СЪЗДАВА HTML" button: the page's name, the refresh walk through both lists, and the
// generator's run, which shares its refresh and page with the generation without a window.
#include "editor/editorwindow.h"
#include "generator/finalmessage.h"
#include "generator/generate.h"
#include "generator/pagewriter.h"
#include "platform/dialogs.h"
#include "workbook/error.h"
#include "workbook/sheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScopeGuard>

namespace veltor {

void EditorWindow::CommandButton3_Click()
{
    const QString name = m_dialogs.input(QStringLiteral("Моля въведете име за файла ! "),
                                         QStringLiteral("ЗАДАВАНЕ НА ИМЕ НА ГЕНЕРИРАНИЯ ФАЙЛ"), QStringLiteral("index"));
    if (name.isEmpty())
        return;
    Label16->setText(name);
    // A name that cannot name a file is refused before any cell changes.
    const QString problem = pageNameProblem(name);
    if (!problem.isEmpty()) {
        m_dialogs.message(problem
                              + QStringLiteral("\n\nСтраницата не е създадена и нищо не е променено. Натиснете "
                                               "„СЪЗДАВА HTML“ отново и въведете друго име."),
                          QStringLiteral("НЕПОДХОДЯЩО ИМЕ НА ФАЙЛА"), MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    // The big text box writes nowhere until the user picks its target again.
    m_textTarget = TextTarget::None;
    m_generating = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        m_generating = false;
    });
    refreshWalk();
    ZAPIHI_INDEX();
}

// Selects every type and each of its objects in turn, so that their handlers rewrite the
// markup cells as the user's own selections do. On a large catalogue this takes seconds:
// a progress dialog appears and the window keeps painting, while the user's input waits
// until the walk is over.
void EditorWindow::refreshWalk()
{
    const int types = ListTip->count();
    int total = types;
    for (int t = 1; t <= types; ++t)
        total += int(catalogue::listObjects(*m_catalogue, m_columnMap.column(t)).size());

    QProgressDialog progress(QStringLiteral("Обновяване на типовете и обектите преди създаването на страницата…"),
                             QString(), 0, total, this);
    progress.setWindowTitle(QStringLiteral("СЪЗДАВА HTML"));
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Only the progress paints meanwhile: repainting the window at every step would cost
    // more than the walk itself.
    setUpdatesEnabled(false);
    const auto repaint = qScopeGuard([this] { setUpdatesEnabled(true); });
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    int steps = 0;
    const auto step = [&] {
        ++steps;
        if (sinceEvents.elapsed() < 50)
            return;
        progress.setValue(std::min(steps, total));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceEvents.restart();
    };

    for (int t = 0; t < ListTip->count(); ++t) {
        ListTip->setListIndex(t);
        step();
        // The type's selection has just refilled the object list.
        const int objects = ListObekt->count();
        for (int o = 0; o < objects; ++o) {
            ListObekt->setListIndex(o);
            step();
        }
    }
}

// Runs the generator on the name in Label16. Objects whose selection did not change the
// name box kept their stored line in the walk; the shared refresh inside generateSite
// rebuilds every line, so the page is the one the generation without a window writes.
void EditorWindow::ZAPIHI_INDEX()
{
    const QString name = Label16->text();
    QString page;
    try {
        page = generateSite(*m_workbook, m_variant, *m_pictures, m_siteFolder, name, Check1->isChecked());
    } catch (const WorkbookError &e) {
        m_dialogs.message(e.description()
                              + QStringLiteral("\n\nСтраницата не е създадена; страница със същото име, ако има "
                                               "такава, е останала както беше. Редакторът остава отворен и всичко "
                                               "въведено е запазено в работната книга."),
                          QStringLiteral("СТРАНИЦАТА НЕ Е СЪЗДАДЕНА"), MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    if (!m_dialogs.messageWithAction(finalMessageText(m_variant, name), finalMessageTitle(), MessageIcon::None,
                                     QStringLiteral("Отвори страницата")))
        return;
    if (!m_dialogs.openInBrowser(page))
        m_dialogs.message(QStringLiteral("Не се намери програма, която да отвори страницата. Отворете файла „%1“ "
                                         "с браузъра си.")
                              .arg(page),
                          QStringLiteral("ИНФОРМАЦИЯ"), MessageButtons::Ok, MessageIcon::Information);
}

} // namespace veltor

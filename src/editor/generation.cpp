// The "СЪЗДАВА HTML" button: the page's name, the refresh walk through both lists, and the
// generator's run, which shares its refresh and page with the generation without a window.
#include "editor/editorwindow.h"
#include "editor/generationprogress.h"
#include "generator/finalmessage.h"
#include "generator/generate.h"
#include "generator/page.h"
#include "generator/pagewriter.h"
#include "platform/dialogs.h"
#include "workbook/catalogue.h"
#include "workbook/error.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

#include <QApplication>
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
    setTextTarget(TextTarget::None);
    m_generating = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        m_generating = false;
    });
    GenerationProgress progress(this, generationSteps());
    // What the selections change the shared refresh finds done; a clean workbook that the
    // walk made modified tells the final message that cells changed.
    const bool cleanBefore = !m_workbook->isModified();
    refreshWalk(progress);
    progress.noteCellsChanged(cleanBefore && m_workbook->isModified());
    ZAPIHI_INDEX(&progress);
}

// One step for each listed type and for each of its objects, which either the walk selects
// or the shared refresh rebuilds.
int EditorWindow::generationSteps() const
{
    int steps = 0;
    for (int t = 1; t <= ListTip->count(); ++t)
        steps += 1 + int(catalogue::listObjects(*m_catalogue, m_columnMap.column(t)).size());
    return steps;
}

// Selects every type in turn, so that its handler rewrites its layer markup and whatever
// else the user's own selection of it does. When every type stands in a type block, its
// objects are not selected one by one: what their handlers write into cells (the link
// markup line, the placeholder as first picture) the shared refresh inside generateSite
// writes again for every object of every block, so selecting them would only repeat its
// work, at a hundred times its cost. A name standing outside a block's first column is a
// type the refresh does not know, whose "objects" are other cells of the blocks: then every
// object is selected, as the user would, since the handlers' effects depend on the order.
// Either way the last type and its last object end up selected.
void EditorWindow::refreshWalk(GenerationProgress &progress)
{
    const QList<int> used = usedTypeBlocks(*m_catalogue);
    bool everyTypeInABlock = true;
    for (int t = 1; t <= ListTip->count(); ++t)
        everyTypeInABlock = everyTypeInABlock && used.contains(m_columnMap.column(t));
    for (int t = 0; t < ListTip->count(); ++t) {
        ListTip->setListIndex(t);
        progress.step();
        // The type's selection has just refilled the object list.
        const int objects = ListObekt->count();
        if (everyTypeInABlock) {
            if (t == ListTip->count() - 1 && objects > 0)
                ListObekt->setListIndex(objects - 1);
            continue;
        }
        for (int o = 0; o < objects; ++o) {
            ListObekt->setListIndex(o);
            progress.step();
        }
    }
}

// Runs the generator on the name in Label16. The shared refresh inside generateSite
// rebuilds every line, so the page is the one the generation without a window writes.
void EditorWindow::ZAPIHI_INDEX(GenerationProgress *progress)
{
    const QString name = Label16->text();
    QString page;
    GenerationOutcome outcome;
    try {
        page = generateSite(
            *m_workbook, m_variant, *m_pictures, m_siteFolder, name, Check1->isChecked(),
            [progress] {
                if (progress)
                    progress->step();
            },
            &outcome);
        if (progress)
            progress->finish();
    } catch (const WorkbookError &e) {
        if (progress)
            progress->finish();
        m_dialogs.message(e.description()
                              + QStringLiteral("\n\nСтраницата не е създадена; страница със същото име, ако има "
                                               "такава, е останала както беше. Редакторът остава отворен и всичко "
                                               "въведено е запазено в работната книга."),
                          QStringLiteral("СТРАНИЦАТА НЕ Е СЪЗДАДЕНА"), MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    outcome.cellsChanged = outcome.cellsChanged || (progress && progress->cellsChanged());
    if (!m_dialogs.messageWithAction(finalMessageText(m_variant, name, outcome), finalMessageTitle(), MessageIcon::None,
                                     QStringLiteral("Отвори страницата")))
        return;
    if (!m_dialogs.openInBrowser(page))
        m_dialogs.message(QStringLiteral("Не се намери програма, която да отвори страницата. Отворете файла „%1“ "
                                         "с браузъра си.")
                              .arg(page),
                          QStringLiteral("ИНФОРМАЦИЯ"), MessageButtons::Ok, MessageIcon::Information);
}

} // namespace veltor

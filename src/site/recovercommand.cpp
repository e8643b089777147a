/*
 * Replays a site's pending edit journal into its workbook and saves it, then reports the outcome
 * on out or the error on err and returns the exit status. The journal's path is derived from the
 * workbook's path, so the workbook is located first.
 */
#include "site/recovercommand.h"

#include "site/sitefolder.h"
#include "workbook/editjournal.h"
#include "workbook/error.h"
#include "workbook/journalfile.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace veltor {

int recoverSite(const QString &siteFolder, QTextStream &out, QTextStream &err)
{
    QString workbookPath = findWorkbookFile(siteFolder);
    // Without a workbook the default name is still used, so the journal path is derived from the
    // usual place for Baza.xls.
    if (workbookPath.isEmpty())
        workbookPath = QDir(siteFolder).absoluteFilePath(QStringLiteral("Baza.xls"));
    const QString journalPath = EditJournal::journalPath(workbookPath);
    const journalfile::Contents journal = journalfile::read(journalPath);
    const QString folder = QDir::toNativeSeparators(QDir(siteFolder).absolutePath());
    // A missing journal, or a readable one with nothing pending, counts as success; an existing
    // journal that cannot be read falls through to the error below.
    if (!journal.exists || (journal.readable && !journal.isPending())) {
        out << QStringLiteral("Няма незаписани промени за възстановяване в „%1“.").arg(folder) << '\n';
        return 0;
    }
    if (!journal.readable) {
        err << QStringLiteral("Дневникът на промените „%1“ не може да бъде прочетен; работната книга не е "
                              "променена.")
                   .arg(QDir::toNativeSeparators(journalPath))
            << '\n';
        return 1;
    }
    try {
        std::unique_ptr<Workbook> workbook = Workbook::open(workbookPath);
        const int actions = journalfile::apply(journal, *workbook, siteFolder);
        workbook->save();
        // The journal is removed only after the save has returned, so a save that throws leaves
        // the journal for another attempt.
        QFile::remove(journalPath);
        out << QStringLiteral("Възстановени са %1 действия в „%2“ и работната книга е записана.")
                   .arg(actions)
                   .arg(QDir::toNativeSeparators(workbookPath))
            << '\n';
        return 0;
    } catch (const WorkbookError &e) {
        err << e.description() << '\n';
        return 1;
    }
}

} // namespace veltor

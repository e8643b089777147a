/*
 * Looks for an edit journal beside the workbook and, when it still holds unsaved actions, asks the
 * user whether to replay them or set them aside. A workbook already recording, modified, or never
 * saved is left alone. A journal that cannot be read is renamed with an ".unreadable" suffix, and
 * one with nothing pending is deleted. On acceptance the journal is applied, the workbook is saved
 * and the journal removed. On refusal `journalfile::decline` keeps it under the name it returns.
 * If applying or declining throws, the journal is moved aside under a timestamped name.
 */
#include "editor/recoveryoffer.h"

#include "platform/dialogs.h"
#include "workbook/editjournal.h"
#include "workbook/error.h"
#include "workbook/journalfile.h"
#include "workbook/workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace veltor {

void offerRecovery(Dialogs &dialogs, Workbook &workbook, const QString &siteFolder)
{
    // Another editor of this run is writing the journal, or the workbook holds edits not on
    // disk: the journal is this run's own.
    if ((workbook.journal() && workbook.journal()->isRecording()) || workbook.isModified() || workbook.path().isEmpty())
        return;
    // The journal's path is derived from the workbook's own path, so each workbook file has its
    // own journal.
    const QString path = EditJournal::journalPath(workbook.path());
    const journalfile::Contents journal = journalfile::read(path);
    if (!journal.exists)
        return;
    const QString title = QStringLiteral("ВЪЗСТАНОВЯВАНЕ НА ПРОМЕНИ");
    if (!journal.readable) {
        const QString kept = path + QStringLiteral(".unreadable");
        // QFile::rename does not overwrite, so an older ".unreadable" file is removed first, or
        // the rename would fail.
        QFile::remove(kept);
        QFile::rename(path, kept);
        dialogs.message(QStringLiteral("Дневникът на незаписаните промени не може да бъде прочетен и е оставен "
                                       "настрана като „%1“. Работната книга се отваря такава, каквато е записана.")
                            .arg(QDir::toNativeSeparators(kept)),
                        title, MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    // Nothing left to replay: the journal is dropped without asking.
    if (!journal.isPending()) {
        QFile::remove(path);
        return;
    }
    const int actions = int(journal.actions.size());
    const QString question =
        QStringLiteral("Редакторът не е бил затворен нормално (срив, спиране на тока или прекратена програма) и "
                       "в работната книга „%1“ има незаписани промени: %2 действия.\n\n"
                       "Да бъдат ли възстановени? С „OK“ работната книга и снимките стават такива, каквито бяха "
                       "точно преди прекъсването. С „Cancel“ остават такива, каквито са записани, а дневникът на "
                       "промените се запазва настрана.")
            .arg(workbook.name())
            .arg(actions);
    QString kept;
    const bool accepted =
        dialogs.message(question, title, MessageButtons::OkCancel, MessageIcon::Question) == MessageAnswer::Ok;
    // Both calls may throw WorkbookError. The catch below then leaves the workbook as saved.
    try {
        if (accepted)
            journalfile::apply(journal, workbook, siteFolder);
        else
            kept = journalfile::decline(journal, workbook.path(), siteFolder);
    } catch (const WorkbookError &e) {
        // Pictures that could not be moved back: the journal goes aside (the editor starts a
        // new one) with everything it can still bring back.
        const QString aside = path + QStringLiteral(".unrecovered-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // The seconds-precise timestamp keeps a second failure from colliding with the file set
        // aside by an earlier one.
        QFile::rename(path, aside);
        dialogs.message(e.description()
                            + QStringLiteral("\n\nПромените не са възстановени. Дневникът им е запазен като „%1“. "
                                             "Работната книга се отваря такава, каквато е записана.")
                                  .arg(QDir::toNativeSeparators(aside)),
                        title, MessageButtons::Ok, MessageIcon::Critical);
        return;
    }
    if (accepted) {
        try {
            // The save comes before the removal, so a failing save skips the removal and the
            // journal stays on disk.
            workbook.save();
            QFile::remove(path);
        } catch (const WorkbookError &e) {
            // The edits are in the open workbook and the journal stays: nothing is lost.
            dialogs.message(e.description()
                                + QStringLiteral("\n\nПромените са възстановени в редактора, но не са записани на "
                                                 "диска. Запишете работната книга, когато причината е отстранена."),
                            title, MessageButtons::Ok, MessageIcon::Critical);
        }
    } else {
        // Here the decline succeeded, so `kept` holds the path it returned.
        dialogs.message(QStringLiteral("Промените не са възстановени. Дневникът им е запазен като „%1“.")
                            .arg(QDir::toNativeSeparators(kept)),
                        title, MessageButtons::Ok, MessageIcon::Information);
    }
}

} // namespace veltor

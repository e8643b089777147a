// Undo and redo in the window, and the journal's life with the editor: recovery offered on
// opening, recording while open, cleared when the editor closes with its workbook saved.
#include "appearance/pictureframe.h"
#include "editor/edithistory.h"
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "editor/recoveryoffer.h"
#include "platform/dialogs.h"
#include "workbook/editjournal.h"
#include "workbook/error.h"
#include "workbook/picturefolder.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

#include <QScopeGuard>

namespace veltor {

void EditorWindow::startJournal()
{
    offerRecovery(m_dialogs, *m_workbook, m_siteFolder);
    const std::shared_ptr<EditJournal> share = m_workbook->editJournal();
    EditJournal &journal = *share;
    try {
        journal.attach();
    } catch (const WorkbookError &e) {
        m_dialogs.message(e.description()
                              + QStringLiteral("\n\nРедакторът работи, но без отмяна на действията и без "
                                               "възстановяване след срив."),
                          QStringLiteral("ДНЕВНИК НА ПРОМЕНИТЕ"), MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    m_journalShare = share;
    m_journal = &journal;
    m_pictures->setJournal(m_journal);
}

void EditorWindow::stopJournal(bool saved)
{
    if (!m_journal)
        return;
    m_pictures->setJournal(nullptr);
    m_journal->detach(saved && m_workbook && !m_workbook->isModified());
    m_journal = nullptr;
    m_journalShare.reset();
}

bool EditorWindow::saveWorkbook()
{
    if (!m_workbook)
        return true;
    try {
        m_workbook->save();
    } catch (const WorkbookError &) {
        return false;
    }
    updateCaption();
    return true;
}

void EditorWindow::undoStep(bool redo)
{
    if (!m_journal || m_generating)
        return;
    try {
        const bool done = redo ? m_journal->redo(objectName()) : m_journal->undo(objectName());
        if (done)
            showRestoredState();
    } catch (const WorkbookError &e) {
        showFailure(e.description());
    } catch (const EditorFailure &e) {
        showFailure(e.description());
    }
    updateCaption();
}

// After undo or redo the lists and boxes show the cells as they are now, with the same type
// and object selected where they still exist. Nothing here runs a handler: showing must not
// write, or the step could not be redone exactly.
void EditorWindow::showRestoredState()
{
    Timer1->stop();
    m_newType = 0;
    enableObjectEditing(true);
    const int typeColumn = m_currentTypeColumn;
    const int objectRow = has(RO) ? at(RO) : 0;

    fillTypeList();
    int position = 0;
    for (int p = 1; p <= ListTip->count(); ++p)
        if (m_columnMap.column(p) == typeColumn)
            position = p - 1;
    ListTip->showIndex(position);
    AdresClear();
    if (ListTip->count() > 0) {
        m_typePosition = position + 1;
        listObjectsOf(m_columnMap.column(position + 1));
        setCoordinate(RT, catalogue::NameRow);
        setCoordinate(KT, m_currentTypeColumn);
        TextTip->setText(ListTip->entry(position));
    } else {
        ListObekt->clearList();
        TextTip->clear();
    }

    const int index = objectRow - catalogue::FirstObjectRow;
    if (index >= 0 && index < ListObekt->count()) {
        ListObekt->showIndex(index);
        // The object's coordinates, as its selection sets them; the skip-loading flag keeps
        // the selection from loading (and writing) anything.
        m_skipLoading = 1;
        const auto reset = qScopeGuard([this] { m_skipLoading = 0; });
        ListObekt->showIndex(-1);
        ListObekt->setListIndex(index);
    }
    const QString name = ListObekt->currentItem() ? ListObekt->currentItem()->text() : QString();
    TextObekt->setText(name);
    if (has(RO)) {
        skipOnFailure([this] { OtvoriSnimka(); });
        Text2->display(m_catalogue->text(at(RI), at(KI) - 1));
        if (m_variant.hasObjectLinks) {
            PutSarvar->setText(m_catalogue->text(at(RO), at(KO) + catalogue::LinkServerPath));
            ImeFile->setText(m_catalogue->text(at(RO), at(KO) + catalogue::LinkFileName));
        }
    } else {
        Text2->display(QString());
        showPlaceholder();
    }

    switch (m_textTarget) {
    case TextTarget::FrontPage: Text->display(m_settings->text(settings::FrontPageText)); break;
    case TextTarget::Type: Text->display(m_settings->text(settings::TypeText)); break;
    case TextTarget::Object:
        Text->display(has(RO) ? m_catalogue->text(at(RI), at(KI)) : QString());
        break;
    case TextTarget::None: Text->display(QString()); break;
    }
    TextZaglavie->setText(m_settings->text(settings::SiteTitle));
    TextBox4->setText(m_settings->text(settings::LinkAddress));
    TextBox5->setText(m_settings->text(settings::LinkHint));
    TextPUT->setText(m_settings->text(settings::ServerPath));
    applyStoredLook();
    // The preview shows the page's background as it is now.
    if (CommandButton18->isVisible())
        skipOnFailure([this] { Prevu(); });
    relayout();
}

} // namespace veltor

// The link to another site: its frame, the link and mouse-over texts, and the link picture.
#include "appearance/pictureframe.h"
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "platform/dialogs.h"
#include "workbook/picturefolder.h"
#include "workbook/sheet.h"

#include <QGroupBox>
#include <algorithm>

namespace veltor {

void EditorWindow::ImgZnaiko_Click()
{
    if (Frame1->isVisible()) {
        Frame1->hide();
    } else {
        Frame1->show();
        Frame1->raise();
    }
}

void EditorWindow::CommandButton9_Click()
{
    Frame1->hide();
}

void EditorWindow::TextBox4_Change()
{
    m_settings->setValue(settings::LinkAddress, Value(TextBox4->text()));
}

void EditorWindow::TextBox5_Change()
{
    m_settings->setValue(settings::LinkHint, Value(TextBox5->text()));
}

namespace {

// The extension is the last three characters of the chosen file's own name, letter case as
// typed ("logo.GIF" gives "GIF", "a.js" gives ".js"). Taken from the name rather than the
// whole path, so that a short name cannot carry a folder separator into the link picture's
// file name.
QString linkPictureExtension(const QString &chosenFile)
{
    const qsizetype slash = std::max(chosenFile.lastIndexOf(QLatin1Char('/')), chosenFile.lastIndexOf(QLatin1Char('\\')));
    return chosenFile.mid(slash + 1).right(3);
}

} // namespace

void EditorWindow::Command3_Click()
{
    m_dialog.cancelError = false;
    const QString chosen = m_dialog.showOpen(QStringLiteral("Open"), m_variant.linkPictureFilter);
    if (chosen.isEmpty())
        return;
    const QString extension = linkPictureExtension(chosen);
    // A21 names the file the editor shows on opening: it changes only with a file in place.
    if (!copyPictureIn(chosen, picturefiles::LinkPicturePrefix.toString() + extension)) {
        m_dialogs.message(QStringLiteral("Картинката „%1“ не можа да бъде копирана в папката %2. "
                                         "Линкът към друг сайт запазва досегашната си картинка.")
                              .arg(chosen, m_variant.pictureFolder),
                          QStringLiteral("ИНФОРМАЦИЯ"), MessageButtons::Ok, MessageIcon::Exclamation);
        return;
    }
    skipOnFailure([&] { ImgZnaiko->load(chosen); });
    m_settings->setValue(settings::LinkPictureExtension, Value(extension));
}

} // namespace veltor

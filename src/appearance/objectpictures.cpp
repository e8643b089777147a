// The four picture slots of an object: showing, adding and deleting their files, fitting a
// picture into the picture frame, and replacing the header picture the same way.
#include "appearance/pictureframe.h"
#include "editor/cellvalues.h"
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "editor/twips.h"
#include "pictures/webimport.h"
#include "platform/dialogs.h"
#include "site/websettings.h"
#include "workbook/picturefolder.h"

#include <algorithm>

namespace veltor {

using namespace twips;

namespace {
const QString PictureFilter = QStringLiteral("JPEG Изображение|*.jpg|Всички файлове|*.*");

// The picture dialog of the slots and the header; empty text when cancelled.
QString choosePicture(CommonDialog &dialog)
{
    dialog.cancelError = false;
    return dialog.showOpen(QStringLiteral("Open"), PictureFilter);
}
}

// The selected slot's picture name: its row, "_", its column. Without a selected
// slot (the header view) the name keeps its previous value.
void EditorWindow::takeSelectedPictureName()
{
    for (size_t k = 0; k < 4; ++k) {
        if (m_slotOptions[k]->isChecked()) {
            m_currentPictureName = m_at.caption(Coordinates::SlotRows[k]) + QLatin1Char('_')
                + m_at.caption(Coordinates::SlotColumns[k]);
            break;
        }
    }
}

void EditorWindow::ImeNaSnimka()
{
    takeSelectedPictureName();
    m_currentPicturePath = folderPath(m_currentPictureName + QStringLiteral(".jpg"));
}

void EditorWindow::OtvoriSnimka()
{
    ImeNaSnimka();
    try {
        Img->load(m_pictures->find(m_currentPictureName + QStringLiteral(".jpg")));
        smali();
    } catch (const std::exception &) {
        // Usually the slot has no picture: an empty frame, and no picture path.
        Img->clear();
        m_currentPicturePath.clear();
    }
}

void EditorWindow::slotButton_Click(int slot)
{
    m_options.select(m_slotOptions[size_t(slot - 1)]);
    DobaviSnimka();
}

void EditorWindow::DobaviSnimka()
{
    if (!objectSelectedOrTell())
        return;
    const QString chosen = choosePicture(m_dialog);
    if (chosen.isEmpty())
        return;
    m_chosenFile = chosen;
    Zapis();
}

bool EditorWindow::objectSelectedOrTell()
{
    // Without an object the slot has no file name; a picture chosen now would land in a
    // file no object owns.
    if (has(RO) && has(KO))
        return true;
    m_dialogs.message(QStringLiteral("Първо изберете или добавете обект, после сложете снимката му."),
                      QStringLiteral("ИНФОРМАЦИЯ"), MessageButtons::Ok, MessageIcon::Information);
    return false;
}

void EditorWindow::Zapis()
{
    takeSelectedPictureName();
    m_targetPath = folderPath(m_currentPictureName + QStringLiteral(".JPG"));
    // Stored under the slot's name, made ready for the web unless the site turned that off.
    // A picture that was not stored is not shown as the slot's.
    if (!copyPictureIn(m_chosenFile, m_currentPictureName + QStringLiteral(".JPG")))
        return;
    skipOnFailure([this] {
        Img->load(m_chosenFile);
        smali();
    });
}

void EditorWindow::CommandButton14_Click()
{
    if (!confirmHeaderChange())
        return;
    const QString chosen = choosePicture(m_dialog);
    if (chosen.isEmpty())
        return;
    replaceHeaderPicture(chosen);
}

bool EditorWindow::confirmHeaderChange()
{
    return m_dialogs.message(QStringLiteral("От тук ще промените снимката на заглавната страница!"),
                             QStringLiteral("ПРОМЯНА НА ЗАГЛАВНА СТРАНИЦА"), MessageButtons::OkCancel, MessageIcon::None)
        == MessageAnswer::Ok;
}

void EditorWindow::replaceHeaderPicture(const QString &file)
{
    m_chosenFile = file;
    m_targetPath = folderPath(picturefiles::HeaderPicture.toString());
    // A failed copy leaves the old header, which the header view then shows.
    copyPictureIn(m_chosenFile, picturefiles::HeaderPicture.toString());
    // Op1 first, so that the header option raises its click even when it was selected.
    skipOnFailure([this] { m_options.select(Op1); });
    skipOnFailure([this] { m_options.select(OpZaglavna); });
    skipOnFailure([this] { smali(); });
}

void EditorWindow::pictureArrived(int slot, const QString &file)
{
    if (slot > 0)
        m_options.select(m_slotOptions[size_t(slot - 1)]);
    const bool slotSelected = std::any_of(m_slotOptions.begin(), m_slotOptions.end(),
                                          [](const OptionButton *op) { return op->isChecked(); });
    if (!slotSelected) {
        // Dropped on the header view: the same as its button, confirmation included.
        if (OpZaglavna->isChecked() && confirmHeaderChange())
            replaceHeaderPicture(file);
        return;
    }
    if (!objectSelectedOrTell())
        return;
    m_chosenFile = file;
    Zapis();
}

bool EditorWindow::copyPictureIn(const QString &source, const QString &targetName)
{
    return copyWebReady(*m_pictures, source, targetName, WebSettings::load(m_siteFolder));
}

void EditorWindow::smali()
{
    const QSize natural = Img->naturalSize();
    if (natural.height() <= 0 || natural.width() <= 0)
        throw EditorFailure(QStringLiteral("В рамката няма снимка."));
    const double w = fromPixels(natural.width());
    const double h = fromPixels(natural.height());
    const double q = w / h;
    if (q < 1 || w < m_frameWidth) {
        // The frame keeps the height it has now, not the standard one.
        setWidth(Img, twips::height(Img) * q);
    } else {
        setWidth(Img, m_frameWidth);
        setHeight(Img, m_frameWidth / q);
    }
    setLeft(Img, fromPixels(width()) / 2 - twips::width(Img) / 2);
}

void EditorWindow::AdresClear()
{
    for (const Coordinates::Name n : {RO, KO, RS1, RS2, RS3, RS4, RI, KS1, KS2, KS3, KS4, KI})
        setCoordinate(n, std::nullopt);
}

void EditorWindow::Op_Click(int)
{
    OtvoriSnimka();
}

void EditorWindow::CommandButton2_Click()
{
    if (m_dialogs.message(QStringLiteral("Изтриване на посочената снимка ") + TextObekt->text(),
                          QStringLiteral("ОПЕРАЦИЯ ИЗТРИВАНЕ"), MessageButtons::OkCancel, MessageIcon::None)
        != MessageAnswer::Ok)
        return;
    QString names[4];
    try {
        for (size_t k = 0; k < 4; ++k)
            names[k] = slotPictureName(k) + QStringLiteral(".jpg");
    } catch (const EditorFailure &) {
        return; // no object selected: nothing to delete
    }
    for (size_t k = 0; k < 4; ++k) {
        OptionButton *op = m_slotOptions[k];
        if (!op->isChecked())
            continue;
        if (!m_pictures->remove(names[k]))
            return;
        // Selecting the slot again shows it, now empty.
        m_options.clear(op);
        m_options.select(op);
        return;
    }
}

} // namespace veltor

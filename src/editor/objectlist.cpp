// The object list and the object name box: selecting an object, storing its name and
// rebuilding its link markup line, and adding objects.
#include "appearance/pictureframe.h"
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "editor/twips.h"
#include "generator/composition.h"
#include "platform/dialogs.h"
#include "workbook/picturefolder.h"
#include "workbook/sheet.h"

#include <QKeyEvent>

namespace veltor {

using namespace twips;

void EditorWindow::ListObekt_Click()
{
    m_options.select(Op1);
    setCoordinate(RO, ListObekt->listIndex() + catalogue::FirstObjectRow);
    setCoordinate(KO, m_currentTypeColumn);
    for (const Coordinates::Name n : {RS1, RS2, RS3, RS4, RI})
        setCoordinate(n, m_at[RO]);
    for (size_t k = 0; k < 4; ++k)
        setCoordinate(Coordinates::SlotColumns[k], m_currentTypeColumn + int(k) + 1);
    setCoordinate(KI, m_currentTypeColumn + catalogue::MainText);
    if (m_skipLoading == 1)
        return;
    OtvoriSnimka();
    const QString name = ListObekt->currentItem() ? ListObekt->currentItem()->text() : QString();
    const bool nameChanges = TextObekt->text() != name;
    // The advertising editor rebuilds the line on every selection. Setting the box to the name
    // with a passing trailing space and back would do it too, but would leave the workbook
    // marked as changed when nothing is: run the name handler once with the exact name.
    if (m_variant.setsNameTwice && !nameChanges)
        TextObekt_Change();
    else
        TextObekt->assign(name);
    // The name box loads the link boxes only when its text changes; an object named like the
    // one before would otherwise show (and take on through typing) the previous object's link.
    if (!nameChanges && m_variant.hasObjectLinks)
        skipOnFailure([this] { loadLinkFields(at(RO), at(KO)); });
    Text2->assign(m_catalogue->text(at(RI), at(KI) - 1));
    // While the big box edits the object's text it follows the selection: a selection without
    // the mouse (keys, a new object) would otherwise leave the previous object's text there,
    // and the next keystroke would write it into this object.
    if (m_textTarget == TextTarget::Object)
        Text->assign(m_catalogue->text(at(RI), at(KI)));
    if (m_loading == 0 && m_currentPicturePath.isEmpty()) {
        // The object has no first picture: it gets a copy of the placeholder.
        skipOnFailure([this] {
            m_chosenFile = folderPath(QStringLiteral("P.jpg"));
            m_options.select(Op1);
            m_currentPictureName = m_at.caption(RS1) + QLatin1Char('_') + m_at.caption(KS1);
            m_targetPath = folderPath(m_currentPictureName + QStringLiteral(".JPG"));
            const QString placeholder = m_pictures->find(QStringLiteral("P.jpg"));
            m_pictures->copyInto(placeholder, m_currentPictureName + QStringLiteral(".JPG"));
            Img->load(placeholder);
            smali();
        });
    }
}

void EditorWindow::TextObekt_Change()
{
    if (m_newType == 1 || !TextObekt->isEnabled())
        return;
    if (!has(KO)) {
        // The first object of a type that has none goes into row 3.
        setCoordinate(KO, m_at[KT]);
        for (const Coordinates::Name n : {RO, RS1, RS2, RS3, RS4, RI})
            setCoordinate(n, catalogue::FirstObjectRow);
        const int c = at(KT);
        for (size_t k = 0; k < 4; ++k)
            setCoordinate(Coordinates::SlotColumns[k], c + int(k) + 1);
        setCoordinate(KI, c + catalogue::MainText);
    }
    const int row = at(RO);
    const int column = at(KO);
    m_catalogue->setValue(row, column, Value(TextObekt->text()));

    // The picture references come from the slot coordinates, which may still name the
    // object selected before (a new object's first line); a failure leaves them empty.
    SlotReferences pictures;
    skipOnFailure([&] {
        const int r = at(RS1);
        const int c = at(KS1) - 1;
        const auto stored = [&](size_t k) { return m_pictures->exists(slotPictureName(k) + QStringLiteral(".JPG")); };
        pictures = slotReferences(m_variant, r, c, stored(1), stored(2), stored(3));
    });
    if (m_variant.hasObjectLinks)
        skipOnFailure([&] { loadLinkFields(row, column); });
    ObjectFields object;
    object.row = row;
    object.column = column;
    object.name = m_catalogue->text(row, column);
    object.linkServerPath = PutSarvar->text();
    object.linkFileName = ImeFile->text();
    object.mainText = m_catalogue->text(at(RI), at(KI));
    object.pictureText = m_catalogue->text(at(RI), at(KI) - 1);
    m_catalogue->setValue(row, column + catalogue::LinkLine, Value(objectLinkLine(m_variant, object, pictures)));

    const int index = row - catalogue::FirstObjectRow;
    if (index < ListObekt->count())
        ListObekt->item(index)->setText(TextObekt->text());
    else if (index == ListObekt->count())
        ListObekt->addEntry(TextObekt->text());
    ListObekt->setListIndex(index);
}

void EditorWindow::DobaviObekt_Click()
{
    skipOnFailure([this] { listObjectsOf(at(KO)); });
    if (ListObekt->count() >= catalogue::MaxObjects) {
        m_dialogs.message(QStringLiteral("Типът „%1“ вече има %2 обекта, колкото побира таблицата. "
                                         "Нов обект не може да бъде добавен.")
                              .arg(TextTip->text())
                              .arg(catalogue::MaxObjects),
                          QStringLiteral("ОПЕРАЦИЯ ДОБАВЯНЕ БЛОКИРАНА!"), MessageButtons::Ok, MessageIcon::Critical);
        // The refill dropped the selection; the object selected before stays current.
        skipOnFailure([this] {
            const QSignalBlocker quiet(ListObekt);
            ListObekt->setCurrentRow(at(RO) - catalogue::FirstObjectRow);
        });
        return;
    }
    setCoordinate(RO, ListObekt->count() + catalogue::FirstObjectRow);
    TextObekt->assign(QString());
    TextObekt->setFocus();
}

void EditorWindow::widenTextObekt()
{
    setWidth(TextObekt, right(Text) - left(TextObekt));
}

void EditorWindow::TextObekt_KeyDown(int key)
{
    widenTextObekt();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter finishes the object and starts the next one; failures end it quietly.
        skipOnFailure([this] {
            listObjectsOf(at(KO));
            DobaviObekt_Click();
        });
    }
}

void EditorWindow::TextObekt_MouseDown()
{
    m_newType = 0;
}

void EditorWindow::TextObekt_MouseUp()
{
    TextObekt->setReadOnly(false);
    widenTextObekt();
    showFormatButtons(Text, 4);
}

void EditorWindow::TextObekt_LostFocus()
{
    setWidth(TextObekt, twips::width(DobaviObekt));
    hideFormatButtons();
}

void EditorWindow::ListObekt_DblClick()
{
    if (Text2->isVisible()) {
        Text2->hide();
        CheckBox1->setValue(false);
    } else {
        Text2->show();
        CheckBox1->setValue(true);
    }
}

void EditorWindow::ListObekt_MouseUp()
{
    setTextTarget(TextTarget::Object);
    skipOnFailure([this] { Text->assign(m_catalogue->text(at(RI), at(KI))); });
}

} // namespace veltor

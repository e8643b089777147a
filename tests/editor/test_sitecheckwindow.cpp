// The "ПРОВЕРКА" window of the editor: findings of the site as the editor holds it, a
// double click selects the object, "ПОПРАВИ" fixes the pictures.
#undef QT_NO_CAST_FROM_ASCII

#include "editordriver.h"
#include "sitefixture.h"

#include "../check/picturefixtures.h"
#include "editor/editorwindow.h"
#include "editor/sitecheckwindow.h"
#include "platform/scripteddialogs.h"
#include "site/websettings.h"
#include "workbook/sheet.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace veltor;
using namespace veltor::driver;

// Only the slot declarations are here. The bodies come after the helpers in the anonymous
// namespace.
class TestSiteCheckWindow : public QObject {
    Q_OBJECT

private slots:
    void findingSelectsItsObjectAndFixRepairsIt_data() { bothEditors(); }
    void findingSelectsItsObjectAndFixRepairsIt();
    void checksTheWorkbookAsEdited();
    void settingTurnsImportTreatmentOff();
};

namespace {

// Returns the first top-level row whose column 1 equals the object name and whose column 2
// contains the text; column 0 holds the type name. Returns nullptr when no row matches, so tests
// can assert that a finding is present or absent.
QTreeWidgetItem *itemFor(QTreeWidget *list, const QString &object, const QString &what)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->text(1) == object && item->text(2).contains(what))
            return item;
    }
    return nullptr;
}

// Pressing CommandProverka opens the check window as a child of the editor. The function returns
// nullptr if no such child exists or if it never gets exposed; callers catch this with QVERIFY.
SiteCheckWindow *openCheck(EditorWindow &e)
{
    press(&e, "CommandProverka");
    auto *w = e.findChild<SiteCheckWindow *>();
    if (w && !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

} // namespace

void TestSiteCheckWindow::findingSelectsItsObjectAndFixRepairsIt()
{
    QFETCH(const Variant *, variant);
    EditorSession s;
    s.variant = variant;
    // A 4000x3000 photo is written as the picture of sheet row 4, and the check is expected to
    // report it by file name and for GPS.
    fixtures::phonePhoto(s.picture(4, 3), {4000, 3000}); // "Маса", slot 2
    EditorWindow &e = s.open();
    QCOMPARE(child<QListWidget>(&e, "ListObekt")->currentRow(), 0);

    SiteCheckWindow *w = openCheck(e);
    QVERIFY(w);
    auto *list = w->findChild<QTreeWidget *>("ListNamereni");
    QTreeWidgetItem *item = itemFor(list, "Маса", "4_3.JPG");
    QVERIFY(item);
    QCOMPARE(item->text(0), QString("Мебели"));
    QVERIFY(itemFor(list, "Маса", "GPS"));
    w->grab().save(QString("ProverkaSait-%1.png").arg(e.objectName()));

    const QRect rect = list->visualItemRect(item);
    // As a mouse does it: the first click, then the double click on the same row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // The double click moves the editor's object list to index 1, the object "Маса", and checks
    // Op2.
    QCOMPARE(child<QListWidget>(&e, "ListObekt")->currentRow(), 1);
    QVERIFY(child<QRadioButton>(&e, "Op2")->isChecked());

    // Earlier calls are dropped so that the count afterwards covers only the fix: its question and
    // its report.
    s.dialogs->takeCalls();
    s.dialogs->answerMessage(MessageAnswer::Ok); // the question
    s.dialogs->answerMessage(MessageAnswer::Ok); // what was done
    QTest::mouseClick(w->findChild<QPushButton *>("Popravi"), Qt::LeftButton);
    QCOMPARE(s.dialogs->calls().size(), 2);
    QCOMPARE(s.dialogs->calls().last().title, QString("СВЪРШЕНА РАБОТА!"));
    // After the fix the finding is gone, the personal EXIF tags are removed, the picture measures
    // 1200x1600, and the original is kept under .veltor-originals in the variant's picture folder.
    QVERIFY(!itemFor(list, "Маса", "4_3.JPG"));
    QVERIFY(fixtures::personalTags(fixtures::exifTags(s.picture(4, 3))).isEmpty());
    QCOMPARE(inspectPictureFile(s.picture(4, 3)).size, QSize(1200, 1600));
    QVERIFY(QFile::exists(s.site->folder() + "/.veltor-originals/" + variant->pictureFolder + "/4_3.JPG"));
}

void TestSiteCheckWindow::checksTheWorkbookAsEdited()
{
    EditorSession s;
    EditorWindow &e = s.open();
    SiteCheckWindow *w = openCheck(e);
    QVERIFY(w);
    auto *list = w->findChild<QTreeWidget *>("ListNamereni");
    QVERIFY(!itemFor(list, "Маса", "„/“"));
    // A link typed in the editor, not yet saved, is what the check sees.
    clickEntry(&e, "ListObekt", 1);
    typeInto(&e, "PutSarvar", "https://example.com/stoki");
    typeInto(&e, "ImeFile", "masa.html");
    // The same list pointer is read again after the second press, so the check refreshes the
    // window it already opened.
    press(&e, "CommandProverka");
    QVERIFY(itemFor(list, "Маса", "„/“"));
}

void TestSiteCheckWindow::settingTurnsImportTreatmentOff()
{
    EditorSession s;
    EditorWindow &e = s.open();
    SiteCheckWindow *w = openCheck(e);
    QVERIFY(w);
    // prepareOnImport starts true for the fixture site. Clicking CheckPodgotvi writes the new
    // value to the site folder at once, which a fresh load shows.
    QVERIFY(WebSettings::load(s.site->folder()).prepareOnImport);
    w->findChild<QCheckBox *>("CheckPodgotvi")->click();
    QVERIFY(!WebSettings::load(s.site->folder()).prepareOnImport);
}

QTEST_MAIN(TestSiteCheckWindow)
#include "test_sitecheckwindow.moc"

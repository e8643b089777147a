// A picture the editor could not copy in, rename or remove is told to the user, naming the
// file and the cause, once per command; the command goes on with its other steps, and the
// workbook never refers to a picture that is not there.
#undef QT_NO_CAST_FROM_ASCII

#include "editordriver.h"
#include "sitefixture.h"
#include "testfiles.h"

#include "appearance/pictureframe.h"
#include "editor/editorwindow.h"
#include "platform/scripteddialogs.h"
#include "workbook/catalogue.h"

#include <QDir>
#include <QListWidget>
#include <QTest>

using namespace veltor;
using namespace veltor::driver;

namespace {

// A folder where the picture file should be: no user, root included, can write the file
// there, so the copy or rename onto it fails with the system's own error.
void blockWithFolder(const QString &picturePath)
{
    QVERIFY(QDir().mkpath(picturePath));
    writeFile(picturePath + "/inside.txt", "keeps the folder from being replaced");
}

// The error messages shown since the last look.
QStringList failuresShown(ScriptedDialogs &dialogs)
{
    QStringList shown;
    for (const ScriptedDialogs::Call &c : dialogs.takeCalls())
        if (c.kind == ScriptedDialogs::Kind::Message && c.title == "ГРЕШКА")
            shown << c.prompt;
    return shown;
}

} // namespace

class TestPictureFailures : public QObject {
    Q_OBJECT

private slots:
    void failedCopyIsToldAndNotShown()
    {
        EditorSession s;
        const QString photo = s.site->folder() + "/snimka.jpg";
        SiteFixture::writePicture(photo, {120, 90});
        blockWithFolder(s.picture(4, 3)); // slot 2 of "Маса"
        EditorWindow &e = s.open();
        clickEntry(&e, "ListObekt", 1);
        s.dialogs->takeCalls();
        s.dialogs->answerOpenFile(photo);
        press(&e, "CommandButton11");

        QStringList shown;
        QTRY_VERIFY((shown += failuresShown(*s.dialogs)).size() >= 1);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("Снимката не е записана като „" + QDir::toNativeSeparators(s.picture(4, 3))
                                   + "“: на мястото на файла има папка"),
                 qPrintable(shown[0]));
        QVERIFY(child<PictureFrame>(&e, "Img")->file() != photo); // not shown as the slot's picture
        QVERIFY(QDir(s.pictures()).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty()); // no temporary left

        // Selected again, the object's page markup does not name the missing picture.
        clickEntry(&e, "ListObekt", 0);
        clickEntry(&e, "ListObekt", 1);
        const QString markup = s.cat().text(4, 1 + catalogue::LinkLine);
        QVERIFY(!markup.isEmpty());
        QVERIFY2(!markup.contains("4_3.JPG"), qPrintable(markup));
        QVERIFY(failuresShown(*s.dialogs).isEmpty());
    }

    void deletionGoesOnAndTellsOnce()
    {
        EditorSession s;
        // "Лампи" at column 7: "Нощна" (row 3), "Лампион" (row 4), "Аплик" (row 5). The first
        // object is deleted; two of the second's pictures cannot take the first row's names.
        for (int slot : {2, 3})
            writeFile(s.picture(4, 7 + slot), QByteArray("Лампион ") + QByteArray::number(slot));
        writeFile(s.picture(5, 9), "Аплик 2");
        blockWithFolder(s.picture(3, 9));
        blockWithFolder(s.picture(3, 10));
        EditorWindow &e = s.open();
        clickEntry(&e, "ListTip", 1);
        clickEntry(&e, "ListObekt", 0);
        QVERIFY(failuresShown(*s.dialogs).isEmpty());
        s.dialogs->answerMessage(MessageAnswer::Ok);
        press(&e, "IztriiObekt");

        QStringList shown;
        QTRY_VERIFY((shown += failuresShown(*s.dialogs)).size() >= 1);
        QCOMPARE(shown.size(), 1);
        for (int column : {9, 10})
            QVERIFY2(shown[0].contains(QString("Снимката „%1“ не е преименувана на „3_%2.JPG“: на мястото на файла има папка")
                                           .arg(QDir::toNativeSeparators(s.picture(4, column)))
                                           .arg(column)),
                     qPrintable(shown[0]));
        // The rest of the deletion was done: the objects moved up, and "Аплик"'s picture with it.
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 2);
        QCOMPARE(s.cat().text(3, 7), QString("Лампион"));
        QCOMPARE(fileBytes(s.picture(4, 9)), QByteArray("Аплик 2"));
        QVERIFY(!QFile::exists(s.picture(5, 9)));
    }
};

QTEST_MAIN(TestPictureFailures)
#include "test_picturefailures.moc"

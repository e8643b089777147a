// A new user's first site, from start to page, through the windows only: a fresh site folder
// made by the start window, a new type with three objects, their pictures and links, one
// object deleted, the page generated. The page equals the one `veltor --generate` writes
// from the saved workbook; headless Chromium then checks it (site_endtoend_browser).
#include "editordriver.h"

#include "site/defaultsite.h"
#include "start/startwindow.h"
#include "workbook/workbook.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

using namespace veltor;
using namespace veltor::driver;


class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void firstSiteFromStartToPage()
    {
        const QString folder = QStringLiteral(VELTOR_E2E_SITE);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QTemporaryDir chosen; // where the user keeps the pictures chosen for the objects
        ScriptedDialogs dialogs;

        StartWindow start(folder, dialogs, createDefaultSite);
        QVERIFY(start.start()); // the folder has no workbook: the default site is offered, OK
        QVERIFY(QFile::exists(folder + QStringLiteral("/Baza.xls")));
        start.show();
        press(&start, "Command1");
        QPointer<EditorWindow> e = start.catalogueEditor();
        QVERIFY(e);
        QApplication::setActiveWindow(e);
        auto *types = child<QListWidget>(e, "ListTip");
        auto *objects = child<QListWidget>(e, "ListObekt");
        const int typesBefore = types->count();

        press(e, "DobaviTip");
        typeInto(e, "TextTip", QStringLiteral("Вази"));
        QTRY_COMPARE(types->count(), typesBefore + 1); // the timer selects the new type
        QTRY_COMPARE(types->currentItem()->text(), QStringLiteral("Вази"));
        QCOMPARE(objects->count(), 0);

        const QStringList names = {QStringLiteral("Ваза"), QStringLiteral("Купа"), QStringLiteral("Кана")};
        press(e, "DobaviObekt");
        for (int i = 0; i < names.size(); ++i) {
            typeInto(e, "TextObekt", names[i]);
            if (i + 1 < names.size())
                QTest::keyClick(child<QLineEdit>(e, "TextObekt"), Qt::Key_Return); // the next one
        }
        QCOMPARE(objects->count(), 3);

        // Ваза and Кана stay; the site check (--object-texts) looks for these on the page.
        const QList<QStringList> pictureTexts = {{QStringLiteral("Синя ваза"), QStringLiteral("ръчна изработка")},
                                                 {QStringLiteral("Купа")},
                                                 {QStringLiteral("Кана"), QStringLiteral("1 литър")}};
        const QList<QStringList> mainTexts = {{QStringLiteral("Висока \"керамична\" ваза"), QStringLiteral("за цветя")},
                                              {QStringLiteral("Купа за плодове")},
                                              {QStringLiteral("Кана от \"глина\""), QStringLiteral("за вода")}};
        const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::magenta, Qt::cyan, Qt::yellow};
        for (int i = 0; i < names.size(); ++i) {
            clickEntry(e, "ListObekt", i);
            QCOMPARE(child<QLineEdit>(e, "TextObekt")->text(), names[i]);
            for (int slot = 1; slot <= (i == 0 ? 2 : 1); ++slot) {
                const QString picture = chosen.filePath(QStringLiteral("snimka%1-%2.jpg").arg(i).arg(slot));
                SiteFixture::writePicture(picture, QSize(320, 240), colours[2 * i + slot - 1]);
                dialogs.answerOpenFile(picture);
                press(e, slot == 1 ? "CommandButton10" : "CommandButton11");
            }
            typeInto(e, "PutSarvar", QStringLiteral("https://example.com/vazi/"));
            typeInto(e, "ImeFile", QStringLiteral("obekt%1.html").arg(i + 1));
            // The texts: the picture text in its box, opened once, and the main text, each
            // on two lines, the main text with quotes.
            if (!child<QCheckBox>(e, "CheckBox1")->isChecked())
                QTest::mouseClick(child<QCheckBox>(e, "CheckBox1"), Qt::LeftButton);
            typeLines(e, "Text2", pictureTexts[i]);
            typeLines(e, "Text", mainTexts[i]);
        }
        QCOMPARE(child<QPlainTextEdit>(e, "Text")->toPlainText(), QStringLiteral("Кана от ``глина``\nза вода"));

        clickEntry(e, "ListObekt", 1);
        dialogs.takeCalls();
        dialogs.answerMessage(MessageAnswer::Ok);
        press(e, "IztriiObekt");
        QCOMPARE(dialogs.calls().first().prompt, QStringLiteral("Изтриване на обект Купа"));
        QCOMPARE(objects->count(), 2);
        QCOMPARE(objects->item(1)->text(), QStringLiteral("Кана"));

        dialogs.takeCalls();
        press(e, "CommandButton3"); // the proposed name, index
        QCOMPARE(dialogs.calls().last().title, QStringLiteral("СВЪРШЕНА РАБОТА!"));
        const QByteArray page = fileBytes(folder + QStringLiteral("/index.html"));
        QVERIFY(!page.isEmpty());

        e->close(); // saves the workbook
        QTRY_VERIFY(e.isNull());
        QVERIFY(start.isVisible());
        start.close(); // and lets go of it

        // The program without a window writes the same page from the saved workbook.
        QProcess veltor;
        veltor.start(QStringLiteral(VELTOR_BIN), {QStringLiteral("--generate"), QStringLiteral("catalogue"),
                                                  QStringLiteral("--name"), QStringLiteral("headless"),
                                                  QStringLiteral("--site"), folder});
        QVERIFY(veltor.waitForFinished(60000));
        QVERIFY2(veltor.exitCode() == 0, veltor.readAllStandardError().constData());
        QCOMPARE(fileBytes(folder + QStringLiteral("/headless.html")), page);
        QFile::remove(folder + QStringLiteral("/headless.html"));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "test_endtoend.moc"

// The start window: its look, start-up with the retry and the default-site offer, opening
// the editors and ending the program.
#include "sitefixture.h"

#include "editor/editorwindow.h"
#include "platform/scripteddialogs.h"
#include "start/connection.h"
#include "start/startwindow.h"
#include "workbook/application.h"
#include "workbook/error.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace veltor;

class TestStartWindow : public QObject {
    Q_OBJECT

private slots:
    // A test may leave a spreadsheet application running. Cleanup attaches to it and quits it, and
    // ignores the WorkbookError thrown when none is running.
    void cleanup()
    {
        try {
            Application::attach()->quit();
        } catch (const WorkbookError &) {
        }
    }

    void looksAsDesigned()
    {
        ScriptedDialogs dialogs;
        // The window is built on "." without start(). Only its name, title, colours and captions
        // are checked.
        StartWindow w(QStringLiteral("."), dialogs);
        QCOMPARE(w.objectName(), QStringLiteral("Form2"));
        QCOMPARE(w.windowTitle(), QStringLiteral("САЙТ ВЕЛТОР"));
        QCOMPARE(w.palette().color(QPalette::Window), QColor(255, 128, 0));
        auto *c1 = w.findChild<QPushButton *>(QStringLiteral("Command1"));
        auto *c2 = w.findChild<QPushButton *>(QStringLiteral("Command2"));
        QCOMPARE(c1->text(), QStringLiteral("ПРИЛОЖЕН  САЙТ  С  АКТИВНИ  ЛИНКОВЕ"));
        QCOMPARE(c2->text(), QStringLiteral("РЕКЛАМЕН  САЙТ "));
        QCOMPARE(c1->palette().color(QPalette::Button), QColor(255, 255, 192));
        QCOMPARE(c2->palette().color(QPalette::Button), QColor(128, 255, 255));
        w.show();
        // Once shown, Command1 must lie wholly above Command2.
        QVERIFY(c1->geometry().bottom() < c2->geometry().top());
    }

    void attachesToRunningApplication()
    {
        SiteFixture site;
        ScriptedDialogs dialogs;
        StartWindow w(site.folder(), dialogs);
        // With the fixture's application already running, start() attaches to that application and
        // shows no dialog.
        QVERIFY(w.start());
        QCOMPARE(w.application(), site.application());
        QVERIFY(dialogs.calls().isEmpty());
    }

    // Without a workbook the second attempt fails too: start-up ends with the reason shown.
    void failedStartShowsReason_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("nothing running") << false;
        QTest::newRow("running, sheet missing") << true;
    }
    void failedStartShowsReason()
    {
        QFETCH(bool, running);
        QTemporaryDir dir;
        // In the "sheet missing" row, a running application holds a Baza.xls workbook with only a
        // TABLICA sheet.
        if (running) {
            auto app = Application::create();
            auto wb = Workbook::createNew({QStringLiteral("TABLICA")});
            wb->setPath(dir.filePath(QStringLiteral("Baza.xls")));
            app->workbooks().add(std::move(wb));
        }
        ScriptedDialogs dialogs;
        StartWindow w(dir.path(), dialogs);
        QVERIFY(!w.start());
        // Exactly one critical message with the program's title is shown. Its prompt is longer
        // than 40 characters because the reason follows the fixed opening.
        QCOMPARE(dialogs.calls().size(), 1);
        const auto call = dialogs.calls().first();
        QCOMPARE(call.title, QStringLiteral("САЙТ ВЕЛТОР"));
        QCOMPARE(call.icon, MessageIcon::Critical);
        QVERIFY(call.prompt.contains(QStringLiteral("Програмата не може да започне работа")));
        QVERIFY(call.prompt.length() > 40); // the reason follows
    }

    void folderWithoutWorkbookOffersDefaultSite_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void folderWithoutWorkbookOffersDefaultSite()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        QStringList made;
        // Stands in for the default site: the new workbook is there once the maker ran.
        SiteMaker maker = [&made](const QString &folder) {
            made << folder;
            auto app = Application::create();
            auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"),
                                           QStringLiteral("TABLICA1"), QStringLiteral("SABIRANE1")});
            wb->setPath(folder + QStringLiteral("/Baza.xls"));
            app->workbooks().add(std::move(wb));
        };
        ScriptedDialogs dialogs;
        // The single scripted answer settles the OkCancel offer, whose prompt names Baza.xls. On
        // Cancel, start() returns false and the maker is never called, so made stays empty.
        dialogs.answerMessage(accept ? MessageAnswer::Ok : MessageAnswer::Cancel);
        StartWindow w(dir.path(), dialogs, maker);
        QCOMPARE(w.start(), accept);
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().first().buttons, MessageButtons::OkCancel);
        QVERIFY(dialogs.calls().first().prompt.contains(QStringLiteral("Baza.xls")));
        QCOMPARE(made, accept ? QStringList{dir.path()} : QStringList{});
    }

    void failingSiteMakerEndsStartWithReason()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        dialogs.answerMessage(MessageAnswer::Ok);
        // The maker throws after the offer is accepted. start() then returns false and shows a
        // second, critical message that carries the exception's text.
        StartWindow w(dir.path(), dialogs, [](const QString &) {
            throw WorkbookError(QStringLiteral("Папката е само за четене."));
        });
        QVERIFY(!w.start());
        QCOMPARE(dialogs.calls().size(), 2);
        QVERIFY(dialogs.calls().last().prompt.contains(QStringLiteral("Папката е само за четене.")));
        QCOMPARE(dialogs.calls().last().icon, MessageIcon::Critical);
    }

    void buttonsOpenEditorsAndClosingReturns()
    {
        SiteFixture site;
        ScriptedDialogs dialogs;
        StartWindow w(site.folder(), dialogs);
        QVERIFY(w.start());
        w.show();
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        // A QPointer becomes null once the editor is deleted. QTRY_VERIFY waits for that after the
        // close.
        QPointer<EditorWindow> formP = w.catalogueEditor();
        QVERIFY(formP);
        QVERIFY(formP->isVisible());
        QCOMPARE(formP->variant().catalogueSheet, QStringLiteral("TABLICA"));
        // Opening an editor hides the start window and the spreadsheet application. Closing the
        // editor shows the start window again.
        QVERIFY(!w.isVisible());
        QVERIFY(!site.application()->isVisible()); // the editor hid the spreadsheet again
        formP->close();
        QVERIFY(w.isVisible());
        QTRY_VERIFY(!formP); // deleted on close

        QTest::mouseClick(w.Command2, Qt::LeftButton);
        QPointer<EditorWindow> formR = w.advertisingEditor();
        QVERIFY(formR);
        QCOMPARE(formR->variant().catalogueSheet, QStringLiteral("TABLICA1"));
        QVERIFY(!w.isVisible()); // hidden by the editor's loading
        // Closing the start window closes the editor and ends the spreadsheet application.
        w.close();
        // formR may already be deleted, so the null test comes before isVisible.
        QVERIFY(!formR || !formR->isVisible());
        QVERIFY_THROWS_EXCEPTION(WorkbookError, Application::attach());
        QVERIFY(dialogs.calls().isEmpty());
    }

    // Closing the program while an editor's save fails: the editor asks, and kept open it
    // keeps the program and the workbook running; closed without saving, the program ends.
    void closingWithFailingSave_data()
    {
        QTest::addColumn<bool>("closeAnyway");
        QTest::newRow("editor kept open") << false;
        QTest::newRow("closed without saving") << true;
    }
    void closingWithFailingSave()
    {
        QFETCH(bool, closeAnyway);
        SiteFixture site;
        ScriptedDialogs dialogs;
        StartWindow w(site.folder(), dialogs);
        QVERIFY(w.start());
        w.show();
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QPointer<EditorWindow> formP = w.catalogueEditor();
        QVERIFY(formP);
        auto *name = formP->findChild<QLineEdit *>(QStringLiteral("TextObekt"));
        name->setFocus();
        // One key event types "!" into the focused name box. The edit reaches cell (3, 1) of
        // TABLICA at once, turning "Стол" into "Стол!".
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QStringLiteral("!"), Qt::NoModifier);
        Sheet &cat = site.catalogue(Variant::catalogue());
        QCOMPARE(cat.text(3, 1), QStringLiteral("Стол!"));
        const QString file = site.folder() + QStringLiteral("/Baza.xls");
        // A directory at the workbook file's path makes saving fail.
        QVERIFY(QDir().mkdir(file)); // stands where the workbook file goes
        // This is the answer to the editor's question with an action: true means close without
        // saving.
        dialogs.answerAction(closeAnyway);

        // close() returns whether the program actually ended.
        QCOMPARE(w.close(), closeAnyway);

        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().first().kind, ScriptedDialogs::Kind::MessageWithAction);
        if (closeAnyway) {
            QVERIFY(!formP || !formP->isVisible());
            QVERIFY_THROWS_EXCEPTION(WorkbookError, Application::attach());
            return;
        }
        // Kept open, the editor stays visible, the same application is still attached, and the
        // edit remains in the sheet of a workbook marked as modified.
        QVERIFY(formP && formP->isVisible());
        QCOMPARE(Application::attach(), w.application()); // still running, with the workbook
        QCOMPARE(cat.text(3, 1), QStringLiteral("Стол!"));
        QVERIFY(site.workbook().isModified());
        // Once the cause is gone the program closes, saving on the way.
        QVERIFY(QDir().rmdir(file));
        QVERIFY(w.close());
        QVERIFY_THROWS_EXCEPTION(WorkbookError, Application::attach());
        QCOMPARE(Workbook::open(file, Workbook::OpenMode::ReadOnly)->sheet(QStringLiteral("TABLICA")).text(3, 1),
                 QStringLiteral("Стол!"));
        QCOMPARE(dialogs.calls().size(), 1);
    }

    void editorThatCannotLoadReportsAndStays()
    {
        SiteFixture site;
        ScriptedDialogs dialogs;
        StartWindow w(site.folder(), dialogs);
        QVERIFY(w.start());
        w.show();
        // The advertising editor needs TABLICA1, which this workbook lacks now.
        auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE")});
        site.application()->workbooks().closeAll();
        wb->setPath(site.folder() + QStringLiteral("/Baza.xls"));
        site.application()->workbooks().add(std::move(wb));
        QTest::mouseClick(w.Command2, Qt::LeftButton);
        // No editor is kept and the start window stays visible. The one message shown names the
        // missing sheet.
        QVERIFY(!w.advertisingEditor());
        QVERIFY(w.isVisible());
        QCOMPARE(dialogs.calls().size(), 1);
        QVERIFY(dialogs.calls().first().prompt.contains(QStringLiteral("TABLICA1")));
    }
};

QTEST_MAIN(TestStartWindow)
#include "test_startwindow.moc"

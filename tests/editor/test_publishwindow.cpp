// The "ПУБЛИКУВАНЕ" button from the editor window: its settings dialog filled as a user fills
// it, the upload to a loopback FTP server in the background, the closing message; then the
// published page fetched back over HTTP from the server's folder and checked in headless
// Chromium.
#include "editordriver.h"
#include "publishing/publishdialog.h"
#include "publishing/publishing.h"
#include "site/defaultsite.h"
#include "start/startwindow.h"

#include <QComboBox>
#include <QDirIterator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "../publish/servers.h"

using namespace veltor;
using namespace veltor::driver;
using namespace testservers;

namespace {

// The site's files as the page and the picture folder hold them, by relative path.
QMap<QString, QByteArray> published(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (relative == QLatin1String("index.html") || relative.startsWith(QLatin1String("Kartini/")))
            files[relative] = fileBytes(path);
    }
    return files;
}

// Fills the settings dialog once it is open and presses "ПУБЛИКУВА".
void fillSettingsWhenShown(int protocol, int port)
{
    QTimer::singleShot(0, [protocol, port] {
        auto *dialog = qobject_cast<PublishDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        child<QComboBox>(dialog, "Protocol")->setCurrentIndex(protocol);
        QTest::keyClicks(child<QLineEdit>(dialog, "Host"), QStringLiteral("127.0.0.1"));
        child<QSpinBox>(dialog, "Port")->setValue(port);
        QTest::keyClicks(child<QLineEdit>(dialog, "User"), QStringLiteral("veltor"));
        QTest::keyClicks(child<QLineEdit>(dialog, "RemoteFolder"), QStringLiteral("www"));
        QTest::keyClicks(child<QLineEdit>(dialog, "Password"), QStringLiteral("secret"));
        dialog->grab().save(QStringLiteral("PublishDialog-%1.png").arg(protocol)); // for a look, beside the test
        press(dialog, "PublishButton");
    });
}

} // namespace

class TestPublishWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // never the tester's own keyring
    }

    void publishesFromTheWindow_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("acceptKey");
        QTest::newRow("FTP") << 0 << true;
        QTest::newRow("FTPS, the new certificate accepted") << 1 << true;
        QTest::newRow("FTPS, the new certificate refused") << 1 << false;
    }

    void publishesFromTheWindow()
    {
        QFETCH(int, protocol);
        QFETCH(bool, acceptKey);
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(site));
        FtpServer server(dir.filePath(QStringLiteral("server")), protocol == 1);
        QVERIFY(server.start());

        ScriptedDialogs dialogs;
        StartWindow start(site, dialogs, createDefaultSite);
        QVERIFY(start.start());
        start.show();
        press(&start, "Command1");
        QPointer<EditorWindow> e = start.catalogueEditor();
        QVERIFY(e);
        // The new button sits under "СЪЗДАВА HTML", inside the window.
        auto *button = child<QPushButton>(e, "Publikuvane");
        QCOMPARE(button->text(), QStringLiteral("ПУБЛИКУВАНЕ"));
        QVERIFY(e->rect().contains(button->geometry()));
        QCOMPARE(button->x(), child<QPushButton>(e, "CommandButton3")->x());
        QVERIFY(button->y() >= child<QPushButton>(e, "CommandButton3")->geometry().bottom());

        press(e, "CommandButton3"); // the page, under the proposed name index
        dialogs.takeCalls();
        auto *publishing = e->findChild<Publishing *>();
        QVERIFY(publishing);
        QSignalSpy finished(publishing, &Publishing::finished);
        if (protocol == 1)
            dialogs.answerMessage(acceptKey ? MessageAnswer::Ok : MessageAnswer::Cancel); // the certificate
        fillSettingsWhenShown(protocol, server.port);
        press(e, "Publikuvane");
        // The transfer runs in the background while the window keeps handling events.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        const auto calls = dialogs.takeCalls();
        if (!acceptKey) {
            QCOMPARE(finished.at(0).at(0).toBool(), false);
            QCOMPARE(calls.first().title, QStringLiteral("КЛЮЧ НА СЪРВЪРА"));
            QVERIFY(calls.first().prompt.contains(QStringLiteral("SHA-256:")));
            QCOMPARE(calls.last().title, QStringLiteral("ПУБЛИКУВАНЕТО НЕ Е ЗАВЪРШЕНО"));
            QVERIFY2(calls.last().prompt.contains(QStringLiteral("не е приет")), qPrintable(calls.last().prompt));
            QVERIFY(!QFileInfo::exists(server.root + QStringLiteral("/www/index.html")));
            e->close();
            return;
        }
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(calls.last().title, QStringLiteral("ПУБЛИКУВАНЕ"));
        QVERIFY2(calls.last().prompt.contains(QStringLiteral("Качени файлове: 15, изтрити: 0, непроменени: 0")),
                 qPrintable(calls.last().prompt));
        QCOMPARE(published(server.root + QStringLiteral("/www")), published(site));
        // The settings are kept for the next time, the password is not.
        const QByteArray settings = fileBytes(site + QStringLiteral("/.veltor-publish/catalogue.json"));
        QVERIFY(settings.contains("127.0.0.1"));
        QVERIFY(!settings.contains("secret"));

        // A second press finds its settings filled in; without a keyring only the password is asked again.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<PublishDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(child<QLineEdit>(dialog, "Host")->text(), QStringLiteral("127.0.0.1"));
            QVERIFY(child<QLineEdit>(dialog, "Password")->text().isEmpty());
            QTest::keyClicks(child<QLineEdit>(dialog, "Password"), QStringLiteral("secret"));
            press(dialog, "PublishButton");
        });
        press(e, "Publikuvane");
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
        QVERIFY(dialogs.takeCalls().last().prompt.contains(QStringLiteral("Качени файлове: 0, изтрити: 0, непроменени: 15")));
        e->close();
        QTRY_VERIFY(e.isNull());
        start.close();

        if (protocol == 0)
            checkInBrowser(server.root + QStringLiteral("/www"));
    }

private:
    // The page as a visitor gets it: over HTTP from the server's folder, in headless Chromium.
    void checkInBrowser(const QString &folder)
    {
#if defined(VELTOR_NODE) && defined(VELTOR_CHROMIUM)
        const int port = freePort();
        QProcess http;
        http.start(systemPython(), {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                                    QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                                    folder});
        QVERIFY(http.waitForStarted());
        QVERIFY(waitForPort(port, 20000));
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(QStringLiteral(VELTOR_NODE),
                    {QStringLiteral(VELTOR_CHECK_PAGES), QStringLiteral("--chromium"), QStringLiteral(VELTOR_CHROMIUM),
                     QStringLiteral("--out"), QStringLiteral(VELTOR_SHOTS),
                     QStringLiteral("--page"), QStringLiteral("catalogue=http://127.0.0.1:%1/index.html").arg(port)});
        const bool done = check.waitForFinished(180000);
        http.terminate();
        http.waitForFinished(5000);
        QVERIFY2(done && check.exitCode() == 0, check.readAll().constData());
#else
        Q_UNUSED(folder);
        QSKIP("node or chromium missing (scripts/test installs them)");
#endif
    }
};

QTEST_MAIN(TestPublishWindow)
#include "test_publishwindow.moc"

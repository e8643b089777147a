// veltor --publish against real servers on the loopback address, each started by the test.
#undef QT_NO_CAST_FROM_ASCII

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <pwd.h>

#include "servers.h"
#include "testfiles.h"

using namespace testservers;

namespace {

// exitCode stays -1 when the program crashed or was killed for taking too long.
struct Run {
    int exitCode = -1;
    QString out, err;
};

// The password comes through the environment, so no prompt is needed; the timeout is shortened for
// faster failures.
QProcessEnvironment publishEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTOR_PASSWORD", "secret");
    env.insert("VELTOR_PUBLISH_TIMEOUT", "10");
    env.remove("DBUS_SESSION_BUS_ADDRESS"); // never the tester's own keyring
    return env;
}

// A publish gets up to 180 seconds; after that it is killed, err reads "timed out" and exitCode
// stays -1.
Run runVeltor(const QStringList &arguments, const QProcessEnvironment &env = publishEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(VELTOR_BIN, arguments);
    Run r;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    // A crash maps to -1, so checks for exit code 1 tell a handled refusal from a crash.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString userName()
{
    // Falls back to USER when the effective uid has no passwd entry; this name is the SFTP login,
    // since sshd run as a user lets in only that user.
    const passwd *pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
}

// The files that make up the catalogue site, relative to the site folder or to the remote folder.
QMap<QString, QByteArray> siteFiles(const QString &folder, bool withOthers = false)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // By default only index.html and the Kartini folder count, so the server's notes.txt and
        // the local .veltor-publish folder stay out, while a foreign file inside Kartini is
        // counted.
        if (!withOthers && relative != "index.html" && !relative.startsWith("Kartini/"))
            continue;
        files[relative] = readFile(path);
    }
    return files;
}

// Upload names from the server's log, without the manifest and relative to the remote folder.
QStringList uploads(const Server &server, int from = 0)
{
    QStringList names;
    const QStringList all = server.renamedTo();
    // Starting at `from` lets a caller count only renames logged after an earlier
    // renamedTo().size().
    for (qsizetype i = from; i < all.size(); ++i) {
        QString name = all[i];
        // Cuts everything up to and including "/www/", so ".../server/root/www/Kartini/3_3.JPG"
        // becomes "Kartini/3_3.JPG" for both the absolute SFTP paths and the FTP ones.
        name = name.mid(name.indexOf("/www/") + 5);
        // Renames to names starting with ".veltor-" are the manifest's own traffic, not site
        // files.
        if (!name.startsWith(".veltor-"))
            names << name;
    }
    return names;
}

} // namespace

class TestPublishServers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void publishesOnlyWhatChanged_data();
    void publishesOnlyWhatChanged();
    void interruptedPublishLeavesWorkingSite_data();
    void interruptedPublishLeavesWorkingSite();
    void refusals_data();
    void refusals();
    void changedKeyStops_data();
    void changedKeyStops();

private:
    bool startServer(const QString &protocol, bool readOnly = false);
    Run publish(const QStringList &more = {}, const QProcessEnvironment &env = publishEnvironment());
    void generate();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Server> m_server;
    QString m_site, m_url, m_protocol;
    QStringList m_login;
};

void TestPublishServers::init()
{
    // The server is dropped before the temporary folder is replaced, so it stops while the folder
    // it serves still exists.
    m_server.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_site = m_dir->filePath("site");
    // Each data row starts from a freshly created and generated site in its own temporary folder.
    const Run made = runVeltor({"--new-site", m_site});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    generate();
}

void TestPublishServers::generate()
{
    const Run r = runVeltor({"--generate", "catalogue", "--site", m_site});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

bool TestPublishServers::startServer(const QString &protocol, bool readOnly)
{
    m_protocol = protocol;
    const QString dir = m_dir->filePath("server");
    if (protocol == "sftp") {
        // Without sshd and sftp-server the start fails and the test's QVERIFY fails.
        if (!SshServer::available())
            return false;
        auto ssh = std::make_unique<SshServer>(dir);
        ssh->readOnly = readOnly;
        // SFTP logs in with the key; FTP and FTPS use VELTOR_PASSWORD from the environment.
        m_login = {"--key", ssh->userKey};
        m_server = std::move(ssh);
    } else {
        m_server = std::make_unique<FtpServer>(dir, protocol == "ftps", readOnly);
        m_login.clear();
    }
    // The remote folder must exist before publishing, since the URL points into it.
    QDir().mkpath(m_server->root + "/www");
    if (!m_server->start())
        return false;
    if (protocol == "sftp")
        m_url = QString("sftp://%1@127.0.0.1:%2%3/www").arg(userName()).arg(m_server->port).arg(m_server->root);
    else
        m_url = QString("%1://veltor@127.0.0.1:%2/www").arg(protocol).arg(m_server->port);
    return true;
}

Run TestPublishServers::publish(const QStringList &more, const QProcessEnvironment &env)
{
    // Every publish carries the login options chosen by startServer.
    return runVeltor(QStringList{"--publish", "catalogue", "--site", m_site, "--to", m_url} + m_login + more, env);
}

void TestPublishServers::publishesOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::newRow("FTP") << "ftp";
    QTest::newRow("FTPS") << "ftps";
    QTest::newRow("SFTP") << "sftp";
}

void TestPublishServers::publishesOnlyWhatChanged()
{
    QFETCH(QString, protocol);
    QVERIFY(startServer(protocol));
    const QString www = m_server->root + "/www";
    // Files the server held before we came.
    QDir().mkpath(www + "/Kartini");
    // Files the publish did not send, used to check they are kept and never deleted.
    writeFile(www + "/Kartini/theirs.jpg", "not ours");
    writeFile(www + "/notes.txt", "not ours either");

    // First publish: the server holds the site file for file.
    Run r = publish({"--accept-new-key"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
    const auto local = siteFiles(m_site);
    QCOMPARE(local.size(), 15);
    // 15 own files plus theirs.jpg inside Kartini; notes.txt is outside what siteFiles counts.
    QCOMPARE(siteFiles(www).size(), 16);
    QCOMPARE(siteFiles(www).value("Kartini/theirs.jpg"), QByteArray("not ours"));
    for (auto it = local.begin(); it != local.end(); ++it)
        QVERIFY2(siteFiles(www).value(it.key()) == it.value(), qPrintable(it.key()));
    QVERIFY2(r.out.contains("Качени файлове: 15, изтрити: 0, непроменени: 0"), qPrintable(r.out));
    QStringList sent = uploads(*m_server);
    QCOMPARE(sent.size(), 15);
    QCOMPARE(sent.last(), QString("index.html")); // the page after all its pictures
    // Uploads go to temporary names first and end with a rename, so none of those names may
    // remain.
    const QStringList leftovers = QDir(www + "/Kartini").entryList({".veltor-tmp-*"}, QDir::Files | QDir::Hidden);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(',')));

    // Nothing changed: nothing goes up.
    int seen = int(m_server->renamedTo().size());
    r = publish();
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("Качени файлове: 0, изтрити: 0, непроменени: 15, изпратени байта: 0"), qPrintable(r.out));
    QVERIFY(uploads(*m_server, seen).isEmpty());

    // One picture and one text change: exactly those files go up.
    writeFile(m_site + "/Kartini/3_3.JPG", readFile(m_site + "/Kartini/4_3.JPG") + "changed");
    QProcess cells;
    // Editing cell A2 of the sheet and generating again changes index.html.
    cells.start(VELTOR_CELLS_BIN, {"set", m_site + "/Baza.xls", "TABLICA", "A2", "Нови вази"});
    QVERIFY(cells.waitForFinished(30000) && cells.exitCode() == 0);
    generate();
    QVERIFY(readFile(m_site + "/index.html") != local["index.html"]);
    seen = int(m_server->renamedTo().size());
    r = publish();
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    sent = uploads(*m_server, seen);
    // Exactly the two changed files, the picture before the page.
    QCOMPARE(sent, QStringList({"Kartini/3_3.JPG", "index.html"}));
    QCOMPARE(siteFiles(www).value("Kartini/3_3.JPG"), readFile(m_site + "/Kartini/3_3.JPG"));
    QCOMPARE(siteFiles(www).value("index.html"), readFile(m_site + "/index.html"));

    // An object's pictures gone locally go from the server too; the server's own files stay.
    QVERIFY(QFile::remove(m_site + "/Kartini/5_8.JPG"));
    QVERIFY(QFile::remove(m_site + "/Kartini/5_9.JPG"));
    r = publish({"--dry-run"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // A dry run lists each file it would delete on a line starting with "- ".
    QVERIFY2(r.out.contains("- Kartini/5_8.JPG\n") && r.out.contains("- Kartini/5_9.JPG\n"), qPrintable(r.out));
    QVERIFY(QFileInfo::exists(www + "/Kartini/5_8.JPG")); // a dry run changes nothing
    r = publish();
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Two deletions leave 15 - 2 = 13 files unchanged.
    QVERIFY2(r.out.contains("Качени файлове: 0, изтрити: 2, непроменени: 13"), qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(www + "/Kartini/5_8.JPG"));
    QVERIFY(!QFileInfo::exists(www + "/Kartini/5_9.JPG"));
    QCOMPARE(readFile(www + "/Kartini/theirs.jpg"), QByteArray("not ours"));
    QCOMPARE(readFile(www + "/notes.txt"), QByteArray("not ours either"));

    // A lost local manifest: the server's copy spares the upload of everything again.
    QVERIFY(QDir(m_site + "/.veltor-publish").removeRecursively());
    seen = int(m_server->renamedTo().size());
    r = publish({"--accept-new-key"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("Качени файлове: 0, изтрити: 0, непроменени: 13"), qPrintable(r.out));
    QVERIFY(uploads(*m_server, seen).isEmpty());
}

void TestPublishServers::interruptedPublishLeavesWorkingSite_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("stopServer"); // else the program is killed
    QTest::addColumn<int>("connections");
    QTest::newRow("FTP, program killed") << "ftp" << false << 1;
    QTest::newRow("FTP, program killed while four connections send") << "ftp" << false << 4;
    QTest::newRow("FTP, server stopped and back") << "ftp" << true << 1;
    QTest::newRow("FTPS, program killed") << "ftps" << false << 1;
    QTest::newRow("SFTP, program killed") << "sftp" << false << 1;
    QTest::newRow("SFTP, program killed while four connections send") << "sftp" << false << 4;
    QTest::newRow("SFTP, server stopped and back") << "sftp" << true << 1;
}

void TestPublishServers::interruptedPublishLeavesWorkingSite()
{
    QFETCH(QString, protocol);
    QFETCH(bool, stopServer);
    QFETCH(int, connections);
    QVERIFY(startServer(protocol));
    QProcessEnvironment env = publishEnvironment();
    env.insert("VELTOR_PUBLISH_CONNECTIONS", QString::number(connections));
    const QString www = m_server->root + "/www";
    const QByteArray picture = readFile(m_site + "/Kartini/3_2.JPG");
    // A site big enough to be caught in the middle.
    constexpr int Extra = 300;
    // 300 extra pictures make the publish long enough to interrupt midway; each differs by its
    // number.
    for (int i = 0; i < Extra; ++i)
        writeFile(QString("%1/Kartini/extra%2.JPG").arg(m_site).arg(i), picture + QByteArray::number(i));
    Run r = publish({"--accept-new-key"}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QByteArray oldPage = readFile(www + "/index.html");

    // Every picture changes and so does the page.
    for (int i = 0; i < Extra; ++i)
        writeFile(QString("%1/Kartini/extra%2.JPG").arg(m_site).arg(i), picture + "new" + QByteArray::number(i));
    writeFile(m_site + "/index.html", readFile(m_site + "/index.html") + "<!-- new -->");

    const int before = int(m_server->renamedTo().size());
    QProcess program;
    program.setProcessEnvironment(env);
    // Started directly rather than through runVeltor, so the test can act while it runs.
    program.start(VELTOR_BIN, QStringList{"--publish", "catalogue", "--site", m_site, "--to", m_url} + m_login);
    QVERIFY(program.waitForStarted());
    QDeadlineTimer deadline(60000);
    // Waits for 30 new renames, the 60-second deadline or the program's end, whichever comes
    // first.
    while (m_server->renamedTo().size() < before + 30 && !deadline.hasExpired() && program.state() != QProcess::NotRunning)
        QThread::msleep(5);
    QVERIFY2(program.state() != QProcess::NotRunning, "the publish ended before it could be interrupted");
    if (stopServer) {
        m_server->stop();
    } else {
        program.kill();
        program.waitForFinished();
    }
    // The live site works: the old page with every picture it names.
    QCOMPARE(readFile(www + "/index.html"), oldPage);
    const QRegularExpression reference("Kartini/([A-Za-z0-9_.]+)");
    // Every picture the old page names must still be on the server.
    for (auto it = reference.globalMatch(QString::fromLatin1(oldPage)); it.hasNext();) {
        const QString name = it.next().captured(1);
        QVERIFY2(QFileInfo::exists(www + "/Kartini/" + name), qPrintable(name));
    }
    const int doneBefore = int(uploads(*m_server, before).size());
    // Some but not all uploads landed, so the run really was cut off midway.
    QVERIFY(doneBefore > 0 && doneBefore < Extra);

    if (stopServer) {
        // Back on the same port while the program waits to try again: the same run finishes.
        QThread::msleep(500);
        // start reuses the kept port, so the same URL reaches the restarted server.
        QVERIFY(m_server->start());
        QVERIFY(program.waitForFinished(120000));
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
        // Extra + 1 = 301 files, counting those sent before the server stopped.
        QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).contains(QString("Качени файлове: %1,").arg(Extra + 1)));
    } else {
        // The next publish continues where the killed one stopped.
        const int seen = int(m_server->renamedTo().size());
        r = publish({}, env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList second = uploads(*m_server, seen);
        // Each connection may have had one file in place but not yet recorded.
        QVERIFY2(second.size() <= Extra + 1 - doneBefore + connections, qPrintable(QString::number(second.size())));
        QCOMPARE(second.last(), QString("index.html"));
    }
    QCOMPARE(siteFiles(www), siteFiles(m_site));
    const QStringList leftovers = QDir(www + "/Kartini").entryList({".veltor-tmp-*"}, QDir::Files | QDir::Hidden);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(',')));
}

void TestPublishServers::refusals_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("FTP, wrong password") << "ftp" << "password" << "не прие потребителското име, паролата или ключа";
    QTest::newRow("FTPS, wrong password") << "ftps" << "password" << "не прие потребителското име, паролата или ключа";
    QTest::newRow("SFTP, key not authorised") << "sftp" << "password" << "не прие потребителското име, паролата или ключа";
    QTest::newRow("FTP, folder not writable") << "ftp" << "readonly" << "не позволява запис";
    QTest::newRow("SFTP, folder not writable") << "sftp" << "readonly" << "не позволява запис";
    QTest::newRow("FTP, nothing listening") << "ftp" << "refused" << "отказа връзката";
}

void TestPublishServers::refusals()
{
    QFETCH(QString, protocol);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // The server is read-only only for the "readonly" rows.
    QVERIFY(startServer(protocol, fault == "readonly"));
    QProcessEnvironment env = publishEnvironment();
    if (fault == "password") {
        env.insert("VELTOR_PASSWORD", "wrong");
        if (protocol == "sftp")
            m_login = {"--key", static_cast<SshServer *>(m_server.get())->otherKey};
    }
    if (fault == "refused")
        m_server->stop();
    const Run r = runVeltor(QStringList{"--publish", "catalogue", "--site", m_site, "--to", m_url, "--accept-new-key"} + m_login, env);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refused publish must have written nothing.
    QVERIFY(!QFileInfo::exists(m_server->root + "/www/index.html"));
}

void TestPublishServers::changedKeyStops_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::newRow("FTPS certificate") << "ftps";
    QTest::newRow("SFTP host key") << "sftp";
}

void TestPublishServers::changedKeyStops()
{
    QFETCH(QString, protocol);
    QVERIFY(startServer(protocol));
    // Seen for the first time: shown, and nothing sent until accepted.
    Run r = publish();
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("не е приет") && r.err.contains("--accept-new-key"), qPrintable(r.err));
    QVERIFY2(r.err.contains(protocol == "sftp" ? "SHA256:" : "SHA-256:"), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(m_server->root + "/www/index.html"));

    r = publish({"--accept-new-key"});
    QVERIFY2(r.out.contains("Приет нов ключ"), qPrintable(r.out));
    const QByteArray settings = readFile(m_site + "/.veltor-publish/catalogue.json");
    // The settings keep the key's fingerprint but never the password from the environment.
    QVERIFY(settings.contains(protocol == "sftp" ? "SHA256:" : "sha256//"));
    QVERIFY(!settings.contains("secret"));

    // The same server with another key: stopped with a warning, even when told to accept new keys.
    m_server->stop();
    if (protocol == "sftp")
        static_cast<SshServer *>(m_server.get())->newHostKey();
    else
        static_cast<FtpServer *>(m_server.get())->newCertificate();
    // Removing the page lets the last check show that nothing was sent.
    QFile::remove(m_server->root + "/www/index.html");
    QVERIFY(m_server->start());
    r = publish({"--accept-new-key"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("ВНИМАНИЕ") && r.err.contains("друг ключ"), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(m_server->root + "/www/index.html"));
}

QTEST_GUILESS_MAIN(TestPublishServers)
#include "test_publish_servers.moc"

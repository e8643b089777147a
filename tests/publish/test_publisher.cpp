// The publishing logic against a server in memory: what goes up, in which order, what is
// removed, how manifests and the server's listing are weighed, retries, interruption.
#undef QT_NO_CAST_FROM_ASCII

#include "publish/publisher.h"
#include "publish/sitefiles.h"
#include "variants/variant.h"

#include <QTemporaryDir>
#include <QtTest>

#include "fakeserver.h"
#include "testfiles.h"

using namespace veltor;
using namespace veltor::publish;

class TestPublisher : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstPublishGoesUpThroughTemporaryNames();
    void manifestsAndListing_data();
    void manifestsAndListing();
    void removesOnlyWhatItPutThere();
    void droppedConnectionIsTriedAgain();
    void failureLeavesOldPageAndResumes();
    void cancelStopsBeforeThePage();
    void leftoversOfAnInterruptedRunGo();

private:
    PublishResult publish(const std::atomic<bool> *cancel = nullptr,
                          std::function<void(const PublishProgress &)> progress = {});
    PublisherOptions options() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_site;
    FakeServer m_server;
};

void TestPublisher::init()
{
    m_server = FakeServer();
    m_dir = std::make_unique<QTemporaryDir>();
    m_site = m_dir->path();
    QDir(m_site).mkpath("Kartini/more");
    writeFile(m_site + "/index.html", "<img src=\"Kartini/3_2.JPG\">");
    writeFile(m_site + "/reklama.html", "<img src=\"KartiniReklama/3_2.JPG\">"); // the other site's page
    writeFile(m_site + "/Kartini/3_2.JPG", "picture one");
    writeFile(m_site + "/Kartini/3_3.JPG", "picture two");
    writeFile(m_site + "/Kartini/more/x.gif", "gif");
    writeFile(m_site + "/Kartini/.journal", "hidden");
}

PublisherOptions TestPublisher::options() const
{
    PublisherOptions o;
    o.destination = "ftp://u@h:21/www";
    o.remoteManifest = ".veltor-catalogue.json";
    o.localManifestFile = m_site + "/.veltor-publish/catalogue-manifest.json";
    o.attempts = 3;
    o.firstPause = std::chrono::milliseconds(0);
    return o;
}

PublishResult TestPublisher::publish(const std::atomic<bool> *cancel, std::function<void(const PublishProgress &)> progress)
{
    PublisherOptions o = options();
    o.cancel = cancel;
    o.progress = std::move(progress);
    Publisher publisher(m_server, o);
    const auto local = collectSiteFiles(m_site, Variant::catalogue(), publisher.localManifest());
    return publisher.run(publisher.plan(local));
}

void TestPublisher::firstPublishGoesUpThroughTemporaryNames()
{
    const PublishResult r = publish();
    QCOMPARE(r.uploaded, 4);
    QCOMPARE(r.bytesSent, qint64(QByteArray("<img src=\"Kartini/3_2.JPG\">picture onepicture twogif").size()));
    QCOMPARE(m_server.changes(), QStringList({
        "upload Kartini/.veltor-tmp-3_2.JPG", "rename Kartini/.veltor-tmp-3_2.JPG Kartini/3_2.JPG",
        "upload Kartini/.veltor-tmp-3_3.JPG", "rename Kartini/.veltor-tmp-3_3.JPG Kartini/3_3.JPG",
        "upload Kartini/more/.veltor-tmp-x.gif", "rename Kartini/more/.veltor-tmp-x.gif Kartini/more/x.gif",
        "upload .veltor-tmp-index.html", "rename .veltor-tmp-index.html index.html"}));
    QCOMPARE(m_server.files.value("Kartini/3_3.JPG"), QByteArray("picture two"));
    QVERIFY(!m_server.files.contains("reklama.html"));
    QVERIFY(!m_server.files.contains("Kartini/.journal"));
    // The manifest on the server, under a temporary name first as well.
    QVERIFY(m_server.log.contains("rename .veltor-tmp-.veltor-catalogue.json .veltor-catalogue.json"));
    const Manifest onServer = Manifest::fromJson(m_server.files.value(".veltor-catalogue.json"));
    QCOMPARE(int(onServer.files.size()), 4);
    QCOMPARE(onServer.files.at("Kartini/3_2.JPG").size, qint64(11));
}

void TestPublisher::manifestsAndListing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("uploaded");
    QTest::newRow("nothing changed") << "" << QStringList();
    QTest::newRow("local manifest lost: the server's copy is used") << "lose local" << QStringList();
    QTest::newRow("server's manifest lost: the local copy is used") << "lose remote" << QStringList();
    QTest::newRow("both lost: everything again") << "lose both"
        << QStringList({"Kartini/3_2.JPG", "Kartini/3_3.JPG", "Kartini/more/x.gif", "index.html"});
    QTest::newRow("a file removed on the server behind our back") << "server lost picture" << QStringList({"Kartini/3_3.JPG"});
    QTest::newRow("a file of another size on the server") << "server changed picture" << QStringList({"Kartini/3_3.JPG"});
    QTest::newRow("another computer published other bytes since") << "other computer" << QStringList({"Kartini/3_3.JPG"});
    QTest::newRow("a local picture changed") << "local picture" << QStringList({"Kartini/3_2.JPG"});
}

void TestPublisher::manifestsAndListing()
{
    QFETCH(QString, change);
    QFETCH(QStringList, uploaded);
    publish();
    m_server.log.clear();
    const QString localManifest = options().localManifestFile;
    if (change == "lose local" || change == "lose both")
        QVERIFY(QFile::remove(localManifest));
    if (change == "lose remote" || change == "lose both")
        m_server.files.remove(".veltor-catalogue.json");
    if (change == "server lost picture")
        m_server.files.remove("Kartini/3_3.JPG");
    if (change == "server changed picture")
        m_server.files["Kartini/3_3.JPG"] = "someone else's bigger file";
    if (change == "other computer") {
        // Same size, other bytes, told by a newer manifest on the server.
        m_server.files["Kartini/3_3.JPG"] = "picture TWO";
        Manifest m = Manifest::fromJson(m_server.files.value(".veltor-catalogue.json"));
        m.files["Kartini/3_3.JPG"].hash = QByteArray(64, 'a');
        m.written = QDateTime::currentMSecsSinceEpoch() + 60000;
        m_server.files[".veltor-catalogue.json"] = m.toJson(false);
    }
    if (change == "local picture") {
        // Same size as before: only the time tells it changed. The file system's clock is
        // coarser than a test runs, so give the edit a time of its own, as a real one has.
        writeFile(m_site + "/Kartini/3_2.JPG", "picture 1!!");
        QFile edited(m_site + "/Kartini/3_2.JPG");
        QVERIFY(edited.open(QIODevice::ReadWrite));
        QVERIFY(edited.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    }
    const PublishResult r = publish();
    QStringList sent;
    for (const QString &line : m_server.changes())
        if (line.startsWith("rename"))
            sent << line.section(' ', 2);
    QCOMPARE(sent, uploaded);
    QCOMPARE(r.uploaded, int(uploaded.size()));
    QCOMPARE(r.unchanged, 4 - int(uploaded.size()));
    for (const char *path : {"index.html", "Kartini/3_2.JPG", "Kartini/3_3.JPG", "Kartini/more/x.gif"})
        QCOMPARE(m_server.files.value(QString(path)), readFile(m_site + "/" + path));
}

void TestPublisher::removesOnlyWhatItPutThere()
{
    m_server.files["notes.txt"] = "theirs";
    m_server.files["Kartini/theirs.jpg"] = "theirs";
    publish();
    m_server.log.clear();
    QVERIFY(QFile::remove(m_site + "/Kartini/3_3.JPG"));
    writeFile(m_site + "/index.html", "<img src=\"Kartini/3_2.JPG\"> new");
    const PublishResult r = publish();
    QCOMPARE(r.removed, 1);
    // The new page first, then the picture it no longer names.
    QCOMPARE(m_server.changes(), QStringList({"upload .veltor-tmp-index.html",
                                              "rename .veltor-tmp-index.html index.html",
                                              "remove Kartini/3_3.JPG"}));
    QCOMPARE(m_server.files.value("notes.txt"), QByteArray("theirs"));
    QCOMPARE(m_server.files.value("Kartini/theirs.jpg"), QByteArray("theirs"));
}

void TestPublisher::droppedConnectionIsTriedAgain()
{
    int drops = 0;
    m_server.fault = [&](const QString &line) {
        if (line == "upload Kartini/.veltor-tmp-3_3.JPG" && drops < 2) {
            ++drops;
            throw TransportError(Failure::Dropped, "dropped");
        }
    };
    QStringList retries;
    const PublishResult r = publish(nullptr, [&](const PublishProgress &p) {
        if (!p.retrying.isEmpty())
            retries << p.retrying;
    });
    QCOMPARE(r.uploaded, 4);
    QCOMPARE(m_server.reconnects, 2);
    QCOMPARE(retries.size(), 2);
    QCOMPARE(m_server.files.value("Kartini/3_3.JPG"), QByteArray("picture two"));

    // A fault that does not pass stops after the allowed attempts, with its own message.
    init();
    m_server.fault = [&](const QString &line) {
        if (line.startsWith("upload Kartini/.veltor-tmp-3_3"))
            throw TransportError(Failure::Timeout, "timeout");
    };
    try {
        publish();
        QFAIL("the publish did not fail");
    } catch (const TransportError &e) {
        QCOMPARE(e.failure(), Failure::Timeout);
    }
    QCOMPARE(m_server.log.filter("upload Kartini/.veltor-tmp-3_3").size(), 3);
}

void TestPublisher::failureLeavesOldPageAndResumes()
{
    publish();
    const QByteArray oldPage = m_server.files.value("index.html");
    writeFile(m_site + "/Kartini/3_2.JPG", "picture 1 new");
    writeFile(m_site + "/Kartini/3_3.JPG", "picture 2 new");
    writeFile(m_site + "/index.html", "<img src=\"Kartini/3_2.JPG\"> new");
    m_server.log.clear();
    // The server refuses the second picture: no retry helps, the page stays the old one.
    m_server.fault = [](const QString &line) {
        if (line.startsWith("upload Kartini/.veltor-tmp-3_3"))
            throw TransportError(Failure::DiskFull, "full");
    };
    QVERIFY_THROWS_EXCEPTION(TransportError, publish());
    QCOMPARE(m_server.log.filter("upload Kartini/.veltor-tmp-3_3").size(), 1);
    QCOMPARE(m_server.files.value("index.html"), oldPage);
    QCOMPARE(m_server.files.value("Kartini/3_2.JPG"), QByteArray("picture 1 new"));

    // The next publish sends only what the failed one did not.
    m_server.fault = nullptr;
    m_server.log.clear();
    const PublishResult r = publish();
    QCOMPARE(r.uploaded, 2);
    QCOMPARE(m_server.changes().filter("rename").size(), 2);
    QCOMPARE(m_server.files.value("index.html"), readFile(m_site + "/index.html"));
}

void TestPublisher::cancelStopsBeforeThePage()
{
    std::atomic<bool> cancel{false};
    try {
        publish(&cancel, [&](const PublishProgress &p) {
            if (p.filesDone == 1)
                cancel = true;
        });
        QFAIL("the publish was not cancelled");
    } catch (const TransportError &e) {
        QCOMPARE(e.failure(), Failure::Cancelled);
    }
    QVERIFY(!m_server.files.contains("index.html"));
    QVERIFY(m_server.files.contains("Kartini/3_2.JPG"));
    // What was done counts for the next run.
    const PublishResult r = publish();
    QCOMPARE(r.uploaded, 3);
}

void TestPublisher::leftoversOfAnInterruptedRunGo()
{
    publish();
    m_server.files["Kartini/.veltor-tmp-3_3.JPG"] = "half";
    m_server.log.clear();
    const PublishResult r = publish();
    QCOMPARE(r.removed, 0); // not a file of the site
    QCOMPARE(m_server.changes(), QStringList({"remove Kartini/.veltor-tmp-3_3.JPG"}));
}

QTEST_GUILESS_MAIN(TestPublisher)
#include "test_publisher.moc"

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
    void fewChangesRewriteOnlyTheChangesFile();
    void stepsAfterASavedManifestCount();
    void picturesGoUpAtOnce_data();
    void picturesGoUpAtOnce();
    void stopWhileSendingAtOnce_data();
    void stopWhileSendingAtOnce();

private:
    PublishResult publish(const std::atomic<bool> *cancel = nullptr,
                          std::function<void(const PublishProgress &)> progress = {});
    void addPictures(int count, const QByteArray &text);
    PublisherOptions options() const;
    Manifest serverView() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_site;
    FakeServer m_server;
    int m_connections = 1;
    bool m_refuseMore = false; // the server takes one connection only
    std::chrono::milliseconds m_checkpointEvery{120000};
};

void TestPublisher::init()
{
    m_server = FakeServer();
    m_connections = 1;
    m_refuseMore = false;
    m_checkpointEvery = std::chrono::milliseconds(120000);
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
    o.connections = m_connections;
    o.saveEvery = o.writeServerEvery = m_checkpointEvery;
    o.openConnection = [this] { return std::make_unique<FakeConnection>(m_server, m_refuseMore); };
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

// The server's manifest as a reader sees it: the whole file with the changes that name it.
Manifest TestPublisher::serverView() const
{
    Manifest m = Manifest::fromJson(m_server.files.value(".veltor-catalogue.json"));
    const auto changes = ManifestChanges::fromText(m_server.files.value(".veltor-catalogue.changes"));
    if (changes && changes->base == m.generation
        && changes->baseSize == m_server.files.value(".veltor-catalogue.json").size())
        changes->applyTo(m);
    return m;
}

void TestPublisher::manifestsAndListing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("uploaded");
    QTest::addColumn<bool>("readsWhole"); // the whole server manifest, not just its changes file
    QTest::newRow("nothing changed") << "" << QStringList() << false;
    QTest::newRow("local manifest lost: the server's copy is used") << "lose local" << QStringList() << true;
    QTest::newRow("server's manifest lost: the local copy is used") << "lose remote" << QStringList() << false;
    QTest::newRow("both lost: everything again") << "lose both"
        << QStringList({"Kartini/3_2.JPG", "Kartini/3_3.JPG", "Kartini/more/x.gif", "index.html"}) << false;
    QTest::newRow("a file removed on the server behind our back") << "server lost picture" << QStringList({"Kartini/3_3.JPG"}) << false;
    QTest::newRow("a file of another size on the server") << "server changed picture" << QStringList({"Kartini/3_3.JPG"}) << false;
    QTest::newRow("another computer published other bytes since") << "other computer" << QStringList({"Kartini/3_3.JPG"}) << true;
    QTest::newRow("another computer rewrote the whole manifest") << "other computer, whole" << QStringList({"Kartini/3_3.JPG"}) << true;
    QTest::newRow("the whole manifest replaced, the changes file left") << "old manifest back" << QStringList() << true;
    QTest::newRow("the changes file cut short") << "torn changes" << QStringList() << true;
    QTest::newRow("a local picture changed") << "local picture" << QStringList({"Kartini/3_2.JPG"}) << false;
}

void TestPublisher::manifestsAndListing()
{
    QFETCH(QString, change);
    QFETCH(QStringList, uploaded);
    QFETCH(bool, readsWhole);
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
        // Same size, other bytes, told by the newer changes of another computer's publish.
        m_server.files["Kartini/3_3.JPG"] = "picture TWO";
        auto c = ManifestChanges::fromText(m_server.files.value(".veltor-catalogue.changes"));
        QVERIFY(c);
        c->changes["Kartini/3_3.JPG"] = ManifestEntry{11, QByteArray(64, 'a'), 0};
        c->generation = "another computer's";
        c->written = QDateTime::currentMSecsSinceEpoch() + 60000;
        m_server.files[".veltor-catalogue.changes"] = c->toText();
    }
    if (change == "other computer, whole") {
        m_server.files["Kartini/3_3.JPG"] = "picture TWO";
        Manifest m = serverView();
        m.files["Kartini/3_3.JPG"].hash = QByteArray(64, 'a');
        m.written = QDateTime::currentMSecsSinceEpoch() + 60000;
        m.generation = "another computer's";
        m_server.files[".veltor-catalogue.json"] = m.toJson(false);
        ManifestChanges c;
        c.base = c.generation = m.generation;
        c.baseSize = m_server.files[".veltor-catalogue.json"].size();
        m_server.files[".veltor-catalogue.changes"] = c.toText();
    }
    if (change == "old manifest back") {
        // Something that knows nothing of the changes file put a manifest there.
        Manifest m = serverView();
        m.files.erase("Kartini/3_3.JPG");
        m_server.files[".veltor-catalogue.json"] = m.toJson(false);
    }
    if (change == "torn changes")
        m_server.files[".veltor-catalogue.changes"].chop(3);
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
    QCOMPARE(m_server.log.contains("read .veltor-catalogue.json"), readsWhole);
    // Whatever the server's manifest said before, it now tells what the server holds.
    const Manifest view = serverView();
    QCOMPARE(int(view.files.size()), 4);
    for (const auto &[path, entry] : view.files) {
        QCOMPARE(entry.size, qint64(m_server.files.value(path).size()));
        QCOMPARE(entry.hash, QCryptographicHash::hash(m_server.files.value(path), QCryptographicHash::Sha256).toHex());
    }
    // And the next publish, with nothing changed, reads and writes no manifest of the server's.
    m_server.log.clear();
    QCOMPARE(publish().uploaded, 0);
    QCOMPARE(m_server.log.filter(".veltor-catalogue.").join(','), QString("read .veltor-catalogue.changes"));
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

void TestPublisher::fewChangesRewriteOnlyTheChangesFile()
{
    // Enough pictures that a few changes are worth a file of their own.
    for (int i = 0; i < 1100; ++i)
        writeFile(QString("%1/Kartini/p%2.JPG").arg(m_site).arg(i), QByteArray::number(i));
    publish();
    const QByteArray whole = m_server.files.value(".veltor-catalogue.json");
    auto rewrote = [&](const QString &name) { return m_server.log.contains("rename .veltor-tmp-" + name + " " + name); };

    writeFile(m_site + "/Kartini/p7.JPG", "seven, changed");
    QVERIFY(QFile::remove(m_site + "/Kartini/p8.JPG"));
    m_server.log.clear();
    publish();
    QVERIFY(rewrote(".veltor-catalogue.changes"));
    QVERIFY(!rewrote(".veltor-catalogue.json"));
    QCOMPARE(m_server.files.value(".veltor-catalogue.json"), whole);
    Manifest view = serverView();
    QCOMPARE(view.files.at("Kartini/p7.JPG").size, qint64(14));
    QVERIFY(!view.files.count("Kartini/p8.JPG"));
    QCOMPARE(int(view.files.size()), 4 + 1099);

    // Many changes since the whole file was written: a new whole file, the changes start over.
    for (int i = 0; i < 1100; ++i)
        writeFile(QString("%1/Kartini/p%2.JPG").arg(m_site).arg(i), "new " + QByteArray::number(i));
    m_server.log.clear();
    publish();
    QVERIFY(rewrote(".veltor-catalogue.json"));
    QVERIFY(ManifestChanges::fromText(m_server.files.value(".veltor-catalogue.changes"))->changes.empty());
    view = serverView();
    QCOMPARE(int(view.files.size()), 4 + 1100);
    QCOMPARE(view.files.at("Kartini/p8.JPG").hash,
             QCryptographicHash::hash("new 8", QCryptographicHash::Sha256).toHex());
}

void TestPublisher::stepsAfterASavedManifestCount()
{
    m_checkpointEvery = std::chrono::milliseconds(0); // the whole local manifest after every file
    publish();
    // The removal comes after the last saved manifest: only the journal tells it.
    QVERIFY(QFile::remove(m_site + "/Kartini/3_3.JPG"));
    writeFile(m_site + "/index.html", "<img src=\"Kartini/3_2.JPG\"> new");
    QCOMPARE(publish().removed, 1);
    m_server.log.clear();
    const PublishResult r = publish();
    QCOMPARE(r.uploaded + r.removed, 0);
    // The local manifest with its journal still names the server's state.
    QCOMPARE(m_server.log.filter(".veltor-catalogue.").join(','), QString("read .veltor-catalogue.changes"));
}

void TestPublisher::addPictures(int count, const QByteArray &text)
{
    QString page = "<img src=\"Kartini/3_2.JPG\">";
    for (int i = 0; i < count; ++i) {
        writeFile(QString("%1/Kartini/p%2.JPG").arg(m_site).arg(i), text + QByteArray::number(i));
        page += QString("<img src=\"Kartini/p%1.JPG\">").arg(i);
    }
    writeFile(m_site + "/index.html", text + page.toUtf8());
}

void TestPublisher::picturesGoUpAtOnce_data()
{
    QTest::addColumn<bool>("refuseMore");
    QTest::addColumn<int>("mostAtOnce");
    QTest::newRow("four connections") << false << 2;
    QTest::newRow("the server takes one: its connection sends all") << true << 1;
}

void TestPublisher::picturesGoUpAtOnce()
{
    QFETCH(bool, refuseMore);
    QFETCH(int, mostAtOnce);
    addPictures(30, "a");
    m_connections = 4;
    m_refuseMore = refuseMore;
    m_checkpointEvery = std::chrono::milliseconds(0); // both manifests after every file
    m_server.sharing->overlap = true;
    m_server.sharing->patience = QDeadlineTimer(1000);
    const PublishResult r = publish();
    QCOMPARE(r.uploaded, 34);
    if (refuseMore)
        QCOMPARE(m_server.sharing->mostAtOnce.load(), 1);
    else
        QVERIFY(m_server.sharing->mostAtOnce >= mostAtOnce);
    // Every file in place, once, the page after every picture.
    const QStringList renames = m_server.changes().filter("rename ");
    QCOMPARE(renames.size(), 34);
    QCOMPARE(renames.last(), QString("rename .veltor-tmp-index.html index.html"));
    QCOMPARE(QSet<QString>(renames.begin(), renames.end()).size(), 34);
    QCOMPARE(m_server.files.value("index.html"), readFile(m_site + "/index.html"));
    for (int i = 0; i < 30; ++i)
        QCOMPARE(m_server.files.value(QString("Kartini/p%1.JPG").arg(i)), "a" + QByteArray::number(i));
    QCOMPARE(int(serverView().files.size()), 34);
    QVERIFY(!m_server.sharing->ownShared);
    // The checkpoints on the way went to the server over its one connection.
    QVERIFY(m_server.log.filter("rename .veltor-tmp-.veltor-catalogue.").size() > 2);
}

void TestPublisher::stopWhileSendingAtOnce_data()
{
    QTest::addColumn<bool>("cancel"); // else one connection meets a full disk
    QTest::newRow("cancelled") << true;
    QTest::newRow("a connection fails") << false;
}

void TestPublisher::stopWhileSendingAtOnce()
{
    QFETCH(bool, cancel);
    addPictures(40, "old");
    publish();
    const QByteArray oldPage = m_server.files.value("index.html");
    addPictures(40, "newer"); // another size: the test runs faster than the file system's clock
    m_connections = 4;
    m_server.log.clear();
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    m_server.fault = [&](const QString &line) {
        if (!line.startsWith("upload Kartini/"))
            return;
        if (++sent == 12 && !cancel)
            throw TransportError(Failure::DiskFull, "full");
    };
    try {
        publish(&stop, [&](const PublishProgress &p) {
            if (cancel && p.filesDone >= 10)
                stop = true;
        });
        QFAIL("the publish went through");
    } catch (const TransportError &e) {
        QCOMPARE(e.failure(), cancel ? Failure::Cancelled : Failure::DiskFull);
    }
    // Stopped well before the end, the old page still live with every picture it names.
    QVERIFY2(sent < 30, qPrintable(QString::number(sent)));
    QCOMPARE(m_server.files.value("index.html"), oldPage);
    for (int i = 0; i < 40; ++i)
        QVERIFY(m_server.files.contains(QString("Kartini/p%1.JPG").arg(i)));

    // The next publish sends only what is left, the page last.
    m_server.fault = nullptr;
    m_server.log.clear();
    const PublishResult r = publish();
    const QStringList renames = m_server.changes().filter("rename ");
    QVERIFY2(r.uploaded <= 41 - 10, qPrintable(QString::number(r.uploaded)));
    QCOMPARE(renames.last(), QString("rename .veltor-tmp-index.html index.html"));
    QCOMPARE(m_server.files.value("index.html"), readFile(m_site + "/index.html"));
    for (int i = 0; i < 40; ++i)
        QCOMPARE(m_server.files.value(QString("Kartini/p%1.JPG").arg(i)), "newer" + QByteArray::number(i));
}

QTEST_GUILESS_MAIN(TestPublisher)
#include "test_publisher.moc"

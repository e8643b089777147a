// The small pieces of publishing: listings, addresses, failure sorting, key fingerprints
// (checked against OpenSSL's and OpenSSH's own tools), manifests.
#undef QT_NO_CAST_FROM_ASCII

#include "publish/curlfailure.h"
#include "publish/destination.h"
#include "publish/listing.h"
#include "publish/manifest.h"
#include "publish/trust.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <curl/curl.h>

#include "testfiles.h"

using namespace veltor::publish;

Q_DECLARE_METATYPE(veltor::publish::Failure)
Q_DECLARE_METATYPE(veltor::publish::Step)

class TestPublishParts : public QObject {
    Q_OBJECT

private slots:
    void listing_data();
    void listing();
    void destination_data();
    void destination();
    void failures_data();
    void failures();
    void tlsPinMatchesOpenSsl();
    void sshFingerprintMatchesSshKeygen();
    void brokenCertificateGivesNoPin();
    void manifestKeepsOnlyPathsInsideTheFolder();
    void manifestReadsBack_data();
    void manifestReadsBack();
    void changesReadBack_data();
    void changesReadBack();
};

void TestPublishParts::listing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("machine");
    QTest::addColumn<QStringList>("expected"); // name:size:d|f

    QTest::newRow("MLSD") << QByteArray("type=cdir;modify=1; .\r\ntype=pdir; ..\r\n"
                                        "type=file;size=120;modify=20261212; 3_2.JPG\r\n"
                                        "type=dir;modify=20261212; Kartini\r\n"
                                        "Type=File;Size=5; name with spaces.html\r\n")
                          << true << QStringList({"3_2.JPG:120:f", "Kartini:0:d", "name with spaces.html:5:f"});
    QTest::newRow("ls -l from SFTP") << QByteArray("drwxr-xr-x    2 root     root         4096 Dec 12 20:45 .\n"
                                                   "drwxr-xr-x    3 root     root         4096 Dec 12 20:45 ..\n"
                                                   "-rw-r--r--    1 root     root        16344 Dec 12 20:45 index.html\n"
                                                   "drwxr-xr-x    2 root     root         4096 Dec 12  2025 Kartini\n"
                                                   "-rw-r--r--    1 u g 7 Jan  1 10:00 two  spaces\n")
                                     << false << QStringList({"index.html:16344:f", "Kartini:4096:d", "two  spaces:7:f"});
    QTest::newRow("symbolic link, total line, garbage") << QByteArray("total 12\nlrwxrwxrwx 1 u g 3 Jan 1 10:00 a -> b\nnonsense\n")
                                                        << false << QStringList({"a:3:f"});
}

void TestPublishParts::listing()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, machine);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const RemoteEntry &e : parseListing(text, machine))
        got << QString("%1:%2:%3").arg(e.name).arg(e.size).arg(e.directory ? "d" : "f");
    QCOMPARE(got, expected);
}

void TestPublishParts::destination_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url"); // empty: refused
    QTest::newRow("ftp with folder") << "ftp://ivan@example.org/public_html" << "ftp://ivan@example.org:21/public_html";
    QTest::newRow("ftps, no user, root") << "ftps://example.org" << "ftps://example.org:21/";
    QTest::newRow("sftp with port") << "sftp://ivan@example.org:2222/var/www" << "sftp://ivan@example.org:2222/var/www";
    QTest::newRow("password in the address") << "ftp://ivan:secret@example.org/" << "";
    QTest::newRow("unknown protocol") << "http://example.org/" << "";
    QTest::newRow("no host") << "ftp:///folder" << "";
}

void TestPublishParts::destination()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    Destination d;
    const QString problem = parseDestination(text, &d);
    if (url.isEmpty()) {
        QVERIFY(!problem.isEmpty());
        return;
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(d.url(), url);
}

void TestPublishParts::failures_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<long>("reply");
    QTest::addColumn<bool>("sftp");
    QTest::addColumn<Step>("step");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("host not found") << int(CURLE_COULDNT_RESOLVE_HOST) << 0L << false << Step::List << Failure::HostNotFound << "не е намерен";
    QTest::newRow("refused") << int(CURLE_COULDNT_CONNECT) << 0L << true << Step::List << Failure::Refused << "отказа връзката";
    QTest::newRow("wrong password") << int(CURLE_LOGIN_DENIED) << 530L << false << Step::List << Failure::Login << "паролата";
    QTest::newRow("FTP store refused") << int(CURLE_UPLOAD_FAILED) << 553L << false << Step::Upload << Failure::NotWritable << "не позволява запис";
    QTest::newRow("FTP disk full") << int(CURLE_UPLOAD_FAILED) << 452L << false << Step::Upload << Failure::DiskFull << "Дискът";
    QTest::newRow("FTP quota 552") << int(CURLE_UPLOAD_FAILED) << 552L << false << Step::Upload << Failure::DiskFull << "пълен";
    QTest::newRow("SFTP disk full") << int(CURLE_REMOTE_DISK_FULL) << 0L << true << Step::Upload << Failure::DiskFull << "пълен";
    QTest::newRow("SFTP permission") << int(CURLE_REMOTE_ACCESS_DENIED) << 3L << true << Step::Upload << Failure::NotWritable << "запис";
    QTest::newRow("SFTP rename refused") << int(CURLE_QUOTE_ERROR) << 4L << true << Step::Rename << Failure::NotWritable << "запис";
    QTest::newRow("FTP busy, try later") << int(CURLE_UPLOAD_FAILED) << 421L << false << Step::Upload << Failure::Dropped << "прекъсна";
    QTest::newRow("certificate") << int(CURLE_SSL_PINNEDPUBKEYNOTMATCH) << 0L << false << Step::List << Failure::Certificate << "сертификата";
    QTest::newRow("host key") << int(CURLE_PEER_FAILED_VERIFICATION) << 0L << true << Step::List << Failure::Certificate << "ключа";
    QTest::newRow("timeout") << int(CURLE_OPERATION_TIMEDOUT) << 0L << true << Step::Upload << Failure::Timeout << "не отговаря";
    QTest::newRow("connection reset") << int(CURLE_RECV_ERROR) << 0L << false << Step::Upload << Failure::Dropped << "прекъсна";
    QTest::newRow("SSH session broke") << int(CURLE_SSH) << 0L << true << Step::Upload << Failure::Dropped << "прекъсна";
}

void TestPublishParts::failures()
{
    QFETCH(int, code);
    QFETCH(long, reply);
    QFETCH(bool, sftp);
    QFETCH(Step, step);
    QFETCH(Failure, failure);
    QFETCH(QString, message);
    QCOMPARE(classifyCurl(code, reply, sftp, step), failure);
    QVERIFY(failureMessage(failure, "example.org", "Kartini/3_2.JPG", QString()).contains(message));
}

void TestPublishParts::tlsPinMatchesOpenSsl()
{
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem"), cert = dir.filePath("cert.pem");
    QCOMPARE(QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=test",
                                           "-days", "1", "-keyout", key, "-out", cert}),
             0);
    // The oracle: the public key's DER from OpenSSL itself, hashed.
    QProcess spki;
    spki.start("openssl", {"x509", "-in", cert, "-noout", "-pubkey"});
    QVERIFY(spki.waitForFinished());
    QProcess der;
    der.start("openssl", {"pkey", "-pubin", "-outform", "DER"});
    QVERIFY(der.waitForStarted());
    der.write(spki.readAllStandardOutput());
    der.closeWriteChannel();
    QVERIFY(der.waitForFinished());
    const QByteArray expected = "sha256//" + QCryptographicHash::hash(der.readAllStandardOutput(), QCryptographicHash::Sha256).toBase64();
    QCOMPARE(tlsPin(pemToDer(readFile(cert))), QString::fromLatin1(expected));
}

void TestPublishParts::sshFingerprintMatchesSshKeygen()
{
    QTemporaryDir dir;
    const QString key = dir.filePath("key");
    QCOMPARE(QProcess::execute("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", key}), 0);
    QProcess print;
    print.start("ssh-keygen", {"-l", "-f", key + ".pub"});
    QVERIFY(print.waitForFinished());
    const QString expected = QString::fromLatin1(print.readAllStandardOutput()).section(' ', 1, 1);
    const QByteArray blob = QByteArray::fromBase64(readFile(key + ".pub").split(' ').value(1));
    QCOMPARE(sshFingerprint(blob), expected);
}

void TestPublishParts::brokenCertificateGivesNoPin()
{
    QVERIFY(tlsPin(QByteArray()).isEmpty());
    QVERIFY(tlsPin(QByteArray("\x30\x82\xff\xff\x30", 5)).isEmpty()); // length beyond the data
    QVERIFY(tlsPin(QByteArray("\x30\x03\x02\x01\x01", 5)).isEmpty()); // no certificate body
}

void TestPublishParts::manifestKeepsOnlyPathsInsideTheFolder()
{
    Manifest m;
    m.destination = "ftp://h:21/";
    m.files["Kartini/3_2.JPG"] = {10, "ab", 5};
    m.files["../../etc/passwd"] = {1, "cd", 0};
    m.files["/abs"] = {1, "cd", 0};
    bool ok = false;
    const Manifest back = Manifest::fromJson(m.toJson(true), &ok);
    QVERIFY(ok);
    QCOMPARE(int(back.files.size()), 1);
    QCOMPARE(back.files.at("Kartini/3_2.JPG").modified, qint64(5));
    QCOMPARE(Manifest::fromJson(m.toJson(false)).files.at("Kartini/3_2.JPG").modified, qint64(0));
    Manifest::fromJson("{\"something\": 1}", &ok);
    QVERIFY(!ok);
}

void TestPublishParts::manifestReadsBack_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("generation");
    QTest::addColumn<bool>("asDocument"); // written by a JSON tool: other spacing and order
    const QString hex(64, 'e');
    QTest::newRow("plain") << "Kartini/3_2.JPG" << "g-1" << false;
    QTest::newRow("no generation") << "Kartini/3_2.JPG" << "" << false;
    QTest::newRow("Cyrillic and spaces") << "Kartini/снимка 1.JPG" << "g" << false;
    QTest::newRow("quote, backslash and tab") << "Kartini/a\"b\\c\td.JPG" << "g" << false;
    QTest::newRow("another tool's layout") << "Kartini/3_2.JPG" << "g" << true;
}

void TestPublishParts::manifestReadsBack()
{
    QFETCH(QString, path);
    QFETCH(QString, generation);
    QFETCH(bool, asDocument);
    Manifest m;
    m.destination = "sftp://u@h:22/www";
    m.written = 1765500000123;
    m.generation = generation;
    m.files[path] = {4096, QByteArray(64, 'e'), 1765400000999};
    m.files["index.html"] = {20700000, QByteArray(64, '0'), 0};
    m.files["Kartini/unknown.JPG"] = {7, QByteArray(), 3}; // bytes not known
    QByteArray text = m.toJson(true);
    if (asDocument)
        text = QJsonDocument::fromJson(text).toJson(QJsonDocument::Indented);
    bool ok = false;
    const Manifest back = Manifest::fromJson(text, &ok);
    QVERIFY(ok);
    QCOMPARE(back.destination, m.destination);
    QCOMPARE(back.written, m.written);
    QCOMPARE(back.generation, m.generation);
    QCOMPARE(int(back.files.size()), 3);
    for (const auto &[name, entry] : m.files) {
        QVERIFY2(back.files.count(name), qPrintable(name));
        QCOMPARE(back.files.at(name).size, entry.size);
        QCOMPARE(back.files.at(name).hash, entry.hash);
        QCOMPARE(back.files.at(name).modified, entry.modified);
    }
    // A manifest cut short is no manifest at all, not a shorter one.
    Manifest::fromJson(text.left(text.size() - 4), &ok);
    QVERIFY(!ok);
}

void TestPublishParts::changesReadBack_data()
{
    QTest::addColumn<QByteArray>("edit"); // what is done to the text: "", "cut", "bad hash", "climbs out"
    QTest::addColumn<bool>("valid");
    QTest::newRow("whole") << QByteArray() << true;
    QTest::newRow("cut short") << QByteArray("cut") << false;
    QTest::newRow("a hash that is not one") << QByteArray("bad hash") << false;
    QTest::newRow("a path out of the folder") << QByteArray("climbs out") << false;
}

void TestPublishParts::changesReadBack()
{
    QFETCH(QByteArray, edit);
    QFETCH(bool, valid);
    ManifestChanges c;
    c.base = "base-id";
    c.baseSize = 4700000;
    c.generation = "state-id";
    c.written = 1765500000123;
    c.changes["Kartini/3_2.JPG"] = ManifestEntry{4100, QByteArray(64, 'a'), 0};
    c.changes["Kartini/снимка.JPG"] = std::nullopt;
    QByteArray text = c.toText();
    if (edit == "cut")
        text.chop(4);
    else if (edit == "bad hash")
        text.replace(QByteArray(64, 'a'), QByteArray(64, 'z'));
    else if (edit == "climbs out")
        text.replace("Kartini/3_2.JPG", "../3_2.JPG");
    const auto back = ManifestChanges::fromText(text);
    QCOMPARE(bool(back), valid);
    if (!valid)
        return;
    QCOMPARE(back->toText(), c.toText());
    Manifest m;
    m.files["Kartini/снимка.JPG"] = {1, QByteArray(64, 'b'), 0};
    m.files["index.html"] = {2, QByteArray(64, 'c'), 0};
    back->applyTo(m);
    QCOMPARE(m.generation, QString("state-id"));
    QCOMPARE(m.written, qint64(1765500000123));
    QCOMPARE(int(m.files.size()), 2);
    QCOMPARE(m.files.at("Kartini/3_2.JPG").size, qint64(4100));
    QVERIFY(m.files.count("index.html"));
}

QTEST_GUILESS_MAIN(TestPublishParts)
#include "test_publishparts.moc"

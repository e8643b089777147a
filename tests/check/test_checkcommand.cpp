// Test tables are easier to read with plain string literals.
#undef QT_NO_CAST_FROM_ASCII

#include "site/defaultsite.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "picturefixtures.h"
#include "runprogram.h"
#include "testfiles.h"

using namespace veltor;

// Each test runs the program as a separate process on a site built fresh in a temporary folder,
// and judges it only by its exit status and by what it prints.
class TestCheckCommand : public QObject {
    Q_OBJECT

private slots:
    void exitStatus_data();
    void exitStatus();
    void fixOnTheCommandLine();
};

void TestCheckCommand::exitStatus_data()
{
    QTest::addColumn<QString>("setup"); // clean, huge, noworkbook
    QTest::addColumn<QStringList>("arguments");
    // In the rows below, 0 means there is nothing to fix and 1 means the check found faults. 2
    // means the run could not go ahead: a missing workbook, an unknown site kind, or options given
    // without the ones they need.
    QTest::addColumn<int>("status");
    // This is a fragment that must appear somewhere in standard output and standard error taken
    // together, not the whole message.
    QTest::addColumn<QString>("says");

    QTest::newRow("clean catalogue") << "clean" << QStringList{"--check", "catalogue"} << 0 << "Няма какво да се поправя";
    QTest::newRow("clean advertising") << "clean" << QStringList{"--check", "advertising"} << 0 << "Няма какво да се поправя";
    QTest::newRow("oversized photo") << "huge" << QStringList{"--check", "catalogue"} << 1 << "3_2.JPG";
    // The oversized photo sits in the catalogue's picture folder, so the advertising check never
    // sees it and still exits 0.
    QTest::newRow("other site unaffected") << "huge" << QStringList{"--check", "advertising"} << 0 << "Няма какво";
    QTest::newRow("no workbook") << "noworkbook" << QStringList{"--check", "catalogue"} << 2 << "Baza.xls";
    QTest::newRow("unknown kind") << "clean" << QStringList{"--check", "shop"} << 2 << "catalogue или advertising";
    QTest::newRow("fix without check") << "clean" << QStringList{"--fix"} << 2 << "--check";
    QTest::newRow("orphans without fix") << "clean" << QStringList{"--check", "catalogue", "--move-orphans"} << 2 << "--fix";
}

void TestCheckCommand::exitStatus()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);

    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    // The noworkbook setup leaves the site folder empty, so Baza.xls is missing and the run must
    // end with status 2, naming it.
    if (setup == "noworkbook") {
        QVERIFY(QDir().mkpath(site));
    } else {
        createDefaultSite(site);
        if (setup == "huge")
            fixtures::drawPicture(site + "/Kartini/3_2.JPG", {4000, 3000});
    }
    // The --site option and its folder always come last, after the row's own arguments.
    const Run r = runVeltor(arguments + QStringList{"--site", site});
    QVERIFY2(r.exitCode == status, qPrintable(r.out + r.err));
    QVERIFY2(QString(r.out + r.err).contains(says), qPrintable(r.out + r.err));
}

// A whole round trip by command line: --fix strips the tags, keeps the untouched file under
// .veltor-originals and leaves a site that checks clean; --undo-fix then brings back the original
// bytes.
void TestCheckCommand::fixOnTheCommandLine()
{
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    createDefaultSite(site);
    const QString photo = site + "/Kartini/4_3.JPG";
    fixtures::phonePhoto(photo, {4000, 3000});
    const QByteArray original = readFile(photo);
    // The phone photo must really carry personal tags to begin with, or the emptiness check after
    // the fix would prove nothing.
    QVERIFY(!fixtures::personalTags(fixtures::exifTags(photo)).isEmpty());

    const Run fix = runVeltor({"--check", "catalogue", "--site", site, "--fix"});
    QVERIFY2(fix.exitCode == 0, qPrintable(fix.out + fix.err));
    QVERIFY2(fixtures::personalTags(fixtures::exifTags(photo)).isEmpty(),
             qPrintable(fixtures::personalTags(fixtures::exifTags(photo)).join(' ')));
    QCOMPARE(readFile(site + "/.veltor-originals/Kartini/4_3.JPG"), original);
    QCOMPARE(runVeltor({"--check", "catalogue", "--site", site}).exitCode, 0);

    const Run undo = runVeltor({"--check", "catalogue", "--site", site, "--undo-fix"});
    QCOMPARE(undo.exitCode, 1); // the photo is back as it was, with its faults
    QCOMPARE(readFile(photo), original);
}

// A GUI-less main: none of these tests needs a window system.
QTEST_GUILESS_MAIN(TestCheckCommand)
#include "test_checkcommand.moc"

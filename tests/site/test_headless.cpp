// Test tables are easier to read with plain string literals.
#undef QT_NO_CAST_FROM_ASCII

#include "generator/finalmessage.h"
#include "site/samples.h"
#include "variants/variant.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "runprogram.h"
#include "testfiles.h"

using namespace veltor;

class TestHeadless : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void generates_data();
    void generates();
    void failures_data();
    void failures();
    void newSiteRefusesExistingWorkbook();
    void helpAndVersion_data();
    void helpAndVersion();

private:
    QTemporaryDir m_dir;
    QString m_site;
};

// Creates the shared site once; every later test works in m_site and expects its Baza.xls, and the
// generation rows leave their pages there for the tests that follow.
void TestHeadless::initTestCase()
{
    m_site = m_dir.filePath("site");
    const Run r = runVeltor({"--new-site", m_site});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("създаден"), qPrintable(r.out));
    QVERIFY(r.err.isEmpty());
    QVERIFY(QFileInfo::exists(m_site + "/Baza.xls"));
}

void TestHeadless::generates_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("joined"); // --opt=value
    QTest::newRow("catalogue, default name") << "catalogue" << "" << false;
    QTest::newRow("advertising") << "advertising" << "reklama" << false;
    QTest::newRow("Cyrillic name") << "catalogue" << "мебели" << false;
    QTest::newRow("--opt=value") << "advertising" << "мебели" << true;
}

void TestHeadless::generates()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, joined);
    const Variant &v = kind == "advertising" ? Variant::advertising() : Variant::catalogue();
    QStringList args{"--generate", kind, "--site", m_site};
    if (!name.isEmpty())
        args << "--name" << name;
    if (joined)
        args = QStringList{"--site=" + m_site, "--generate=" + kind, "--name=" + name};
    const Run r = runVeltor(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Without --name the page is index.html; with "мебели" it is мебели.html.
    const QString file = name.isEmpty() ? "index" : name;
    QString expected = finalMessageText(v, file);
    // The expected message may hold "\r\n", but the program's standard output ends lines with "\n"
    // alone, plus one final newline.
    expected.replace("\r\n", "\n");
    QCOMPARE(r.out, expected + "\n");
    QVERIFY(r.err.isEmpty());

    const QByteArray page = readFile(m_site + "/" + file + ".html");
    QVERIFY(page.startsWith("<!DOCTYPE html>"));
    // The page must not start with a UTF-8 byte order mark.
    QVERIFY(!page.startsWith("\xEF\xBB\xBF"));
    // Windows-1251 bytes of the first type's name, and the site's own folder.
    const site::SampleSite &sample = site::sampleSite(v.isAdvertising());
    auto toCp1251 = QStringEncoder("windows-1251");
    // The page is compared as Windows-1251 bytes, so the first sample type's name is encoded the
    // same way before it is searched for as a value attribute.
    const QByteArray firstType = toCp1251(QString::fromUtf16(sample.types[0].name.data(), qsizetype(sample.types[0].name.size())));
    QVERIFY(page.contains(QByteArray("value=\"" + firstType + "\"")));
    QVERIFY(page.contains(v.soundReference().toLatin1()));
    // The "Linkove(\"http" call appears exactly when the variant has object links, and is absent
    // otherwise.
    QCOMPARE(page.contains("Linkove(\"http"), v.hasObjectLinks);

    // The workbook was saved and is not left locked.
    const auto wb = Workbook::open(m_site + "/Baza.xls");
    // Reading the settings sheet back from disk shows that the generation saved the workbook it
    // changed.
    QVERIFY(wb->sheet(v.settingsSheet).range("A6").toText().contains("SLOEVE.push(\"centerLayer2\");"));
}

void TestHeadless::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // "@empty" and "@site" are replaced with real folders in failures(); the table holds only
    // placeholders.
    QTest::newRow("folder without Baza.xls") << QStringList{"--generate", "catalogue", "--site", "@empty"} << 1
                                             << "няма работна книга Baza.xls";
    // "../index" would put the page beside the site folder, in m_dir, which failures() also lists
    // for stray pages.
    QTest::newRow("name leaves the folder") << QStringList{"--generate", "catalogue", "--site", "@site", "--name", "../index"}
                                            << 1 << "Страницата не е записана";
    QTest::newRow("empty name") << QStringList{"--generate", "advertising", "--site", "@site", "--name", " "} << 1
                                << "празно име";
    // Argument errors exit with 2; failures while running exit with 1.
    QTest::newRow("unknown site kind") << QStringList{"--generate", "shop", "--site", "@site"} << 2 << "catalogue или advertising";
    QTest::newRow("missing value") << QStringList{"--generate"} << 2 << "catalogue или advertising";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "Непозната възможност";
    QTest::newRow("--name without --generate") << QStringList{"--name", "x"} << 2 << "само с --generate";
    QTest::newRow("stray argument") << QStringList{"--site", "@site", "catalogue"} << 2 << "Излишен аргумент „catalogue“";
}

void TestHeadless::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // The empty folder is made on each row; mkpath succeeds if it already exists.
    const QString empty = m_dir.filePath("empty");
    QDir().mkpath(empty);
    arguments.replaceInStrings("@empty", empty);
    arguments.replaceInStrings("@site", m_site);
    const QByteArray workbookBefore = readFile(m_site + "/Baza.xls");
    // Pages are listed both in m_dir and in the site, so a page written outside the site is caught
    // as well.
    const QStringList pagesBefore = QDir(m_dir.path()).entryList({"*.html"}) + QDir(m_site).entryList({"*.html"});

    const Run r = runVeltor(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // Nothing written: no page, the workbook untouched.
    QCOMPARE(QDir(m_dir.path()).entryList({"*.html"}) + QDir(m_site).entryList({"*.html"}), pagesBefore);
    QCOMPARE(readFile(m_site + "/Baza.xls"), workbookBefore);
    // A failed run must not create a workbook or anything else in a folder that had none.
    QVERIFY(QDir(empty).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestHeadless::newSiteRefusesExistingWorkbook()
{
    // Relies on initTestCase having created Baza.xls in m_site; the refusal must leave its bytes
    // unchanged.
    const QByteArray before = readFile(m_site + "/Baza.xls");
    const Run r = runVeltor({"--new-site", m_site});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("вече съдържа Baza.xls"), qPrintable(r.err));
    QCOMPARE(readFile(m_site + "/Baza.xls"), before);
}

void TestHeadless::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::newRow("--help") << QStringList{"--help"} << "Употреба:\n  veltor [--site ПАПКА]";
    QTest::newRow("-h") << QStringList{"-h"} << "Употреба:\n  veltor [--site ПАПКА]";
    // VELTOR_VERSION is joined to the literals at compile time, so the whole first line is
    // checked.
    QTest::newRow("--version") << QStringList{"--version"} << "veltor " VELTOR_VERSION "\n";
}

// Without a display, so neither may need a window.
void TestHeadless::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const Run r = runVeltor(arguments);
    QCOMPARE(r.exitCode, 0);
    // Only the start of the help text is checked.
    QVERIFY2(r.out.startsWith(output), qPrintable(r.out));
    QVERIFY(r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestHeadless)
#include "test_headless.moc"

// A small fixed site (the default site with a third type after a free block, quotes, a "*",
// a character Windows-1251 lacks, line breaks, a lower-case picture name, an object without
// a first picture and a server path) generated without a window, as a script does it: the
// page, the saved workbook and the picture folder keep the exact bytes they had before the
// generation was made faster; generating again with nothing changed leaves the workbook
// file as it is, and an edit is saved again.
#undef QT_NO_CAST_FROM_ASCII

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "runprogram.h"
#include "testfiles.h"

namespace {

const QString Data = VELTOR_TEST_DATA "/regenerate";

QByteArray sha256(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
}

// Runs a program and fails the test unless it succeeds.
#define RUN_OK(program, ...)                                                                                           \
    do {                                                                                                                 \
        const Run r = runProgram(program, __VA_ARGS__);                                                                 \
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));                                                                   \
    } while (false)

// An old modification time on the workbook: a run that rewrites the file gives it a new one.
const QDateTime Old = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);

void age(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(Old, QFileDevice::FileModificationTime));
}

void ageWorkbook(const QString &site)
{
    age(site + "/Baza.xls");
}

bool rewritten(const QString &path)
{
    return QFileInfo(path).lastModified().toUTC() != Old;
}

bool workbookRewritten(const QString &site)
{
    return rewritten(site + "/Baza.xls");
}

const QString NothingChanged =
    "Няма промени след последното създаване: страницата е същата, а работната книга не е променена.";

} // namespace

class TestRegenerate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pinnedBytes();
    void unchangedRunKeepsTheWorkbook_data();
    void unchangedRunKeepsTheWorkbook();
    void secondRunSaysNothingChanged_data();
    void secondRunSaysNothingChanged();
    void editIsSaved();

private:
    QTemporaryDir m_dir;
    QString m_site;
};

// The fixture: the default site, the cells of cells.tsv ("\r\n" in a value is a line
// break), empty picture files named in pictures.txt, then both pages generated.
void TestRegenerate::initTestCase()
{
    m_site = m_dir.filePath("site");
    RUN_OK(VELTOR_BIN, {"--new-site", m_site});
    QFile cells(Data + "/cells.tsv");
    QVERIFY(cells.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!cells.atEnd()) {
        const QStringList fields = QString::fromUtf8(cells.readLine()).chopped(1).split('\t');
        QCOMPARE(fields.size(), 3);
        QString value = fields[2];
        value.replace("\\r\\n", "\r\n");
        RUN_OK(VELTOR_CELLS_BIN, {"set", m_site + "/Baza.xls", fields[0], fields[1], value});
    }
    const QStringList pictures = QString::fromUtf8(readFile(Data + "/pictures.txt")).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(pictures.size(), 4);
    for (const QString &name : pictures)
        writeFile(m_site + "/Kartini/" + name, {});
    RUN_OK(VELTOR_BIN, {"--generate", "catalogue", "--site", m_site});
    RUN_OK(VELTOR_BIN, {"--generate", "advertising", "--site", m_site, "--name", "reklama"});
}

void TestRegenerate::pinnedBytes()
{
    QCOMPARE(sha256(m_site + "/Baza.xls"), "3ebdb1585594dcc015c4bd84b86fd026ccd0236e6c7f5cd331876281bc5397ff");
    QCOMPARE(sha256(m_site + "/index.html"), "bcfd6005e11e766b6bb048358778b08fcc8dd4099b312875080a5214e82c671d");
    QCOMPARE(sha256(m_site + "/reklama.html"), "2a282457b1940efb61b049c3e55f5fc8b1edde83f8ebc985110c4af07d0b8b4d");
    // The object of row 4 in the new type had no first picture: it got the placeholder.
    QCOMPARE(QDir(m_site + "/Kartini").entryList(QDir::Files, QDir::Name),
             QStringList({"3_2.JPG", "3_20.jpg", "3_21.JPG", "3_3.JPG", "3_8.JPG", "3_9.JPG", "4_2.JPG", "4_20.JPG",
                          "4_22.JPG", "4_3.JPG", "4_4.JPG", "4_8.JPG", "5_2.JPG", "5_8.JPG", "5_9.JPG", "Osnova.JPG",
                          "P.jpg", "tranzit.gif", "whoosh.wav"}));
    QCOMPARE(readFile(m_site + "/Kartini/4_20.JPG"), readFile(m_site + "/Kartini/P.jpg"));
}

void TestRegenerate::unchangedRunKeepsTheWorkbook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("catalogue") << "catalogue" << "index";
    QTest::newRow("advertising") << "advertising" << "reklama";
}

void TestRegenerate::unchangedRunKeepsTheWorkbook()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    const QByteArray workbook = readFile(m_site + "/Baza.xls");
    const QByteArray page = readFile(m_site + "/" + name + ".html");
    ageWorkbook(m_site);
    QFile::remove(m_site + "/" + name + ".html");
    RUN_OK(VELTOR_BIN, {"--generate", kind, "--site", m_site, "--name", name});
    QVERIFY(!workbookRewritten(m_site));
    QCOMPARE(readFile(m_site + "/Baza.xls"), workbook);
    QCOMPARE(readFile(m_site + "/" + name + ".html"), page);
}

void TestRegenerate::secondRunSaysNothingChanged_data()
{
    unchangedRunKeepsTheWorkbook_data();
}

// Generating again over the page of the same run: neither file is written again, and the
// final message says so after its usual lines.
void TestRegenerate::secondRunSaysNothingChanged()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    const QString page = m_site + "/" + name + ".html";
    const QByteArray pageBytes = readFile(page);
    ageWorkbook(m_site);
    age(page);
    const Run r = runProgram(VELTOR_BIN, {"--generate", kind, "--site", m_site, "--name", name});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.startsWith("ВАШИЯТ  САЙТ  БЕ  УСПЕШНО  СЪЗДАДЕН !\n"), qPrintable(r.out));
    QVERIFY2(r.out.endsWith("\n\n" + NothingChanged + "\n"), qPrintable(r.out));
    QVERIFY(!workbookRewritten(m_site));
    QVERIFY(!rewritten(page));
    QCOMPARE(readFile(page), pageBytes);
}

void TestRegenerate::editIsSaved()
{
    RUN_OK(VELTOR_CELLS_BIN, {"set", m_site + "/Baza.xls", "TABLICA", "A4", "Кръгла маса „Вита“ 2"});
    ageWorkbook(m_site);
    const Run r = runProgram(VELTOR_BIN, {"--generate", "catalogue", "--site", m_site});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(!r.out.contains("Няма промени") && !r.out.contains("същата"), qPrintable(r.out));
    QVERIFY(workbookRewritten(m_site));
    QCOMPARE(sha256(m_site + "/Baza.xls"), "02626dafd4cb625be2cafc5fa58e469129434711bfb627018edebfa135e63b11");
    QCOMPARE(sha256(m_site + "/index.html"), "29aa1fb12952cddbb986e38f0714ed154fa46602accfab6db1f7fc87ddcdddfa");
}

QTEST_GUILESS_MAIN(TestRegenerate)
#include "test_regenerate.moc"

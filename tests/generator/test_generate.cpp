// Test tables are easier to read with plain string literals.
#undef QT_NO_CAST_FROM_ASCII

#include "generator/generate.h"
#include "generator/pagewriter.h"
#include "variants/variant.h"
#include "workbook/error.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltor;

namespace {

// Writes the bytes over any earlier file. A failed open records the failure but returns only from
// this helper, so the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unreadable or absent file yields a marker text rather than empty bytes, so a comparison with
// expected content fails with a readable value.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A site folder with both picture folders, each with its placeholder.
struct Site {
    // Removed with its contents when the Site is destroyed, so each test starts from fresh
    // folders.
    QTemporaryDir dir;
    // Holds the catalogue and settings sheets of both sites; a test reaches the right pair through
    // the Variant's sheet names.
    std::unique_ptr<Workbook> workbook = Workbook::createNew({"TABLICA", "SABIRANE", "TABLICA1", "SABIRANE1"});

    // Each placeholder's bytes name its folder, so a copied placeholder shows where it came from.
    // A1 gives the page a known first line, and A6 holds text that a run either rebuilds or, when
    // refused, must leave as it is.
    Site()
    {
        for (const QString folder : {"Kartini", "KartiniReklama"}) {
            QDir(dir.path()).mkpath(folder);
            writeFile(dir.filePath(folder + "/P.jpg"), "placeholder of " + folder.toLatin1());
        }
        for (const QString sheet : {"SABIRANE", "SABIRANE1"}) {
            workbook->sheet(sheet).setRange("A1", Value("<html>"));
            workbook->sheet(sheet).setRange("A6", Value("old work cell"));
        }
    }
    // Maps a variant to its picture folder inside the temporary site.
    QString folder(const Variant &v) const { return dir.filePath(v.pictureFolder); }
};

} // namespace

class TestGenerate : public QObject {
    Q_OBJECT
private slots:
    // Runs the same test once for each site variant.
    void generatesFromTheFolderAndGivesPlaceholders_data()
    {
        QTest::addColumn<bool>("advertising");
        QTest::newRow("catalogue") << false;
        QTest::newRow("advertising") << true;
    }
    void generatesFromTheFolderAndGivesPlaceholders()
    {
        QFETCH(bool, advertising);
        const Variant &v = advertising ? Variant::advertising() : Variant::catalogue();
        Site site;
        QVERIFY(site.dir.isValid());
        Sheet &t = site.workbook->sheet(v.catalogueSheet);
        // Row 2 of a block column holds the type name, and rows 3 down hold its objects.
        t.setValue(2, 1, Value("Мебели"));
        t.setValue(3, 1, Value("Маса"));
        t.setValue(4, 1, Value("Стол"));
        // Маса has its own slot-1 picture and a slot-2 picture stored in another letter case.
        writeFile(site.folder(v) + "/3_2.JPG", "own picture");
        // Stored in lower case, yet the page names this file 3_3.JPG, as the expected Slade call
        // below shows.
        writeFile(site.folder(v) + "/3_3.jpg", "second");

        PictureFolder pictures(site.folder(v));
        // The name gets .html added, and the page lands in the given folder.
        const QString path = generateSite(*site.workbook, v, pictures, site.dir.path(), "shop", false);
        QCOMPARE(path, site.dir.filePath("shop.html"));

        // Стол had no slot-1 picture: it now holds the placeholder, as selecting it would give.
        QCOMPARE(readFile(site.folder(v) + "/4_2.JPG"), "placeholder of " + v.pictureFolder.toLatin1());
        // An object that already has its slot-1 picture keeps it.
        QCOMPARE(readFile(site.folder(v) + "/3_2.JPG"), QByteArray("own picture"));
        // The other site's folder is not touched.
        const QString other = site.dir.filePath(advertising ? "Kartini" : "KartiniReklama");
        QCOMPARE(QDir(other).entryList(QDir::Files), QStringList{"P.jpg"});

        const QByteArray page = readFile(path);
        const QByteArray prefix = v.pictureFolder.toLatin1() + "/";
        QVERIFY(page.startsWith("<html>\r\n"));
        // With pictures in slots 1 and 2, the call alternates them, second slot first: P2, P1, P2,
        // P1.
        const QByteArray slade = "Slade(\"" + prefix + "3_3.JPG\",\"" + prefix + "3_2.JPG\",\"" + prefix
            + "3_3.JPG\",\"" + prefix + "3_2.JPG\")";
        QVERIFY2(page.contains(slade), page.constData());
        QVERIFY(page.contains("value=\"\xcc\xe5\xe1\xe5\xeb\xe8\"")); // Мебели in Windows-1251
        // The site fills no C6 or D6, so A6 is rebuilt as one CR LF followed by the block number
        // 1, replacing the old text.
        QCOMPARE(site.workbook->sheet(v.settingsSheet).range("A6").toText(), "\r\n1");
    }

    // A name that leaves the site folder is rejected before any cell, picture or page changes.
    void refusedNameChangesNothing()
    {
        Site site;
        QVERIFY(site.dir.isValid());
        const Variant &v = Variant::catalogue();
        Sheet &t = site.workbook->sheet(v.catalogueSheet);
        t.setValue(2, 1, Value("Мебели"));
        t.setValue(3, 1, Value("Маса"));
        PictureFolder pictures(site.folder(v));
        try {
            generateSite(*site.workbook, v, pictures, site.dir.path(), "../shop", false);
            QFAIL("the name was accepted");
        } catch (const WorkbookError &e) {
            QVERIFY(e.description().startsWith("Страницата не е записана."));
        }
        // Row 1 of the block column would take the layer markup, and row 3, column 2 the object
        // line; both stay empty.
        QCOMPARE(t.text(1, 1), QString());
        QCOMPARE(t.text(3, 2), QString());
        QCOMPARE(site.workbook->sheet(v.settingsSheet).range("A6").toText(), "old work cell");
        // No placeholder was copied for Маса, and no page file was written.
        QCOMPARE(QDir(site.folder(v)).entryList(QDir::Files), QStringList{"P.jpg"});
        QCOMPARE(QDir(site.dir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestGenerate)
#include "test_generate.moc"

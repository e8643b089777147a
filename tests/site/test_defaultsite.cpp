// Test tables are easier to read with plain string literals.
#undef QT_NO_CAST_FROM_ASCII

#include "generator/pagewriter.h"
#include "site/defaultsite.h"
#include "site/generatesite.h"
#include "site/samples.h"
#include "site/sitefolder.h"
#include "variants/variant.h"
#include "workbook/catalogue.h"
#include "workbook/error.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "testfiles.h"

using namespace veltor;

namespace {



// Only the exact text "advertising" gives the advertising variant; any other text, a misspelling
// included, falls back to catalogue.
const Variant &variantNamed(const QString &kind)
{
    return kind == "advertising" ? Variant::advertising() : Variant::catalogue();
}

// Generated pages are read as raw bytes and decoded as windows-1251, the same charset that the
// page test expects in the meta tag, so non-ASCII text compares correctly.
QString decode1251(const QByteArray &bytes)
{
    auto toUnicode = QStringDecoder("windows-1251");
    return toUnicode(bytes);
}

} // namespace

class TestDefaultSite : public QObject {
    Q_OBJECT

private slots:
    void settingsCells_data();
    void settingsCells();
    void styleRows_data();
    void styleRows();
    void typeCountFormula();
    void layoutVariants();
    void samples_data();
    void samples();
    void createsFolders();
    void refusesExistingWorkbook_data();
    void refusesExistingWorkbook();
    void keepsExistingPictures();
    void readsBack();
    void page_data();
    void page();
    void chooseSiteFolder_data();
    void chooseSiteFolder();
};

// One row for each sheet and address pair: 2 sheets times 28 addresses gives 56 rows, each named
// in the form "SABIRANE!A1".
void TestDefaultSite::settingsCells_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("address");
    // Cells that must hold text for the page to be whole; the generator only reads them.
    for (const char *sheet : {"SABIRANE", "SABIRANE1"})
        for (const char *address : {"A1", "A2", "A3", "A5", "A8", "A12", "A13", "A14", "A16", "A18", "A19", "A20",
                                    "C4", "D4", "C6", "D6", "C7", "D7", "C9", "D9", "C10", "D10", "B11", "C11",
                                    "D11", "E11", "A21", "A22"})
            QTest::addRow("%s!%s", sheet, address) << sheet << address;
}

// A fresh default workbook is built for each row. The cell must be Text, not a number or formula
// result of another type, and text made only of spaces fails.
void TestDefaultSite::settingsCells()
{
    QFETCH(QString, sheet);
    QFETCH(QString, address);
    const auto wb = defaultWorkbook();
    const Value v = wb->sheet(sheet).range(address);
    QCOMPARE(v.type(), Value::Type::Text);
    QVERIFY2(!v.text().trimmed().isEmpty(), qPrintable(sheet + "!" + address));
    // The page's line breaks are CR LF; a lone LF would come from a template file as it is.
    QVERIFY(!v.text().contains(QRegularExpression("[^\\r]\\n")));
}

// Rows 12, 14, 16 and 18 of both sheets, which gives 8 rows.
void TestDefaultSite::styleRows_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("row");
    for (const char *sheet : {"SABIRANE", "SABIRANE1"})
        for (int row : {12, 14, 16, 18})
            QTest::addRow("%s row %d", sheet, row) << sheet << row;
}

// Each style row holds, by column: 2 non-empty text, 3 a number of at least 8, 4 and 5 logicals, 6
// a colour number and 7 the same colour as six upper-case hex digits.
void TestDefaultSite::styleRows()
{
    QFETCH(QString, sheet);
    QFETCH(int, row);
    const auto wb = defaultWorkbook();
    const Sheet &s = wb->sheet(sheet);
    QCOMPARE(s.value(row, 2).type(), Value::Type::Text);
    QVERIFY(!s.text(row, 2).isEmpty());
    QCOMPARE(s.value(row, 3).type(), Value::Type::Number);
    QVERIFY(s.value(row, 3).number() >= 8);
    QCOMPARE(s.value(row, 4).type(), Value::Type::Logical);
    QCOMPARE(s.value(row, 5).type(), Value::Type::Logical);
    // F is G's colour as the editor's controls take it: blue, green, red.
    const QString hex = s.text(row, 7);
    QVERIFY2(QRegularExpression("^[0-9A-F]{6}$").match(hex).hasMatch(), qPrintable(hex));
    const uint rgb = hex.toUInt(nullptr, 16);
    // The expression swaps the first and last bytes of the hex value: "112233" is 0x112233, which
    // becomes 0x332211, so column 6 must hold 3351057.
    QCOMPARE(qint64(s.value(row, 6).number()), qint64(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)));
}

// For each variant, B4 of its settings sheet must be a formula whose stored value equals the
// number of types listTypes finds in that variant's catalogue sheet, and the default site must
// have at least two types.
void TestDefaultSite::typeCountFormula()
{
    const auto wb = defaultWorkbook();
    for (const Variant *v : {&Variant::catalogue(), &Variant::advertising()}) {
        const Cell *b4 = wb->sheet(v->settingsSheet).cell(4, 2);
        QVERIFY(b4 && b4->formula);
        const int used = catalogue::listTypes(wb->sheet(v->catalogueSheet)).names.size();
        QCOMPARE(b4->value.number(), double(used));
        QVERIFY(used >= 2);
    }
    // The background's colour number matches its text in both sheets, and the layout
    // check box starts clear.
    for (const char *sheet : {"SABIRANE", "SABIRANE1"}) {
        const Sheet &s = wb->sheet(sheet);
        // A22's hex text and A23's number must agree under the same byte swap as in styleRows.
        const uint rgb = s.range("A22").toText().toUInt(nullptr, 16);
        QCOMPARE(qint64(s.range("A23").number()), qint64(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)));
        // A21 must hold the text "gif", and A24, the check box, must hold the text "0".
        QCOMPARE(s.range("A21").toText(), QString("gif"));
        QCOMPARE(s.range("A24").toText(), QString("0"));
    }
}

// Each sheet's A8 must equal its named template block. The two blocks must differ, or the page
// test could not tell which layout was used.
void TestDefaultSite::layoutVariants()
{
    const auto wb = defaultWorkbook();
    // SABIRANE holds the wide column under the title, SABIRANE1 the text over the picture.
    QCOMPARE(wb->sheet("SABIRANE").range("A8").toText(), templateBlock("A8-column"));
    QCOMPARE(wb->sheet("SABIRANE1").range("A8").toText(), templateBlock("A8-over"));
    QVERIFY(templateBlock("A8-column") != templateBlock("A8-over"));
    // A8 goes into either site's page: it must not name a picture folder.
    for (const char *block : {"A8-column", "A8-over"})
        QVERIFY(!templateBlock(block).contains("Kartini", Qt::CaseInsensitive));
}

void TestDefaultSite::samples_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("catalogue") << "catalogue";
    QTest::newRow("advertising") << "advertising";
}

// For each variant, the catalogue sheet must list as many types as the sample has, with the same
// names in the same order. Type i sits in column 6*i+1, so the types are in columns 1, 7, 13 and
// so on.
void TestDefaultSite::samples()
{
    QFETCH(QString, kind);
    const Variant &v = variantNamed(kind);
    const auto wb = defaultWorkbook();
    const Sheet &t = wb->sheet(v.catalogueSheet);
    const site::SampleSite &sample = site::sampleSite(v.isAdvertising());
    const auto listing = catalogue::listTypes(t);
    QCOMPARE(listing.names.size(), qsizetype(sample.types.size()));
    for (int i = 0; i < listing.names.size(); ++i) {
        // column() takes the type's number counted from 1, which is why i+1 is passed.
        const int c = listing.columns.column(i + 1);
        QCOMPARE(c, 6 * i + 1);
        // The sample's type name is a UTF-16 buffer, turned into a QString by its data pointer and
        // size.
        QCOMPARE(listing.names[i], QString::fromUtf16(sample.types[size_t(i)].name.data(), qsizetype(sample.types[size_t(i)].name.size())));
        // The markup cells are there already, as the editor would have left them.
        QVERIFY(t.text(1, c).startsWith("<div id=\"centerLayer" + QString::number(i + 1) + "\""));
        const QStringList objects = catalogue::listObjects(t, c);
        QCOMPARE(objects.size(), qsizetype(sample.types[size_t(i)].objects.size()));
        for (int o = 0; o < objects.size(); ++o) {
            // Objects start at row 3, so object o is on row o+3. Column c+1 holds the object's
            // markup, whose id is "row_column": object 0 of the type in column 7 gives the id
            // "3_7".
            const int r = o + 3;
            const QString line = t.text(r, c + 1);
            QVERIFY(line.startsWith(" <A id=\"" + QString::number(r) + "_" + QString::number(c) + "\""));
            // Linkove( must appear exactly when the variant has object links. When it does, its
            // argument is the text of columns c+2 and c+3 joined together.
            QCOMPARE(line.contains("Linkove("), v.hasObjectLinks);
            QVERIFY(line.contains(v.soundReference()));
            // Columns c+4 and c+5 of each object row must not be empty.
            QVERIFY(!t.text(r, c + 4).isEmpty());
            QVERIFY(!t.text(r, c + 5).isEmpty());
            if (v.hasObjectLinks)
                QVERIFY(line.contains("Linkove(\"" + t.text(r, c + 2) + t.text(r, c + 3) + "\")"));
        }
    }
}

// The site goes into a folder that does not exist yet and whose name holds a space, so
// createDefaultSite must create the folder and accept the space.
void TestDefaultSite::createsFolders()
{
    QTemporaryDir dir;
    const QString site = dir.filePath("nov sait");
    createDefaultSite(site);
    QVERIFY(QFileInfo(site + "/Baza.xls").isFile());
    for (const Variant *v : {&Variant::catalogue(), &Variant::advertising()}) {
        const QString folder = site + "/" + v->pictureFolder + "/";
        // The files are recognised by their leading bytes: FF D8 FF for JPEG, "GIF89a" for GIF,
        // and "RIFF" followed by "WAVEfmt " for the sound.
        QVERIFY(readFile(folder + "P.jpg").startsWith("\xFF\xD8\xFF"));
        QVERIFY(readFile(folder + "Osnova.JPG").startsWith("\xFF\xD8\xFF"));
        QVERIFY(readFile(folder + "tranzit.gif").startsWith("GIF89a"));
        const QByteArray wav = readFile(folder + "whoosh.wav");
        QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 8) == "WAVEfmt ");
        // The little-endian RIFF size at byte 4 must equal the file size minus 8, so a cut-short
        // or padded sound file fails.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
        // Every sample picture the workbook's objects have, under the name the page uses.
        const site::SampleSite &sample = site::sampleSite(v->isAdvertising());
        for (int t = 0; t < int(sample.types.size()); ++t)
            for (int o = 0; o < int(sample.types[size_t(t)].objects.size()); ++o)
                for (int slot = 1; slot <= 4; ++slot) {
                    // A picture is named row_column.JPG, with row o+3 and column
                    // sampleTypeColumn(t)+slot. If sampleTypeColumn(t) is 1, object 0's first
                    // picture is "3_2.JPG".
                    const QString name = QString("%1_%2.JPG").arg(o + 3).arg(site::sampleTypeColumn(t) + slot);
                    // The file must exist exactly for slots 1 to pictureCount, so both a missing
                    // picture and an extra one fail.
                    QCOMPARE(QFileInfo::exists(folder + name), slot <= sample.types[size_t(t)].objects[size_t(o)].pictureCount);
                }
    }
}

void TestDefaultSite::refusesExistingWorkbook_data()
{
    QTest::addColumn<QString>("existing");
    QTest::newRow("Baza.xls") << "Baza.xls";
    // The test for an existing workbook must ignore letter case.
    QTest::newRow("other letter case") << "BAZA.XLS";
}

// createDefaultSite must throw WorkbookError before it writes anything: the user's file stays as
// it was and no Kartini folder is made.
void TestDefaultSite::refusesExistingWorkbook()
{
    QFETCH(QString, existing);
    QTemporaryDir dir;
    writeFile(dir.filePath(existing), "the user's own workbook");
    try {
        createDefaultSite(dir.path());
        QFAIL("a folder with a workbook was accepted");
    } catch (const WorkbookError &e) {
        QVERIFY2(e.description().contains("вече съдържа Baza.xls"), qPrintable(e.description()));
    }
    QCOMPARE(readFile(dir.filePath(existing)), QByteArray("the user's own workbook"));
    QVERIFY(!QFileInfo::exists(dir.filePath("Kartini")));
}

// A file already present under a sample picture's name is kept as it was, while missing ones such
// as P.jpg are still added.
void TestDefaultSite::keepsExistingPictures()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Kartini"));
    writeFile(dir.filePath("Kartini/3_2.JPG"), "the user's picture");
    createDefaultSite(dir.path());
    QCOMPARE(readFile(dir.filePath("Kartini/3_2.JPG")), QByteArray("the user's picture"));
    QVERIFY(QFileInfo::exists(dir.filePath("Kartini/P.jpg")));
}

// The site is written, then Baza.xls is read back. If the reader reports that it is not yet
// available, the test skips instead of failing; any other error is thrown again.
void TestDefaultSite::readsBack()
{
    QTemporaryDir dir;
    createDefaultSite(dir.path());
    std::unique_ptr<Workbook> back;
    try {
        back = Workbook::open(dir.filePath("Baza.xls"), Workbook::OpenMode::ReadOnly);
    } catch (const WorkbookError &e) {
        if (e.description().contains("още не е налично"))
            QSKIP("the .xls reader is not part of this build yet");
        throw;
    }
    const auto expected = defaultWorkbook();
    // The written file must have exactly 4 sheets.
    QCOMPARE(back->sheetCount(), 4);
    for (int i = 0; i < expected->sheetCount(); ++i) {
        const Sheet &want = expected->sheetAt(i);
        const Sheet &got = back->sheetAt(i);
        QCOMPARE(got.name(), want.name());
        int cells = 0;
        QStringList differences;
        // Every cell of the expected sheet is checked. Two empty values count as the same, and a
        // formula cell must still be a formula. Differences are collected so that one failure
        // lists all of them.
        want.forEachCell([&](int row, int column, const Cell &cell) {
            ++cells;
            const Value v = got.value(row, column);
            const bool same = (v.isEmpty() && cell.value.isEmpty()) || v == cell.value;
            if (!same || (cell.formula && !got.cell(row, column)->formula))
                differences << QString("%1 row %2 column %3: %4 instead of %5").arg(want.name()).arg(row).arg(column)
                                   .arg(v.toText().left(60), cell.value.toText().left(60));
        });
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
        // At least one cell must be visited, so an empty expected sheet cannot pass unnoticed.
        QVERIFY(cells > 0);
    }
}

// Each kind is paired with each layout; the layout is the value written to A24.
void TestDefaultSite::page_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("layout");
    QTest::newRow("catalogue, text over the picture") << "catalogue" << 0;
    QTest::newRow("catalogue, column under the title") << "catalogue" << 1;
    QTest::newRow("advertising, text over the picture") << "advertising" << 0;
    QTest::newRow("advertising, column under the title") << "advertising" << 1;
}

// The generated default page defines what its composed markup calls, has every
// placeholder filled, and refers only to files the site folder holds.
void TestDefaultSite::page()
{
    QFETCH(QString, kind);
    QFETCH(int, layout);
    const Variant &v = variantNamed(kind);
    QTemporaryDir dir;
    createDefaultSite(dir.path());
    const auto wb = defaultWorkbook();
    // A24 is set in a fresh workbook, not in the one written to disk, and the page is generated
    // from it. generatePage returns the written page's path, which is then read and decoded.
    wb->sheet(v.settingsSheet).setRange("A24", Value(layout));
    const QString html = decode1251(readFile(generatePage(*wb, dir.path(), v, "index")));

    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.contains("<meta charset=\"windows-1251\">"));
    // Each script function that the composed markup calls must be defined in the page.
    for (const char *function : {"Sloi", "Slade", "Skri", "setVisibility", "movepic", "cherven", "changeText",
                                 "Linkove", "MahniRed", "Acvet", "ZVUKOVE", "Slade1"})
        QVERIFY2(html.contains(QString("function %1(").arg(function)), function);
    QVERIFY(html.contains("id=\"TXTID\""));
    QVERIFY(html.contains(QRegularExpression("var ChBut\\b")));
    QVERIFY(html.contains(".b1 {"));
    // Every placeholder is filled with the style rows and the background.
    for (const char *placeholder : {"font-family:arial", "color: black", "lightblue", "background:# "})
        QVERIFY2(!html.contains(placeholder), placeholder);
    // The background must be the A22 text of the variant's settings sheet.
    QVERIFY(html.contains("background:#" + wb->sheet(v.settingsSheet).range("A22").toText() + ";"));
    QVERIFY(html.contains("font-size:34px"));
    QVERIFY(html.contains("font-weight: Bold"));
    // A8 by the check box: SABIRANE's variant when it is set, SABIRANE1's when clear.
    QVERIFY(html.contains(templateBlock(layout ? "A8-column" : "A8-over")));
    QVERIFY(!html.contains(templateBlock(layout ? "A8-over" : "A8-column")));
    // The numbered blocks become valid script lines, one per type.
    QVERIFY(html.contains("SLOEVE.push(\"centerLayer2\");"));
    QVERIFY(html.contains("BUTONI.push(\"menu2\");"));
    QVERIFY(!html.contains("centerLayer3"));

    // Every picture, sound and link picture named in the page is in the site folder.
    QSet<QString> references;
    // A reference is the variant's folder prefix followed by everything up to a quote. Each one
    // found must exist relative to the site folder.
    const QRegularExpression ref(QRegularExpression::escape(v.pageFolderPrefix()) + "[^\"']+");
    for (auto it = ref.globalMatch(html); it.hasNext();)
        references.insert(it.next().captured(0));
    QVERIFY(references.contains(v.pageFolderPrefix() + "Osnova.JPG"));
    QVERIFY(references.contains(v.pageFolderPrefix() + "tranzit.gif"));
    QVERIFY(references.contains(v.soundReference()));
    for (const QString &r : references)
        QVERIFY2(QFileInfo::exists(dir.filePath(r)), qPrintable(r));
    // The advertising page never reaches into the catalogue's folder.
    if (v.isAdvertising())
        QVERIFY(!html.contains(QRegularExpression("[\"'(]Kartini/")));
}

// The rows set out the order of choice: --site comes first; then the program folder, if it holds
// the workbook in any letter case; otherwise the documents folder. makeDefaultSite is true only
// when neither folder holds a workbook.
void TestDefaultSite::chooseSiteFolder_data()
{
    QTest::addColumn<bool>("siteOption");
    QTest::addColumn<QString>("programWorkbook");
    QTest::addColumn<QString>("documentsWorkbook");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("makeDefault");
    QTest::newRow("--site wins") << true << "Baza.xls" << "Baza.xls" << "option" << false;
    QTest::newRow("portable install") << false << "Baza.xls" << "" << "program" << false;
    QTest::newRow("portable, other letter case") << false << "baza.XLS" << "" << "program" << false;
    QTest::newRow("first start") << false << "" << "" << "documents" << true;
    QTest::newRow("later start") << false << "" << "Baza.xls" << "documents" << false;
}

void TestDefaultSite::chooseSiteFolder()
{
    QFETCH(bool, siteOption);
    QFETCH(QString, programWorkbook);
    QFETCH(QString, documentsWorkbook);
    QFETCH(QString, expected);
    QFETCH(bool, makeDefault);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("option");
    QDir(dir.path()).mkpath("program");
    if (!programWorkbook.isEmpty())
        writeFile(dir.filePath("program/" + programWorkbook), "x");
    if (!documentsWorkbook.isEmpty()) {
        QDir(dir.path()).mkpath("documents");
        writeFile(dir.filePath("documents/" + documentsWorkbook), "x");
    }
    // An empty QString stands for "no --site given".
    const SiteFolderChoice choice = veltor::chooseSiteFolder(siteOption ? dir.filePath("option") : QString(),
                                                             dir.filePath("program"), dir.filePath("documents"));
    // The chosen folder is compared as an absolute path.
    QCOMPARE(choice.folder, QDir(dir.filePath(expected)).absolutePath());
    QCOMPARE(choice.makeDefaultSite, makeDefault);
}

QTEST_GUILESS_MAIN(TestDefaultSite)
#include "test_defaultsite.moc"

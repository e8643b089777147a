// Test tables are easier to read with plain string literals.
#undef QT_NO_CAST_FROM_ASCII

#include "generator/composition.h"
#include "generator/page.h"
#include "generator/pagewriter.h"
#include "generator/refresh.h"
#include "variants/variant.h"
#include "workbook/workbook.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace veltor;

namespace {

// Despite the name, this is CR LF, the line break the page uses throughout.
const QString CR = QStringLiteral("\r\n");

// What a test row does to the site before the refresh: cells, and picture files present.
using Setup = std::function<void(Workbook &, QSet<QString> &pictures)>;

// Both sites' catalogue and settings sheets, which the Variant's sheet names select.
std::unique_ptr<Workbook> newWorkbook()
{
    return Workbook::createNew({"TABLICA", "SABIRANE", "TABLICA1", "SABIRANE1"});
}

// Template blocks that show where each piece lands, with the placeholders the generator fills.
void fillSettings(Sheet &s, const QString &site)
{
    // Each marker names its cell, so the expected page shows where each block lands. A1 and A8
    // also name their sheet, which tells which settings sheet fed them.
    s.setRange("A1", Value("<A1 " + site + ">"));
    s.setRange("A2", Value("<A2>"));
    s.setRange("A3", Value("<A3>"));
    s.setRange("A5", Value("<A5>"));
    s.setRange("A8", Value("<A8 " + site + ">"));
    s.setRange("A13", Value("<A13>"));
    // Rows 14, 16 and 18 start as lower-case template styles. The generator replaces font, size,
    // weight, style and colour from the cells of the same row, as the expected A14, A16 and A18 in
    // workedExample show.
    s.setRange("A14", Value("<A14 font-family:arial;font-size:20px;color: black;font-weight: normal;font-style:normal>"));
    s.setRange("A16", Value("<A16 font-family:arial;font-size:15px;color: black;font-weight: normal;font-style:normal>"));
    s.setRange("A18", Value("<A18 font-family:arial;font-size:14px;color: black;font-weight: normal;font-style:normal>"));
    s.setRange("A19", Value("<A19>"));
    s.setRange("A20", Value("<A20>"));
    // C4 and D4 wrap the layer number for A4, so every layer after the first reads like
    // #centerLayer2 {x}. The first layer gets a fixed visible style instead.
    s.setRange("C4", Value("#centerLayer"));
    s.setRange("D4", Value(" {x}"));
    // C and D of rows 6, 7, 9 and 10 wrap each used block's number, giving lines such as <6-1>.
    s.setRange("C6", Value("<6-"));
    s.setRange("D6", Value(">"));
    s.setRange("C7", Value("<7-"));
    s.setRange("D7", Value(">"));
    s.setRange("C9", Value("<9-"));
    s.setRange("D9", Value(">"));
    s.setRange("C10", Value("<10-"));
    s.setRange("D10", Value(">"));
    // A11 is built from B11, then C11, then title= and E11; the title text in D11 never reaches
    // the page.
    s.setRange("B11", Value("<A11 font-family:arial;font-size:20px;font-weight: normal;font-style:normal href="));
    s.setRange("C11", Value("http://drug.bg"));
    s.setRange("D11", Value(" title=При избор от тук - доставка до 7 дни !>"));
    s.setRange("E11", Value("Вижте"));
    // A12 is the text the menu buttons pass to changeText.
    s.setRange("A12", Value("Изберете обект"));
    // A22 replaces the colour after background:# in A1, as the background colour row shows.
    s.setRange("A22", Value("FFFFFF"));
    // Row settings are B font, C size, D bold, E italic and G colour. The size here is the row
    // number itself, so row 16 gives 16px. Row 12 styles A11.
    for (int row : {12, 14, 16, 18}) {
        s.setValue(row, 2, Value("Arial"));
        s.setValue(row, 3, Value(row));
        s.setValue(row, 4, Value::logical(false));
        s.setValue(row, 5, Value::logical(false));
        s.setValue(row, 7, Value("000000"));
    }
    // G14 also gives the colour of the object lines, 800000 in workedExample.
    s.setRange("G14", Value("800000"));
    // B4 is not trusted: a wrong count must change nothing.
    s.setRange("B4", Value(40));
}

// A block's type name goes in row 2 of its column, and its objects fill rows 3 down with no gap.
void addType(Sheet &catalogue, int column, const QString &name, const QStringList &objects = {})
{
    catalogue.setValue(2, column, Value(name));
    for (int i = 0; i < objects.size(); ++i)
        catalogue.setValue(3 + i, column, Value(objects.at(i)));
}

Sheet &tablica(Workbook &wb)
{
    return wb.sheet("TABLICA");
}
Sheet &sabirane(Workbook &wb)
{
    return wb.sheet("SABIRANE");
}

// Any kind other than advertising falls back to the catalogue.
const Variant &variantNamed(const QString &kind)
{
    return kind == QStringLiteral("advertising") ? Variant::advertising() : Variant::catalogue();
}

// Both settings sheets are filled, each naming itself in A1 and A8, so a page shows which sheet
// each of those came from.
std::unique_ptr<Workbook> siteWorkbook()
{
    auto wb = newWorkbook();
    fillSettings(wb->sheet("SABIRANE"), "SABIRANE");
    fillSettings(wb->sheet("SABIRANE1"), "SABIRANE1");
    return wb;
}

// Follows the generator's order. It rebuilds the markup, taking picture presence from the set,
// then clears the work cells so ZAPIHI_INDEX builds them afresh rather than appending to them.
QString generate(Workbook &wb, const Variant &v, const QSet<QString> &pictures, bool check = false)
{
    refreshMarkup(wb.sheet(v.catalogueSheet), v, [&](const QString &f) { return pictures.contains(f); });
    clearWorkCells(wb.sheet(v.settingsSheet));
    // Returns the page as text; composePage gives the same page already as Windows-1251 bytes.
    return ZAPIHI_INDEX(wb, v, check);
}

} // namespace

// Needed so the QTest data columns can hold these types.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(veltor::Value)

class TestPage : public QObject {
    Q_OBJECT
private slots:
    // One type Мебели with Маса and Стол, only slot-1 pictures, no link, B1 empty.
    void workedExample()
    {
        auto wb = siteWorkbook();
        Sheet &t = tablica(*wb);
        addType(t, 1, "Мебели", {"Маса", "Стол"});
        // Column 5 of an object row feeds Sloi and column 6 feeds changeText. With no link cells,
        // Linkove gets an empty string.
        t.setValue(3, 5, Value("Дъб"));
        t.setValue(3, 6, Value("Маса за хранене"));
        t.setValue(4, 5, Value("Бук"));
        t.setValue(4, 6, Value("Стол с облегалка"));
        // Only slot-1 files exist, so each Slade call repeats that one picture four times.
        const QString page = generate(*wb, Variant::catalogue(), {"3_2.JPG", "4_2.JPG"});

        // Only the first layer carries the onmouseover handler. The closing tag's letter is a
        // Cyrillic А, written as UTF-8 bytes so it is not taken for a Latin A.
        const QString layers = CR
            + "<div id=\"centerLayer1\" style=\"cursor: pointer\"  onmouseover='cherven(\"menu1\",ChBut)'>" + CR + CR
            + " <A id=\"3_1\" style=\"cursor: pointer; color: 800000\" onmouseup='Linkove(\"\"); "
              "Slade(\"Kartini/3_2.JPG\",\"Kartini/3_2.JPG\",\"Kartini/3_2.JPG\",\"Kartini/3_2.JPG\");"
              "MahniRed();Acvet(\"3_1\",\"1\"); ZVUKOVE(\"Kartini/whoosh.wav\"); Acvet(\"3_1\",\"0\"); "
              "Acvet(\"3_1\",\"1\");Slade1();Sloi(\"Дъб\");changeText(\"TXTID\",\"Маса за хранене\") ' > Маса</?><br><br>"
            + CR
            + " <A id=\"4_1\" style=\"cursor: pointer; color: 800000\" onmouseup='Linkove(\"\"); "
              "Slade(\"Kartini/4_2.JPG\",\"Kartini/4_2.JPG\",\"Kartini/4_2.JPG\",\"Kartini/4_2.JPG\");"
              "MahniRed();Acvet(\"4_1\",\"1\"); ZVUKOVE(\"Kartini/whoosh.wav\"); Acvet(\"4_1\",\"0\"); "
              "Acvet(\"4_1\",\"1\");Slade1();Sloi(\"Бук\");changeText(\"TXTID\",\"Стол с облегалка\") ' > Стол</?><br><br>"
            + CR + QString::fromUtf8("<A></\xD0\x90></div>");
        // The button opens layer 1 and previews the first object's slot-1 picture; A12 gives the
        // text for its changeText call.
        const QString menu = CR
            + "<input type=\"button\" id=menu1 class=\"b1\" value=\"Мебели\"  onclick='Sloi(\"\");"
              "Slade(\"\",\"\",\"\",\"\"); Skri();setVisibility(\"centerLayer1\", \"inline\");"
              "movepic(\"Kartini/3_2.JPG\");cherven(\"menu1\",ChBut) ;changeText(\"TXTID\",\"Изберете обект\")'><br><br>";
        // Styles come from the row settings: the font from B, the size from C and the colour from
        // G, so A14 takes 800000 from G14.
        const QString a14 = "<A14 font-family:Arial;font-size:14px;color: 800000;font-weight: normal;font-style:normal>";
        const QString a16 = "<A16 font-family:Arial;font-size:16px;color: 000000;font-weight: normal;font-style:normal>";
        // A18's font-style is written with a space after the colon, unlike A14 and A16.
        const QString a18 = "<A18 font-family:Arial;font-size:18px;color: 000000;font-weight: normal;font-style: normal>";
        const QString a11 = "<A11 font-family:Arial;font-size:12px;font-weight: normal;font-style:normal href="
                            "http://drug.bg title=Вижте>";
        // The page runs A1 to A3, the built A4, A5, the work lines of A6 and A7, then A8 from
        // SABIRANE1 because check is false. After that come A9, A10, A11, A13, A14, the layers,
        // A16, the menu, A18, A19 and A20.
        const QString expected = QStringList{"<A1 SABIRANE>", "<A2>", "<A3>",
                                             "#centerLayer1 {position: absolute; overflow: auto;display: inline;}",
                                             "<A5>", CR + "<6-1>", CR + "<7-1>", "<A8 SABIRANE1>", CR + "<9-1>",
                                             CR + "<10-1>", a11, "<A13>", a14, layers, a16, menu, a18, "<A19>", "<A20>"}
                                     .join(CR);
        // Comparing line by line first names the first line that differs. The whole-page compare
        // that follows also catches a difference in line count.
        const QStringList got = page.split(CR), want = expected.split(CR);
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            QCOMPARE(got.at(i), want.at(i));
        QCOMPARE(page, expected);

        // On disk: Windows-1251, exactly these bytes.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // writePage returns the path it wrote.
        const QString path = writePage(dir.path(), "index", page);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file holds the Windows-1251 encoding of the text, byte for byte.
        QCOMPARE(bytes, encodeWindows1251(expected));
        QVERIFY(bytes.startsWith("<A1 SABIRANE>\r\n"));
        QVERIFY(bytes.contains("value=\"\xcc\xe5\xe1\xe5\xeb\xe8\"")); // Мебели
        QVERIFY(bytes.contains("' > \xcc\xe0\xf1\xe0</?>")); // Маса
        QVERIFY(bytes.contains("<A></\xc0></div>")); // the Cyrillic А of the closing tag
        // The encoding adds or loses no line break.
        QCOMPARE(bytes.count("\r\n"), expected.count(CR));
    }

    // Each row picks a site, the layout check box, a setup, and texts the page must and must not
    // contain.
    void edgeCases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("check");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<QStringList>("lacks");

        // Blocks are six columns apart (1, 7, 13, and so on). Column 7 is empty, so the block at
        // column 13 becomes the second layer and menu, and its slot-1 picture takes its name from
        // column 14.
        QTest::newRow("free block between used ones: numbering follows used blocks")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "Първи", {"a"});
                   addType(tablica(wb), 13, "Трети блок", {"b"});
               })
            << QStringList{"id=menu2 class=\"b1\" value=\"Трети блок\"", "setVisibility(\"centerLayer2\", \"inline\")",
                           "movepic(\"Kartini/3_14.JPG\")", "<div id=\"centerLayer2\" style=\"cursor: pointer\" >",
                           " <A id=\"3_13\"", "#centerLayer2 {x}", "<6-2>"}
            << QStringList{"menu3", "centerLayer3", "<6-3>"};
        // A type with no objects still gets a layer, opened and closed at once. Only the first
        // layer carries the onmouseover handler.
        QTest::newRow("type without objects")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "Празен");
                   addType(tablica(wb), 7, "Пълен", {"x"});
               })
            << QStringList{"<div id=\"centerLayer1\" style=\"cursor: pointer\"  onmouseover='cherven(\"menu1\",ChBut)'>"
                           "\r\n\r\n<A></А></div>\r\n<div id=\"centerLayer2\""}
            << QStringList{};
        // A line break becomes <br> inside Sloi and a backslash-n escape inside changeText. This
        // holds whether it was written as CR LF or a bare LF, in object texts and in A12 alike.
        QTest::newRow("line breaks in texts and A12")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "Т", {"a"});
                   tablica(wb).setValue(3, 5, Value("горе\r\nдолу"));
                   tablica(wb).setValue(3, 6, Value("първи\r\nвтори\nтрети"));
                   sabirane(wb).setRange("A12", Value("ред\r\nдва"));
               })
            << QStringList{"Sloi(\"горе<br>долу\")", "changeText(\"TXTID\",\"първи\\nвтори\\nтрети\") '",
                           "changeText(\"TXTID\",\"ред\\nдва\")'"}
            << QStringList{"първи\r\n", "ред\r\nдва"};
        // An asterisk stands for a double quote. It becomes &quot; in a button value, a plain
        // quote in the link text and an escaped quote in a script string.
        QTest::newRow("asterisks in names and texts")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "*Топ*", {"Маса *Дъб*"});
                   tablica(wb).setValue(3, 6, Value("a*b"));
               })
            << QStringList{"value=\"&quot;Топ&quot;\"", "' > Маса \"Дъб\"</?>", "changeText(\"TXTID\",\"a\\\"b\")"}
            << QStringList{"*"};
        // B1 goes before the folder in either letter case, and the lower-case spelling comes out
        // as Kartini. No unprefixed folder path is left.
        QTest::newRow("server path before both spellings of the folder")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "Т", {"a"});
                   sabirane(wb).setRange("A3", Value("<img src=\"kartini/Osnova.JPG\"><img src=\"Kartini/P.jpg\">"));
                   sabirane(wb).setRange("B1", Value("http://cdn.bg/"));
               })
            << QStringList{"<img src=\"http://cdn.bg/Kartini/Osnova.JPG\"><img src=\"http://cdn.bg/Kartini/P.jpg\">",
                           "ZVUKOVE(\"http://cdn.bg/Kartini/whoosh.wav\")", "movepic(\"http://cdn.bg/Kartini/3_2.JPG\")",
                           "Slade(\"http://cdn.bg/Kartini/3_2.JPG\""}
            << QStringList{"\"Kartini/", "\"kartini/"};
        // The advertising site reads only TABLICA1 and SABIRANE1. It writes no Linkove call even
        // with link cells filled, and it prefixes only its own folder, leaving kartini/ as it is.
        QTest::newRow("advertising line, its sound and its server path")
            << "advertising" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(wb.sheet("TABLICA1"), 1, "Оферти", {"a"});
                   wb.sheet("TABLICA1").setValue(3, 3, Value("http://x.bg/"));
                   wb.sheet("TABLICA1").setValue(3, 4, Value("a.html"));
                   wb.sheet("SABIRANE1").setRange("A3", Value("<img src=\"kartini/x.JPG\"><img src=\"KartiniReklama/y.JPG\">"));
                   wb.sheet("SABIRANE1").setRange("B1", Value("http://cdn.bg/"));
                   // The catalogue site's cells play no part.
                   addType(tablica(wb), 1, "Каталог", {"k"});
               })
            << QStringList{"color: 800000\" onmouseup='Slade(\"http://cdn.bg/KartiniReklama/3_2.JPG\"",
                           "ZVUKOVE(\"http://cdn.bg/KartiniReklama/whoosh.wav\")",
                           "movepic(\"http://cdn.bg/KartiniReklama/3_2.JPG\")", "<img src=\"kartini/x.JPG\">",
                           "<A1 SABIRANE1>"}
            << QStringList{"Linkove", "x.bg", "Каталог", "\"KartiniReklama/", "<A1 SABIRANE>"};
        // A style flag is on for a logical TRUE or the text true in any letter case, so D12 makes
        // A11 bold. Every font name comes out as Arial, taken from B.
        QTest::newRow("bold: logical TRUE; italic: true in small letters")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "Т");
                   sabirane(wb).setRange("D12", Value::logical(true));
                   sabirane(wb).setRange("E14", Value("true"));
                   sabirane(wb).setRange("D18", Value("TrUe"));
               })
            << QStringList{"<A11 font-family:Arial;font-size:12px;font-weight: Bold;font-style:normal",
                           "<A14 font-family:Arial;font-size:14px;color: 800000;font-weight: normal;font-style:italic>",
                           "<A18 font-family:Arial;font-size:18px;color: 000000;font-weight: Bold;font-style: normal>"}
            << QStringList{"font-family:arial"};
        // Any other text or number, even 1, leaves the style normal.
        QTest::newRow("bold: other text is normal")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "Т");
                   sabirane(wb).setRange("D16", Value("да"));
                   sabirane(wb).setRange("E16", Value(1));
               })
            << QStringList{"<A16 font-family:Arial;font-size:16px;color: 000000;font-weight: normal;font-style:normal>"}
            << QStringList{"Bold", "italic"};
        // A8 comes from SABIRANE when the box is set and from SABIRANE1 when it is clear,
        // whichever site is built.
        QTest::newRow("A8, catalogue, box set: SABIRANE")
            << "catalogue" << true << Setup([](Workbook &wb, QSet<QString> &) { addType(tablica(wb), 1, "Т"); })
            << QStringList{"<A8 SABIRANE>"} << QStringList{"<A8 SABIRANE1>"};
        QTest::newRow("A8, catalogue, box clear: SABIRANE1")
            << "catalogue" << false << Setup([](Workbook &wb, QSet<QString> &) { addType(tablica(wb), 1, "Т"); })
            << QStringList{"<A8 SABIRANE1>"} << QStringList{"<A8 SABIRANE>"};
        QTest::newRow("A8, advertising, box set: SABIRANE")
            << "advertising" << true
            << Setup([](Workbook &wb, QSet<QString> &) { addType(wb.sheet("TABLICA1"), 1, "Т"); })
            << QStringList{"<A8 SABIRANE>"} << QStringList{"<A8 SABIRANE1>"};
        QTest::newRow("A8, advertising, box clear: SABIRANE1")
            << "advertising" << false
            << Setup([](Workbook &wb, QSet<QString> &) { addType(wb.sheet("TABLICA1"), 1, "Т"); })
            << QStringList{"<A8 SABIRANE1>"} << QStringList{"<A8 SABIRANE>"};
        // The page lists objects through row 1000, while the refresh reaches row 1500, as
        // refreshReachesRow1500 shows.
        QTest::newRow("objects below row 1000 do not reach the page")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   QStringList names;
                   for (int row = 3; row <= 1001; ++row)
                       names << QStringLiteral("o%1").arg(row);
                   addType(tablica(wb), 1, "Много", names);
               })
            << QStringList{"' > o3</?>", "' > o1000</?>"} << QStringList{"' > o1001</?>"};
        // The list ends at the first empty name in row 5. Neither the old line beside it nor the
        // object in row 6 reaches the page.
        QTest::newRow("a line left in a row with an empty name")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "Т", {"a", "b"});
                   tablica(wb).setValue(5, 2, Value(" <A id=\"5_1\" stale</?><br><br>"));
                   tablica(wb).setValue(6, 1, Value("призрак"));
                   tablica(wb).setValue(6, 2, Value(" <A id=\"6_1\" призрак</?><br><br>"));
               })
            << QStringList{"' > b</?><br><br>\r\n<A></А></div>"} << QStringList{"5_1", "6_1", "призрак"};
        // The link is the server path from column 3 joined to the file name in column 4. With no
        // file name, Linkove gets an empty string.
        QTest::newRow("link: server path without file name")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "Т", {"a", "b"});
                   tablica(wb).setValue(3, 3, Value("http://x.bg/"));
                   tablica(wb).setValue(4, 3, Value("http://x.bg/"));
                   tablica(wb).setValue(4, 4, Value("b.html"));
               })
            << QStringList{"<A id=\"3_1\" style=\"cursor: pointer; color: 800000\" onmouseup='Linkove(\"\");",
                           "<A id=\"4_1\" style=\"cursor: pointer; color: 800000\" onmouseup='Linkove(\"http://x.bg/b.html\");"}
            << QStringList{};
        // With slots 1 and 2, the order is P2, P1, P2, P1; with slots 1 and 3, it is P1, P3, P1,
        // P1.
        QTest::newRow("pictures in slots 1 and 2: P2,P1,P2,P1; slots 1 and 3")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &pictures) {
                   addType(tablica(wb), 1, "Т", {"a", "b"});
                   pictures << "3_2.JPG" << "3_3.JPG" << "4_2.JPG" << "4_4.JPG";
               })
            << QStringList{"Slade(\"Kartini/3_3.JPG\",\"Kartini/3_2.JPG\",\"Kartini/3_3.JPG\",\"Kartini/3_2.JPG\")",
                           "Slade(\"Kartini/4_2.JPG\",\"Kartini/4_4.JPG\",\"Kartini/4_2.JPG\",\"Kartini/4_2.JPG\")"}
            << QStringList{};
        // Column 253 is 1 + 6 × 42, the last block. Its file 3_257 lands third in Slade, and with
        // empty text cells Sloi and changeText get empty strings.
        QTest::newRow("last block of the sheet")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &pictures) {
                   addType(tablica(wb), 253, "Последен", {"z"});
                   pictures << "3_257.JPG";
               })
            << QStringList{"id=menu1 class=\"b1\" value=\"Последен\"", "movepic(\"Kartini/3_254.JPG\")",
                           "Slade(\"Kartini/3_254.JPG\",\"Kartini/3_254.JPG\",\"Kartini/3_257.JPG\",\"Kartini/3_254.JPG\")",
                           "Sloi(\"\");changeText(\"TXTID\",\"\") ' > z</?>"}
            << QStringList{"menu2"};
        // A22 replaces the space and colour name after background:# in A1, so # lightblue becomes
        // #black.
        QTest::newRow("background colour")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   addType(tablica(wb), 1, "Т");
                   sabirane(wb).setRange("A1", Value("body{background:# lightblue}"));
                   sabirane(wb).setRange("A22", Value("black"));
               })
            << QStringList{"body{background:#black}"} << QStringList{"lightblue"};
        // The substitutions run in order over what the earlier ones wrote, also where the
        // text around them is outside the code page.
        QTest::newRow("server path and colours that hold later patterns, beside characters without a byte")
            << "catalogue" << false
            << Setup([](Workbook &wb, QSet<QString> &) {
                   // Names and texts mix characters outside Windows-1251 with text that later
                   // substitutions also match. composePage must still agree with the encoded text
                   // page.
                   addType(tablica(wb), 1, "Т ѝ", {"ѝKartini/ и 😀lightblue", "b\r\nc"});
                   tablica(wb).setValue(3, 6, Value("Kartini/ѝ.JPG lightblue color: #008080"));
                   sabirane(wb).setRange("A1", Value("body{background:# lightblue}ѝKartini/x"));
                   // This B1 itself holds lightblue, so the colour substitution, which runs after
                   // the server path, also rewrites the address just inserted.
                   sabirane(wb).setRange("B1", Value("http://lightblue.ѝ/kartini/"));
                   sabirane(wb).setRange("A22", Value(" background:# ѝ"));
                   sabirane(wb).setRange("G14", Value("#008080 lightblue"));
               })
            << QStringList{"body{background:# background:#ѝ}ѝhttp:// background:#ѝ.ѝ/kartini/Kartini/x",
                           "color: #008080  background:#ѝ"}
            << QStringList{"body{background:# lightblue}"};
    }
    void edgeCases()
    {
        QFETCH(QString, kind);
        QFETCH(bool, check);
        QFETCH(Setup, setup);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, lacks);
        auto wb = siteWorkbook();
        QSet<QString> pictures;
        // The setup fills cells and may add file names to the set the refresh consults.
        setup(*wb, pictures);
        // check selects the sheet that supplies A8.
        const QString page = generate(*wb, variantNamed(kind), pictures, check);
        for (const QString &part : contains)
            QVERIFY2(page.contains(part), qPrintable("missing: " + part));
        for (const QString &part : lacks)
            QVERIFY2(!page.contains(part), qPrintable("unexpected: " + part));
        // Every line break the page holds is CR LF.
        QCOMPARE(page.count(QLatin1Char('\n')), page.count(CR));
        // The page composed straight into Windows-1251 is the text page encoded.
        QCOMPARE(composePage(*wb, variantNamed(kind), check), encodeWindows1251(page));
    }

    // Three types in columns 1, 7 and 19 are numbered 1 to 3, because numbering follows used
    // blocks. Each work cell holds one line per block: A4's first line has no leading CR LF, while
    // A6 to A10 start every line with one.
    void workCells()
    {
        auto wb = siteWorkbook();
        Sheet &s = sabirane(*wb);
        addType(tablica(*wb), 1, "А");
        addType(tablica(*wb), 7, "Б");
        addType(tablica(*wb), 19, "В");
        s.setRange("A15", Value("старо"));
        s.setRange("A17", Value("старо"));
        s.setRange("A6", Value("старо"));
        for (int run = 0; run < 2; ++run) { // a second run rebuilds, it does not append
            clearWorkCells(s);
            QCOMPARE(s.range("A15").toText(), QString());
            QCOMPARE(s.range("A17").toText(), QString());
            // ZAPIHI_INDEX writes the work cells into the settings sheet as it builds the page.
            ZAPIHI_INDEX(*wb, Variant::catalogue(), false);
            QCOMPARE(s.range("A4").toText(), "#centerLayer1 {position: absolute; overflow: auto;display: inline;}" + CR
                                                 + "#centerLayer2 {x}" + CR + "#centerLayer3 {x}");
            QCOMPARE(s.range("A6").toText(), CR + "<6-1>" + CR + "<6-2>" + CR + "<6-3>");
            QCOMPARE(s.range("A7").toText(), CR + "<7-1>" + CR + "<7-2>" + CR + "<7-3>");
            QCOMPARE(s.range("A9").toText(), CR + "<9-1>" + CR + "<9-2>" + CR + "<9-3>");
            QCOMPARE(s.range("A10").toText(), CR + "<10-1>" + CR + "<10-2>" + CR + "<10-3>");
            // A11 is stored unstyled: styling is for the page only.
            QCOMPARE(s.range("A11").toText(), "<A11 font-family:arial;font-size:20px;font-weight: normal;font-style:normal "
                                              "href=http://drug.bg title=Вижте>");
        }
        // The other site's settings are not touched.
        QCOMPARE(wb->sheet("SABIRANE1").range("A6").toText(), QString());
    }

    // A24 of SABIRANE1 counts as checked only for the number 1 or the text 1.
    void layoutCheck_data()
    {
        QTest::addColumn<Value>("a24");
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << Value(1) << true;
        QTest::newRow("0") << Value(0) << false;
        QTest::newRow("text 1") << Value("1") << true;
        QTest::newRow("empty") << Value() << false;
        QTest::newRow("2") << Value(2) << false;
    }
    void layoutCheck()
    {
        QFETCH(Value, a24);
        QFETCH(bool, checked);
        auto wb = siteWorkbook();
        wb->sheet("SABIRANE1").setRange("A24", a24);
        QCOMPARE(layoutCheckFromSettings(wb->sheet("SABIRANE1")), checked);
    }

    // Row 1 of a block column holds its layer markup. The refresh renumbers each layer by its
    // place among used blocks, so columns 7 and 19 become layers 1 and 2.
    void refreshRenumbersLayers()
    {
        auto wb = siteWorkbook();
        Sheet &t = tablica(*wb);
        addType(t, 7, "Втори блок");
        addType(t, 19, "Четвърти блок");
        t.setValue(1, 7, Value("<div id=\"centerLayer2\" style=\"cursor: pointer\" >"));
        t.setValue(1, 19, Value("<div id=\"centerLayer4\" style=\"cursor: pointer\" >"));
        // Column 1 has no type name, so its row-1 text is not rewritten.
        t.setValue(1, 1, Value("layer of a deleted type")); // a deleted type's markup stays
        refreshMarkup(t, Variant::catalogue(), [](const QString &) { return false; });
        QCOMPARE(t.text(1, 7), layerMarkup(1));
        QCOMPARE(t.text(1, 19), layerMarkup(2));
        QCOMPARE(t.text(1, 1), "layer of a deleted type");
    }

    // After a deletion an object may carry the name of the one before it: its line must
    // still be rebuilt with its own row and pictures.
    void refreshRebuildsEveryLine()
    {
        auto wb = siteWorkbook();
        Sheet &t = tablica(*wb);
        // Two objects share one name, yet the line in row 4 must still carry row 4 and its own
        // pictures.
        addType(t, 1, "Т", {"Стол", "Стол"});
        const QString stale = " <A id=\"3_1\" stale</?><br><br>";
        t.setValue(3, 2, Value(stale));
        t.setValue(4, 2, Value(stale));
        t.setValue(6, 1, Value("след празен ред"));
        t.setValue(6, 2, Value(stale));
        // The predicate reports only 4_3.JPG, so only the second object has a picture beyond slot
        // 1.
        refreshMarkup(t, Variant::catalogue(), [](const QString &f) { return f == "4_3.JPG"; });
        const Variant &v = Variant::catalogue();
        ObjectFields second;
        second.row = 4;
        second.column = 1;
        second.name = "Стол";
        // The expected line is built from row 4, column 1, with only the first of the three flags
        // true, matching the one file the predicate reports.
        QCOMPARE(t.text(4, 2), objectLinkLine(v, second, slotReferences(v, 4, 1, true, false, false)));
        QVERIFY(t.text(3, 2).startsWith(" <A id=\"3_1\" style="));
        // Row 5 has no name, so row 6 falls outside the list and keeps its old line.
        QCOMPARE(t.text(6, 2), stale); // not listed: left alone
    }

    void refreshReachesRow1500()
    {
        auto wb = siteWorkbook();
        Sheet &t = tablica(*wb);
        QStringList names;
        for (int row = 3; row <= 1501; ++row)
            names << QStringLiteral("o%1").arg(row);
        addType(t, 7, "Т", names);
        refreshMarkup(t, Variant::advertising(), [](const QString &) { return false; });
        // Rows through 1500 are rewritten and row 1501 stays empty. The line sits in column 8, one
        // right of the block column, and advertising lines carry the colour #008080.
        QVERIFY(t.text(1500, 8).startsWith(" <A id=\"1500_7\" style=\"cursor: pointer; color: #008080\" onmouseup='Slade("));
        QCOMPARE(t.text(1501, 8), QString());
    }

    void refreshUsesTheObjectCells()
    {
        auto wb = siteWorkbook();
        Sheet &t = tablica(*wb);
        addType(t, 1, "Т", {"Маса"});
        // Columns 3 to 6 of the object row hold the server path, file name, Sloi text and
        // changeText text.
        t.setRowValues(3, 3, {Value("http://x.bg/"), Value("m.html"), Value("над\r\nснимката"), Value("главен")});
        refreshMarkup(t, Variant::catalogue(), [](const QString &) { return false; });
        // Fields go in the order row, column, name, then the four cells set above.
        ObjectFields o{3, 1, "Маса", "http://x.bg/", "m.html", "над\r\nснимката", "главен"};
        QCOMPARE(t.text(3, 2), objectLinkLine(Variant::catalogue(), o, slotReferences(Variant::catalogue(), 3, 1, false, false, false)));
        // The link joins server path and file name, and the CR LF in the Sloi text becomes <br>.
        QVERIFY(t.text(3, 2).contains("Linkove(\"http://x.bg/m.html\")"));
        QVERIFY(t.text(3, 2).contains("Sloi(\"над<br>снимката\")"));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestPage)
#include "test_page.moc"

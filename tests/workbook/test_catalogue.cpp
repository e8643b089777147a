/*
 * Tests the catalogue sheet "TABLICA" and the settings cells of "SABIRANE" through a fresh
 * in-memory workbook, with no file on disk. Each data-driven case writes names into row 2
 * (NameRow) through catalogueWith, then checks what listTypes, freeBlockColumn, listObjects and
 * ensurePlaceholderObject read back. The expected columns 1, 7, 13, 247 and 253 show type blocks
 * starting six columns apart. The style-row and address cases check which cells the settings
 * constants name, and which value types they hold.
 */
#include "workbook/catalogue.h"
#include "workbook/error.h"
#include "workbook/workbook.h"

#include <QtTest>

using namespace veltor;
using namespace veltor::catalogue;

namespace {

// Row-2 names by column: the fixture of the type tests.
using Names = QList<QPair<int, QString>>;

// Builds a one-sheet catalogue from the given pairs and writes each one, an empty QString
// included, so a case can check that an empty value is not taken as a type.
std::unique_ptr<Workbook> catalogueWith(const Names &names)
{
    auto wb = Workbook::createNew({QStringLiteral("TABLICA")});
    for (const auto &[column, name] : names)
        wb->sheetAt(0).setValue(NameRow, column, Value(name));
    return wb;
}

// Names in the first `count` blocks, "Тип 1" in column 1 and so on.
Names blocksInUse(int count)
{
    // blockColumn(k) gives the start of the zero-based k-th block, so count 3 names columns 1, 7
    // and 13.
    Names names;
    for (int k = 0; k < count; ++k)
        names.append({blockColumn(k), QStringLiteral("Тип %1").arg(k + 1)});
    return names;
}

} // namespace

// QTest::addColumn and QFETCH can carry only types known to the meta-type system, so these three
// need declaring.
Q_DECLARE_METATYPE(Names)
Q_DECLARE_METATYPE(veltor::Value)
Q_DECLARE_METATYPE(veltor::CellAddress)

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void listTypes_data()
    {
        QTest::addColumn<Names>("names");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QList<int>>("columns");

        // An empty sheet gives an empty listing, and column(1) then reads 0, as the check after
        // the loop requires.
        QTest::newRow("empty sheet") << Names{} << QStringList{} << QList<int>{};
        QTest::newRow("free block between used ones")
            << Names{{1, QStringLiteral("Мебели")}, {13, QStringLiteral("Лампи")}, {19, QStringLiteral("Килими")}}
            << QStringList{QStringLiteral("Мебели"), QStringLiteral("Лампи"), QStringLiteral("Килими")}
            << QList<int>{1, 13, 19};
        // Every non-empty row-2 cell is listed in column order, not only block starts, and keeps
        // its own column.
        QTest::newRow("name outside a block start is listed with its column")
            << Names{{1, QStringLiteral("А")}, {3, QStringLiteral("Б")}, {7, QStringLiteral("В")}}
            << QStringList{QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В")}
            << QList<int>{1, 3, 7};
        // The walk over row 2 reaches column 255 and reads nothing from column 256 on.
        QTest::newRow("last block of an old workbook and column 255")
            << Names{{253, QStringLiteral("43-ти")}, {255, QStringLiteral("край")}}
            << QStringList{QStringLiteral("43-ти"), QStringLiteral("край")} << QList<int>{253, 255};
        QTest::newRow("column 256 is past the walk")
            << Names{{7, QStringLiteral("В")}, {256, QStringLiteral("вън")}}
            << QStringList{QStringLiteral("В")} << QList<int>{7};
        QTest::newRow("empty text is no type")
            << Names{{1, QString()}, {7, QStringLiteral("В")}} << QStringList{QStringLiteral("В")}
            << QList<int>{7};
    }
    void listTypes()
    {
        QFETCH(Names, names);
        QFETCH(QStringList, listed);
        QFETCH(QList<int>, columns);
        auto wb = catalogueWith(names);
        // listing.columns maps a one-based list position to its sheet column.
        const TypeListing listing = catalogue::listTypes(wb->sheetAt(0));
        QCOMPARE(listing.names, listed);
        for (int position = 1; position <= columns.size(); ++position)
            QCOMPARE(listing.columns.column(position), columns[position - 1]);
        // A position just past the last entry maps to 0, which callers can use as "no such type".
        QCOMPARE(listing.columns.column(int(columns.size()) + 1), 0);
    }

    void numberNameListsAsText()
    {
        auto wb = Workbook::createNew({QStringLiteral("TABLICA")});
        // A number in the name row is listed through its text form, so 10.5 reads as "10.5".
        wb->sheetAt(0).setValue(NameRow, 7, Value(10.5));
        QCOMPARE(catalogue::listTypes(wb->sheetAt(0)).names, QStringList{QStringLiteral("10.5")});
    }

    void freeBlock_data()
    {
        QTest::addColumn<Names>("names");
        QTest::addColumn<int>("expected"); // 0: no block

        QTest::newRow("empty sheet takes block 1") << Names{} << 1;
        QTest::newRow("hole between used blocks")
            << Names{{1, QStringLiteral("А")}, {13, QStringLiteral("В")}} << 7;
        // Column 3 lies inside block 1 and does not claim block 2, so column 7 is still free.
        QTest::newRow("name in column 3 does not occupy a block")
            << Names{{1, QStringLiteral("А")}, {3, QStringLiteral("Б")}} << 7;
        // 41 names fill the blocks at 1 to 241, so the next start is 1 + 6 × 41 = 247.
        QTest::newRow("41 in use: the 42nd block") << blocksInUse(41) << 247;
        // With 42 in use the next start would be 253, and the function gives no column, which
        // value_or turns into 0.
        QTest::newRow("42 in use: the block at 253 is refused") << blocksInUse(42) << 0;
        Names allButFirst = blocksInUse(42);
        allButFirst.removeFirst();
        // The search takes the lowest free block, so a hole at column 1 wins over the end of the
        // list.
        QTest::newRow("42 blocks with a hole in block 1") << allButFirst << 1;
    }
    void freeBlock()
    {
        QFETCH(Names, names);
        QFETCH(int, expected);
        auto wb = catalogueWith(names);
        // std::nullopt means there is no block to use, and value_or(0) matches it to the 0 in the
        // data.
        const std::optional<int> column = freeBlockColumn(wb->sheetAt(0));
        QCOMPARE(column.value_or(0), expected);
    }

    // Deleting a type empties its block in place; the next new type takes that hole and
    // becomes the list entry its block position promises.
    void deletedBlockIsReused()
    {
        auto wb = catalogueWith(blocksInUse(3));
        Sheet &s = wb->sheetAt(0);
        // The block gets a layer row and an object so the clear below has more than the name to
        // empty.
        s.setValue(LayerRow, 7, Value(QStringLiteral("<div id=\"centerLayer2\" style=\"cursor: pointer\" >")));
        s.setValue(FirstObjectRow, 7, Value(QStringLiteral("Стол")));
        // Clears block 2 across its six columns, 7 to 12, from the name row to one row past the
        // first object.
        s.clearContents(NameRow, 7, 1 + FirstObjectRow, 12);

        // Type 2 is gone from the list, and type 3 moves up to position 2 of the names.
        QCOMPARE(catalogue::listTypes(s).names,
                 (QStringList{QStringLiteral("Тип 1"), QStringLiteral("Тип 3")}));
        const std::optional<int> column = freeBlockColumn(s);
        QCOMPARE(column.value_or(0), 7);
        s.setValue(NameRow, *column, Value(QStringLiteral("Нов")));
        const TypeListing listing = catalogue::listTypes(s);
        // names is zero-based and blockPosition one-based, hence the -1.
        QCOMPARE(listing.names.value(blockPosition(*column) - 1), QStringLiteral("Нов"));
        QCOMPARE(listing.columns.column(blockPosition(*column)), 7);
        QVERIFY(catalogue::listObjects(s, 7).isEmpty());
    }

    // The last block of an old workbook (column 253) stays readable: its text fields lie
    // beyond the sheet and read as empty, writing them is refused rather than lost.
    void lastBlockOfOldWorkbook()
    {
        auto wb = catalogueWith({{253, QStringLiteral("Стар")}});
        Sheet &s = wb->sheetAt(0);
        s.setValue(FirstObjectRow, 253, Value(QStringLiteral("обект")));
        QCOMPARE(catalogue::listObjects(s, 253), QStringList{QStringLiteral("обект")});
        // MainText puts this field beyond the last column of the sheet, and reading it there gives
        // an empty string rather than an error.
        QCOMPARE(s.text(FirstObjectRow, 253 + MainText), QString());
        QVERIFY_THROWS_EXCEPTION(WorkbookError,
                                 s.setValue(FirstObjectRow, 253 + PictureText, Value(QStringLiteral("т"))));
    }

    void listObjects_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("filledRows"); // rows whose name cell holds "r<row>"
        QTest::addColumn<int>("expectedCount");

        QTest::newRow("no objects") << 7 << QList<int>{} << 0;
        QTest::newRow("three objects") << 7 << QList<int>{3, 4, 5} << 3;
        QTest::newRow("stops at the first empty name") << 7 << QList<int>{3, 4, 6, 7} << 2;
        // Listing stops at the first empty name cell, so an empty row 3 hides rows 4 and 5.
        QTest::newRow("an empty row 3 hides everything") << 1 << QList<int>{4, 5} << 0;
        QList<int> full;
        for (int r = 3; r <= 1501; ++r)
            full.append(r);
        // Rows 3 to 1501 are all filled, yet only MaxObjects names come back, the row-1501 name
        // being left out.
        QTest::newRow("row 1500 is the last listed") << 13 << full << MaxObjects;
    }
    void listObjects()
    {
        QFETCH(int, column);
        QFETCH(QList<int>, filledRows);
        QFETCH(int, expectedCount);
        auto wb = catalogueWith({{column, QStringLiteral("Тип")}});
        Sheet &s = wb->sheetAt(0);
        for (int r : filledRows)
            s.setValue(r, column, Value(QStringLiteral("r%1").arg(r)));
        // Fields of the objects and the neighbour block are not object names.
        s.setValue(3, column + LinkLine, Value(QStringLiteral("<A id=...>")));
        s.setValue(8, column + BlockWidth, Value(QStringLiteral("съсед")));

        const QStringList objects = catalogue::listObjects(s, column);
        QCOMPARE(objects.size(), expectedCount);
        for (int i = 0; i < objects.size(); ++i)
            QCOMPARE(objects[i], s.text(objectRow(i), column));
    }

    void cleanQuotes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no quote") << QStringLiteral("Маси") << QStringLiteral("Маси");
        // Each double quote turns into two backquotes, while the other text stays as typed.
        QTest::newRow("quoted word") << QStringLiteral("Маси \"Орех\"") << QStringLiteral("Маси ``Орех``");
        QTest::newRow("only a quote") << QStringLiteral("\"") << QStringLiteral("``");
        QTest::newRow("apostrophe and backquote stay") << QStringLiteral("'`") << QStringLiteral("'`");
        QTest::newRow("empty") << QString() << QString();
    }
    void cleanQuotes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(catalogue::cleanQuotes(typed), stored);
    }

    void placeholderObject_data()
    {
        QTest::addColumn<Names>("names");
        // An empty a3 means the case leaves A3 unwritten before the call.
        QTest::addColumn<QString>("a3");      // before; empty: the cell is not written
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("a3After");

        const QString placeholder = QStringLiteral("Пак сработи БЪГ");
        QTest::newRow("empty A3 in a used block") << blocksInUse(2) << QString() << true << placeholder;
        // The placeholder goes into A3 even when block 1 has no type name.
        QTest::newRow("empty A3 without a type in block 1")
            << Names{{7, QStringLiteral("Б")}} << QString() << true << placeholder;
        QTest::newRow("A3 holds an object") << blocksInUse(1) << QStringLiteral("Маса") << false
                                            << QStringLiteral("Маса");
    }
    void placeholderObject()
    {
        QFETCH(Names, names);
        QFETCH(QString, a3);
        QFETCH(bool, written);
        QFETCH(QString, a3After);
        auto wb = catalogueWith(names);
        Sheet &s = wb->sheetAt(0);
        if (!a3.isEmpty())
            s.setValue(FirstObjectRow, 1, Value(a3));
        // The result tells whether the call wrote anything, and is false when A3 already holds an
        // object.
        QCOMPARE(ensurePlaceholderObject(s), written);
        QCOMPARE(s.text(FirstObjectRow, 1), a3After);
        // The other cells of the row stay as they were.
        QCOMPARE(s.text(FirstObjectRow, 2), QString());
        QCOMPARE(s.text(FirstObjectRow, 7), QString());
    }

    void styleRowWrite()
    {
        auto wb = Workbook::createNew({QStringLiteral("SABIRANE")});
        Sheet &s = wb->sheetAt(0);
        // The arguments are font name, size, bold and italic; the row for this style is 12, in
        // columns B to E.
        settings::TitleStyle.writeFont(s, QStringLiteral("Times New Roman"), 20, true, false);
        settings::TitleStyle.writeColour(s, 255, QStringLiteral("FF0000"));

        // The cells and their types, as the generator and other programs read them.
        QCOMPARE(s.range(QStringLiteral("B12")), Value(QStringLiteral("Times New Roman")));
        // The size must come back as a number and the flags as logical values, not as text.
        QCOMPARE(s.range(QStringLiteral("C12")), Value(20));
        QCOMPARE(s.range(QStringLiteral("D12")), Value::logical(true));
        QCOMPARE(s.range(QStringLiteral("E12")), Value::logical(false));
        QCOMPARE(s.range(QStringLiteral("F12")), Value(255));
        QCOMPARE(s.range(QStringLiteral("G12")), Value(QStringLiteral("FF0000")));
        // Neighbouring style rows are untouched.
        QCOMPARE(s.range(QStringLiteral("B14")), Value());
        QCOMPARE(s.range(QStringLiteral("B11")), Value());

        // Reading the row back returns exactly what was written.
        const settings::Style style = settings::TitleStyle.read(s);
        QCOMPARE(style.fontName, QStringLiteral("Times New Roman"));
        QCOMPARE(style.fontSize, 20.0);
        QVERIFY(style.bold);
        QVERIFY(!style.italic);
        QCOMPARE(style.colourNumber, 255);
        QCOMPARE(style.colourHex, QStringLiteral("FF0000"));
    }

    void styleRowRead_data()
    {
        QTest::addColumn<Value>("size");
        QTest::addColumn<Value>("boldCell");
        QTest::addColumn<Value>("colour");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<qint64>("colourNumber");

        QTest::newRow("logical true") << Value(14) << Value::logical(true) << Value(16777215)
                                      << 14.0 << true << qint64(16777215);
        // The text "true" in lower case counts as bold, the same as a logical true.
        QTest::newRow("text true in small letters") << Value(10.5) << Value(QStringLiteral("true"))
                                                    << Value(0) << 10.5 << true << qint64(0);
        // Number text is parsed, so "12" gives 12.0 and "4096" gives 4096, while any other text
        // leaves bold false.
        QTest::newRow("other text is not bold") << Value(QStringLiteral("12")) << Value(QStringLiteral("да"))
                                                << Value(QStringLiteral("4096")) << 12.0 << false << qint64(4096);
        // Empty cells read as zeros and false, not as an error.
        QTest::newRow("empty cells") << Value() << Value() << Value() << 0.0 << false << qint64(0);
    }
    void styleRowRead()
    {
        QFETCH(Value, size);
        QFETCH(Value, boldCell);
        QFETCH(Value, colour);
        QFETCH(double, fontSize);
        QFETCH(bool, bold);
        QFETCH(qint64, colourNumber);
        auto wb = Workbook::createNew({QStringLiteral("SABIRANE")});
        Sheet &s = wb->sheetAt(0);
        // The StyleRow accessors give the cell addresses of each field, so the test writes only
        // three of them.
        const settings::StyleRow row = settings::MainTextStyle;
        s.setValue(row.fontSize(), size);
        s.setValue(row.bold(), boldCell);
        s.setValue(row.colourNumber(), colour);
        const settings::Style style = row.read(s);
        QCOMPARE(style.fontSize, fontSize);
        QCOMPARE(style.bold, bold);
        QCOMPARE(style.colourNumber, colourNumber);
        // Italic was never written, so its empty cell reads as false.
        QVERIFY(!style.italic);
    }

    void settingsCellsByAddress_data()
    {
        QTest::addColumn<CellAddress>("cell");
        QTest::addColumn<QString>("a1");
        QTest::newRow("server path") << settings::ServerPath << QStringLiteral("B1");
        QTest::newRow("site title") << settings::SiteTitle << QStringLiteral("A2");
        QTest::newRow("site title copy") << settings::SiteTitleCopy << QStringLiteral("A13");
        QTest::newRow("type text") << settings::TypeText << QStringLiteral("A12");
        QTest::newRow("front page text") << settings::FrontPageText << QStringLiteral("A19");
        QTest::newRow("link picture extension") << settings::LinkPictureExtension << QStringLiteral("A21");
        QTest::newRow("background hex") << settings::BackgroundHex << QStringLiteral("A22");
        QTest::newRow("background number") << settings::BackgroundColour << QStringLiteral("A23");
        QTest::newRow("picture text layout") << settings::PictureTextLayout << QStringLiteral("A24");
        QTest::newRow("type count") << settings::TypeCount << QStringLiteral("B4");
        QTest::newRow("link address") << settings::LinkAddress << QStringLiteral("C11");
        QTest::newRow("link hint") << settings::LinkHint << QStringLiteral("E11");
        QTest::newRow("layer styles suffix") << settings::LayerStyles.suffix << QStringLiteral("D4");
        QTest::newRow("last numbered block prefix")
            << settings::NumberedBlocks.back().prefix << QStringLiteral("C10");
        QTest::newRow("object list colour") << settings::ObjectListStyle.colourHex() << QStringLiteral("G14");
        QTest::newRow("picture text font") << settings::PictureTextStyle.fontName() << QStringLiteral("B16");
    }
    // The named cells land where an A1 address puts them.
    void settingsCellsByAddress()
    {
        QFETCH(CellAddress, cell);
        QFETCH(QString, a1);
        auto wb = Workbook::createNew({QStringLiteral("SABIRANE")});
        Sheet &s = wb->sheetAt(0);
        s.setValue(cell, Value(QStringLiteral("x")));
        // Both access paths, the A1 string and the CellAddress, must see the same cell.
        QCOMPARE(s.range(a1).toText(), QStringLiteral("x"));
        QCOMPARE(s.text(cell), QStringLiteral("x"));
    }
};

// The tests work only on in-memory sheets, so no application object is created.
QTEST_APPLESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"

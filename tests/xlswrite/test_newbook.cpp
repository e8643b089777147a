// A workbook written from nothing must read back in Gnumeric with the same values.
#include "gnumeric.h"

#include "workbook/error.h"
#include "workbook/workbook.h"
#include "workbook/xls/formula.h"
#include "workbook/xls/xls.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace veltor;

namespace {

// Sheet names in creation order. Gnumeric must list the sheets in this same order, and index 0 is
// the sheet the COUNTA formula refers to.
const QStringList SiteSheets = {QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1"),
                                QStringLiteral("SABIRANE1")};

// Cyrillic text long enough to run over several records, with a Latin part inside.
QString longText(int length)
{
    // The piece mixes Cyrillic and Latin, so the text needs 2-byte characters; it is repeated
    // whole and then cut to exactly length characters.
    const QString piece = QStringLiteral("Дълъг текст за обекта, ред по ред; Latin part 123. ");
    QString text;
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

// The text Gnumeric should print for a value: logicals as upper-case TRUE or FALSE, everything
// else as Value::toText gives it.
QString expectedGnumericText(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Logical: return v.logicalValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default: return v.toText();
    }
}

// Gnumeric's numeric value-type code that each Value type must read back as. Empty values, and any
// type the switch does not name, map to 10.
int expectedGnumericType(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Logical: return 20;
    case Value::Type::Number: return 40;
    case Value::Type::Error: return 50;
    case Value::Type::Text: return 60;
    case Value::Type::Empty: break;
    }
    return 10;
}

} // namespace

class TestNewWorkbook : public QObject {
    Q_OBJECT
private slots:
    void readsBackInGnumeric()
    {
        // The texts cover line breaks, tabs, markup-like text, 1-byte-only characters and lengths
        // of 20,000 and MaxText. The numbers cover fractions, negatives, and large and tiny
        // magnitudes. The last sheet's cells sit at column 256 and row 65536.
        auto wb = Workbook::createNew(SiteSheets);
        struct Expected { QString sheet; int row; int column; Value value; };
        QList<Expected> expected = {
            {QStringLiteral("TABLICA"), 2, 1, Value(QStringLiteral("Маси и столове"))},
            {QStringLiteral("TABLICA"), 3, 1, Value(QStringLiteral("Пак сработи БЪГ"))},
            {QStringLiteral("TABLICA"), 3, 2, Value(QStringLiteral("<a href=*x*>Линк</a>\r\nвтори ред\tтаб"))},
            {QStringLiteral("TABLICA"), 3, 6, Value(longText(20000))},
            {QStringLiteral("TABLICA"), 4, 1, Value(QStringLiteral("café, naïve"))}, // 8-bit characters
            {QStringLiteral("TABLICA"), 4, 6, Value(longText(MaxText))},
            {QStringLiteral("SABIRANE"), 12, 2, Value(QStringLiteral("Arial"))},
            {QStringLiteral("SABIRANE"), 12, 3, Value(255)},
            {QStringLiteral("SABIRANE"), 12, 4, Value::logical(true)},
            {QStringLiteral("SABIRANE"), 12, 5, Value::logical(false)},
            {QStringLiteral("SABIRANE"), 13, 3, Value(10.5)},
            {QStringLiteral("SABIRANE"), 13, 4, Value(-3)},
            {QStringLiteral("SABIRANE"), 13, 5, Value(1e10)},
            {QStringLiteral("SABIRANE"), 13, 6, Value(0.1)},
            {QStringLiteral("SABIRANE"), 13, 7, Value(16777215)},
            {QStringLiteral("SABIRANE"), 13, 8, Value(1.0 / 3)},
            {QStringLiteral("SABIRANE"), 13, 9, Value(-1e-300)},
            {QStringLiteral("SABIRANE"), 13, 10, Value(536870912.0)}, // just past the RK integers
            {QStringLiteral("TABLICA1"), 2, 1, Value(QStringLiteral("Реклама"))},
            {QStringLiteral("TABLICA1"), 3, 1, Value::error(Value::DivisionByZero)},
            {QStringLiteral("TABLICA1"), 3, 2, Value::error(Value::NotAvailable)},
            {QStringLiteral("TABLICA1"), 3, 3, Value::error(0x17)}, // #REF!
            {QStringLiteral("SABIRANE1"), 256, 256, Value(QStringLiteral("последна колона"))},
            {QStringLiteral("SABIRANE1"), 65536, 1, Value(QStringLiteral("последен ред"))},
        };
        // Enough distinct texts for the string table to need many CONTINUE records and buckets.
        for (int r = 0; r < 1500; ++r)
            expected.append({QStringLiteral("TABLICA1"), 10 + r, 1 + r % 7, Value(QStringLiteral("Обект № %1 — описание").arg(r))});
        // setValue writes the plain values; the formula cells are set below through cellForWrite,
        // each with its cached result.
        for (const Expected &e : expected)
            wb->sheet(e.sheet).setValue(e.row, e.column, e.value);

        // B4 counts the type names of the catalogue's row 2 on the other sheet; A5 sums a range.
        Cell &count = wb->sheet(QStringLiteral("SABIRANE")).cellForWrite(4, 2);
        count.formula = xls::countaFormula(xls::CellRange::row(2), 0);
        count.value = Value(1);
        Cell &sum = wb->sheet(QStringLiteral("SABIRANE")).cellForWrite(5, 1);
        // C12:E13 holds 255, TRUE, FALSE, 10.5, -3 and 1e10. The cached 1e10 + 262.5 is 255 + 10.5
        // - 3 + 1e10, with the logicals adding nothing.
        sum.formula = xls::sumFormula({12, 3, 13, 5});
        sum.value = Value(1e10 + 262.5);
        Cell &ref = wb->sheet(QStringLiteral("TABLICA")).cellForWrite(5, 1);
        // The cached value is the text in A3, the cell the formula refers to.
        ref.formula = xls::referenceFormula(3, 1);
        ref.value = Value(QStringLiteral("Пак сработи БЪГ"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("new.xls"));
        wb->saveCopyAs(file);
        // Gnumeric reads the saved file, so what is checked is the bytes on disk, not the workbook
        // in memory.
        const GnumericBook book = readWithGnumeric(file);

        QCOMPARE(book.sheets.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(book.sheets[i].name, SiteSheets[i]);
        for (const Expected &e : expected) {
            const GnumericCell c = book.sheet(e.sheet)->cell(e.row, e.column);
            const QString where = e.sheet + u'!' + QString::number(e.row) + u',' + QString::number(e.column);
            // Types are checked first, so a number stored as text fails here even when the printed
            // text would match.
            QVERIFY2(c.valueType == expectedGnumericType(e.value), qPrintable(where));
            if (e.value.type() == Value::Type::Number)
                QVERIFY2(c.text.toDouble() == e.value.number(), qPrintable(where + u' ' + c.text));
            else
                QVERIFY2(c.text == expectedGnumericText(e.value), qPrintable(where + u' ' + c.text.left(80)));
        }
        const GnumericSheet *settings = book.sheet(QStringLiteral("SABIRANE"));
        QVERIFY(settings->cell(4, 2).isFormula());
        // Gnumeric prints the names of functions it has not loaded in lower case.
        QCOMPARE(settings->cell(4, 2).text.toUpper(), QStringLiteral("=COUNTA(TABLICA!A2:IV2)"));
        QVERIFY(settings->cell(5, 1).isFormula());
        QCOMPARE(settings->cell(5, 1).text.toUpper(), QStringLiteral("=SUM(C12:E13)"));
        QCOMPARE(book.sheet(QStringLiteral("TABLICA"))->cell(5, 1).text, QStringLiteral("=A3"));
        // Nothing more than what we wrote.
        int total = 0;
        for (const GnumericSheet &s : book.sheets)
            total += int(s.cells.size());
        // Every expected cell plus the three formula cells; any extra cell in the file breaks the
        // count.
        QCOMPARE(total, int(expected.size()) + 3);
    }

    void tinyWorkbookLivesInTheMiniStream()
    {
        // A stream under 4,096 bytes is stored in the compound file's mini-stream.
        auto wb = Workbook::createNew({QStringLiteral("S")});
        wb->sheetAt(0).setValue(1, 1, Value(QStringLiteral("едно")));
        // A bound on what writeWorkbook returns for one short text, keeping this workbook a small
        // one.
        QVERIFY(xls::writeWorkbook(*wb).size() < 8192);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tiny.xls"));
        wb->saveCopyAs(file);
        const GnumericBook book = readWithGnumeric(file);
        QCOMPARE(book.sheets.size(), 1);
        QCOMPARE(book.sheets[0].cell(1, 1).text, QStringLiteral("едно"));
    }

    void emptySheetsAreWritten()
    {
        auto wb = Workbook::createNew(SiteSheets);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("empty.xls"));
        wb->saveCopyAs(file);
        const GnumericBook book = readWithGnumeric(file);
        // Four sheets without cells must still each appear in Gnumeric's reading.
        QCOMPARE(book.sheets.size(), 4);
        for (const GnumericSheet &s : book.sheets)
            QVERIFY(s.cells.isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("address");
        QTest::addColumn<Value>("value");
        QTest::addColumn<QStringList>("mentions"); // words the message must name
        // MaxText + 1 characters, so the message must give the count 32768 along with the cell and
        // the sheet.
        QTest::newRow("text over 32,767 characters")
            << QStringLiteral("TABLICA") << QStringLiteral("F3") << Value(longText(MaxText + 1))
            << QStringList{QStringLiteral("F3"), QStringLiteral("TABLICA"), QStringLiteral("32768")};
        QTest::newRow("NaN") << QStringLiteral("SABIRANE") << QStringLiteral("C12")
                             << Value(std::numeric_limits<double>::quiet_NaN())
                             << QStringList{QStringLiteral("C12"), QStringLiteral("SABIRANE")};
        QTest::newRow("infinity") << QStringLiteral("SABIRANE1") << QStringLiteral("B2")
                                  << Value(-std::numeric_limits<double>::infinity())
                                  << QStringList{QStringLiteral("B2"), QStringLiteral("SABIRANE1")};
    }
    void refusals()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, address);
        QFETCH(Value, value);
        QFETCH(QStringList, mentions);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Baza.xls"));
        auto wb = Workbook::createNew(SiteSheets);
        wb->sheet(QStringLiteral("TABLICA")).setValue(1, 1, Value(QStringLiteral("преди")));
        // A first save holding only an accepted value gives the file that the refused save must
        // leave unchanged.
        wb->setPath(file);
        wb->save();
        const QByteArray before = readAll(file);

        // setRange takes an A1-style address, so the bad value lands in the cell named in the
        // row's data.
        wb->sheet(sheet).setRange(address, value);
        try {
            wb->save();
            QFAIL("the write was not refused");
        } catch (const WorkbookError &e) {
            for (const QString &word : mentions)
                QVERIFY2(e.description().contains(word), qPrintable(e.description()));
        }
        // A refused save must leave the earlier file byte for byte as it was.
        QCOMPARE(readAll(file), before);
        // The same value cached by a formula is refused as well.
        wb->sheet(sheet).setRange(address, Value());
        Cell &cell = wb->sheet(QStringLiteral("TABLICA")).cellForWrite(2, 2);
        cell.formula = xls::referenceFormula(1, 1);
        cell.value = value;
        // writeWorkbook encodes without any file involved and must throw all the same.
        QVERIFY_THROWS_EXCEPTION(WorkbookError, xls::writeWorkbook(*wb));
    }

    void badSheetNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // A name of 32 characters is refused; the other rows carry a character the writer refuses
        // in a sheet name.
        QTest::newRow("too long") << QString(32, u'Я');
        QTest::newRow("bracket") << QStringLiteral("Лист[1]");
        QTest::newRow("slash") << QStringLiteral("a/b");
    }
    void badSheetNamesAreRefused()
    {
        QFETCH(QString, name);
        auto wb = Workbook::createNew({name});
        // createNew accepts the name, and only writing the workbook throws.
        QVERIFY_THROWS_EXCEPTION(WorkbookError, xls::writeWorkbook(*wb));
    }

    void workbookWithoutSheetsIsRefused()
    {
        auto wb = Workbook::createNew({});
        // An empty sheet list is accepted by createNew and refused by the writer.
        QVERIFY_THROWS_EXCEPTION(WorkbookError, xls::writeWorkbook(*wb));
    }

private:
    // The longest text a cell may hold: readsBackInGnumeric writes one of this length, and
    // refusals one a character longer.
    static constexpr int MaxText = 32767;
    // A file that cannot be opened reads as an empty array.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(TestNewWorkbook)
#include "test_newbook.moc"

/*
 * Qt Test cases for the sheet model. They check that numbers become text whatever the default
 * locale is, and that values can be read and written by row and column or by A1 address. They also
 * check that writes outside the sheet are refused, that a missing sheet raises an error, that
 * clearing keeps cell formats, when the workbook counts as modified, and how A1 addresses are
 * parsed and formatted. Each case builds its own workbook with Workbook::createNew. Each `_data`
 * function declares columns and rows that its test reads back with QFETCH.
 */
#include "workbook/address.h"
#include "workbook/error.h"
#include "workbook/workbook.h"

#include <QtTest>

using namespace veltor;

// Registers Value with the meta-type system so that QTest::addColumn<Value> and QFETCH can carry
// it.
Q_DECLARE_METATYPE(veltor::Value)

class TestSheet : public QObject {
    Q_OBJECT
private slots:
    void numberText_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 255.0 << QStringLiteral("255");
        QTest::newRow("fraction uses a point") << 10.5 << QStringLiteral("10.5");
        QTest::newRow("negative") << -3.25 << QStringLiteral("-3.25");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        QTest::newRow("colour number") << 16777215.0 << QStringLiteral("16777215");
        // In double arithmetic 0.1 + 0.2 is not exactly 0.3. The expected "0.3" shows that the
        // text is rounded to fifteen significant digits instead of printing every digit.
        QTest::newRow("fifteen digits") << 0.1 + 0.2 << QStringLiteral("0.3");
    }
    void numberText()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        // The default locale is set before each row and stays set for later tests in the process.
        // Bulgarian uses a comma as its decimal separator, so 10.5 would come out as "10,5" if
        // toText followed it.
        QLocale::setDefault(QLocale(QLocale::Bulgarian)); // a comma locale must not leak in
        QCOMPARE(Value(number).toText(), text);
    }

    void valuesReadAsText()
    {
        auto wb = Workbook::createNew({QStringLiteral("TABLICA")});
        // The sheet was created as "TABLICA" and is looked up as "tablica", so sheet lookup
        // ignores letter case.
        Sheet &s = wb->sheet(QStringLiteral("tablica"));
        s.setValue(1, 1, Value::logical(true));
        s.setValue(1, 2, Value::logical(false));
        s.setRange(QStringLiteral("C1"), Value(QStringLiteral("Маса")));
        QCOMPARE(s.text(1, 1), QStringLiteral("TRUE"));
        QCOMPARE(s.text(1, 2), QStringLiteral("FALSE"));
        // The lower-case "c1" reaches the cell written as "C1", so range addresses ignore letter
        // case as well.
        QCOMPARE(s.range(QStringLiteral("c1")).toText(), QStringLiteral("Маса"));
        // A cell inside the sheet that was never written reads as a null QString, not as an error.
        QCOMPARE(s.text(7, 7), QString());
        // Beyond the sheet reads as empty: the last block's text columns.
        QCOMPARE(s.text(3, 257), QString());
    }

    void writingOutsideTheSheetIsRefused_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("column 257") << 3 << 257;
        // Rows run from 1 to 65536 and columns from 1 to 256, matching IV65536 in a1Addresses.
        // Each row of this table steps one past an edge.
        QTest::newRow("row 65537") << 65537 << 1;
        QTest::newRow("row 0") << 0 << 1;
    }
    void writingOutsideTheSheetIsRefused()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        auto wb = Workbook::createNew({QStringLiteral("S")});
        // Each out-of-range write must throw WorkbookError instead of growing or clamping the
        // sheet.
        QVERIFY_THROWS_EXCEPTION(WorkbookError, wb->sheetAt(0).setValue(row, column, Value(1)));
    }

    void missingSheetThrows()
    {
        auto wb = Workbook::createNew({QStringLiteral("TABLICA")});
        try {
            wb->sheet(QStringLiteral("SABIRANE"));
            // QFAIL is reached only when sheet() returns normally for a name that was never
            // created.
            QFAIL("no exception");
        } catch (const WorkbookError &e) {
            QVERIFY(e.description().contains(QStringLiteral("SABIRANE")));
        }
    }

    void rowRectangleAndClearKeepFormat()
    {
        auto wb = Workbook::createNew({QStringLiteral("S")});
        Sheet &s = wb->sheetAt(0);
        // Writes a, 2 and an empty value into B4, C4 and D4.
        s.setRowValues(4, 2, {Value(QStringLiteral("a")), Value(2), Value()});
        // cellForWrite gives a mutable cell, so the format is set directly on C4.
        s.cellForWrite(4, 3).format = 21;
        QCOMPARE(s.rowValues(4, 1, 4),
                 (QList<Value>{Value(), Value(QStringLiteral("a")), Value(2), Value()}));
        // The cleared rectangle A1:J10 covers every cell written above.
        s.clearContents(1, 1, 10, 10);
        QCOMPARE(s.text(4, 2), QString());
        // Clearing removes the value but leaves the cell with its format of 21.
        QCOMPARE(s.cell(4, 3)->format, quint16(21));
    }

    // Writing what a cell already holds is no change; a value written over a formula is.
    void modifiedOnlyByRealChanges_data()
    {
        QTest::addColumn<Value>("before");
        QTest::addColumn<bool>("formula");
        QTest::addColumn<Value>("written");
        QTest::addColumn<bool>("modified");
        QTest::newRow("same text") << Value(QStringLiteral("а")) << false << Value(QStringLiteral("а")) << false;
        QTest::newRow("other text") << Value(QStringLiteral("а")) << false << Value(QStringLiteral("б")) << true;
        QTest::newRow("same number") << Value(5) << false << Value(5) << false;
        QTest::newRow("number as text") << Value(5) << false << Value(QStringLiteral("5")) << true;
        QTest::newRow("empty onto nothing") << Value() << false << Value() << false;
        QTest::newRow("emptied") << Value(QStringLiteral("а")) << false << Value() << true;
        // The formula's stored result is 5 and 5 is written. This still counts as a change because
        // the plain value replaces the formula.
        QTest::newRow("formula's own result") << Value(5) << true << Value(5) << true;
    }
    void modifiedOnlyByRealChanges()
    {
        QFETCH(Value, before);
        QFETCH(bool, formula);
        QFETCH(Value, written);
        QFETCH(bool, modified);
        QTemporaryDir dir;
        auto wb = Workbook::createNew({QStringLiteral("S")});
        wb->setPath(dir.filePath(QStringLiteral("b.xls")));
        wb->save();
        Sheet &s = wb->sheet(QStringLiteral("S"));
        if (before.type() != Value::Type::Empty) {
            Cell &c = s.cellForWrite(2, 3); // the codec's access: no change recorded
            c.value = before;
            if (formula)
                c.formula = std::make_shared<Formula>();
        }
        QVERIFY(!wb->isModified());
        s.setValue(2, 3, written);
        QCOMPARE(wb->isModified(), modified);
        QCOMPARE(s.value(2, 3), written);
        // The formula survives only when the write changed nothing. In the formula row modified is
        // true, so the expected result is false: the write removed it.
        QCOMPARE(bool(s.cell(2, 3) && s.cell(2, 3)->formula), formula && !modified);
    }

    void a1Addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("A1") << "A1" << 1 << 1;
        QTest::newRow("B12") << "B12" << 12 << 2;
        QTest::newRow("IV65536") << "IV65536" << 65536 << 256;
        QTest::newRow("absolute") << "$E$11" << 11 << 5;
    }
    void a1Addresses()
    {
        QFETCH(QString, address);
        QFETCH(int, row);
        QFETCH(int, column);
        const CellAddress a = parseA1(address);
        QCOMPARE(a.row, row);
        QCOMPARE(a.column, column);
        // formatA1 never writes '$', so the absolute form "$E$11" is compared with "E11". remove()
        // changes only the fetched local copy.
        QCOMPARE(formatA1(row, column), address.remove(QLatin1Char('$')));
    }
    void badAddresses()
    {
        // The bad inputs are: empty, digits only, letters only, row 0, digits before letters, and
        // letters after the row.
        for (const char *bad : {"", "12", "A", "A0", "1A", "A1B"})
            QVERIFY_THROWS_EXCEPTION(WorkbookError, parseA1(QString::fromLatin1(bad)));
    }
};

// The GUI-less main is enough, because these cases paint nothing.
QTEST_GUILESS_MAIN(TestSheet)
#include "test_sheet.moc"

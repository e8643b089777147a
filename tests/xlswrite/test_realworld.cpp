// Workbooks as other programs write them, beyond what Gnumeric writes: each is read, saved
// after an unrelated edit and compared with the original, by our reader and record by record.
#include "../xls/biffbuilder.h"
#include "gnumeric.h"
#include "streamcheck.h"

#include "workbook/error.h"
#include "workbook/workbook.h"
#include "workbook/xls/xls.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <cstring>

#include "testfiles.h"

using namespace veltor;
using biff::Body;
using biff::Record;

namespace {

Record formulaRecord(quint16 type, int row, int column, const QByteArray &result)
{
    // =1/0 ... any tokens do; the engine never looks inside them.
    const QByteArray tokens = Body().u16(7).u8(0x1E).u16(1).u8(0x1E).u16(0).u8(0x06);
    return {type, Body().u16(row).u16(column).u16(15).raw(result).u16(0).u32(0).raw(tokens)};
}

QByteArray errorResult(quint8 code)
{
    return Body().u8(2).u8(0).u8(code).u8(0).u16(0).u16(0xFFFF);
}

QByteArray sheetFile(const QList<Record> &records)
{
    biff::BookSpec spec;
    spec.sheets = {{QStringLiteral("S"), records}};
    return biff::workbookFile(spec);
}

// Every cell as our reader sees it: value, format and formula tokens, by position.
QStringList cellsOf(const Workbook &wb)
{
    QStringList out;
    for (int i = 0; i < wb.sheetCount(); ++i)
        wb.sheetAt(i).forEachCell([&](int row, int column, const Cell &c) {
            out << QStringLiteral("%1!%2,%3 type %4 '%5' xf %6 %7")
                       .arg(wb.sheetAt(i).name()).arg(row).arg(column)
                       .arg(int(c.value.type())).arg(c.value.toText()).arg(c.format)
                       .arg(c.formula ? QString::fromLatin1(c.formula->tokens.toHex()) : QString());
        });
    return out;
}

struct Saved {
    QByteArray before, after; // the Workbook streams
    QStringList cellsBefore, cellsAfter;
    QString path;
};

// Writes `file`, opens it, edits a cell far from the others and saves it.
Saved openEditSave(const QTemporaryDir &dir, const QByteArray &file)
{
    Saved s;
    s.path = dir.filePath(QStringLiteral("Baza.xls"));
    writeFile(s.path, file);
    s.before = workbookStream(file);
    {
        auto wb = Workbook::open(s.path);
        s.cellsBefore = cellsOf(*wb);
        wb->sheetAt(0).setValue(900, 200, Value(QStringLiteral("промяна")));
        wb->save();
    }
    s.after = workbookStream(readFile(s.path));
    auto again = Workbook::open(s.path, Workbook::OpenMode::ReadOnly);
    s.cellsAfter = cellsOf(*again);
    s.cellsAfter.removeAll(QStringLiteral("S!900,200 type 1 'промяна' xf 15 "));
    return s;
}

QList<RawRecord> recordsOfType(const QByteArray &stream, quint16 type)
{
    QList<RawRecord> out;
    for (const RawRecord &r : splitRecords(stream))
        if (r.type == type)
            out.append(r);
    return out;
}

} // namespace

class TestRealWorld : public QObject {
    Q_OBJECT
private slots:
    void errorValuesStayErrors()
    {
        const QList<quint8> codes = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A, 0x2B};
        QList<Record> records;
        for (int i = 0; i < codes.size(); ++i) {
            records.append(biff::boolErr(i, 0, codes[i], true));
            records.append(formulaRecord(0x0006, i, 1, errorResult(codes[i])));
        }
        records.append(biff::boolErr(20, 0, 1, false)); // a logical beside them stays one
        QTemporaryDir dir;
        const Saved s = openEditSave(dir, sheetFile(records));
        QCOMPARE(s.cellsAfter, s.cellsBefore);

        auto wb = Workbook::open(s.path, Workbook::OpenMode::ReadOnly);
        const Sheet &sheet = wb->sheetAt(0);
        for (int i = 0; i < codes.size(); ++i) {
            QCOMPARE(sheet.value(i + 1, 1).type(), Value::Type::Error);
            QCOMPARE(sheet.value(i + 1, 1).errorCode(), codes[i]);
            QCOMPARE(sheet.value(i + 1, 2).type(), Value::Type::Error);
            QCOMPARE(sheet.value(i + 1, 2).errorCode(), codes[i]);
        }
        QVERIFY(sheet.value(21, 1) == Value::logical(true));

        // Constants are BOOLERR records with the error flag, formulas keep the cached error.
        QList<int> constants, cached;
        for (const RawRecord &r : recordsOfType(s.after, 0x0205))
            if (r.body.at(7) == 1)
                constants << quint8(r.body.at(6));
        for (const RawRecord &r : recordsOfType(s.after, 0x0006)) {
            QCOMPARE(r.body.mid(6, 8), errorResult(quint8(r.body.at(8))));
            cached << quint8(r.body.at(8));
        }
        const QList<int> expected(codes.cbegin(), codes.cend());
        QCOMPARE(constants, expected);
        QCOMPARE(cached, expected);

        // Gnumeric sees errors, not texts.
        const GnumericSheet g = readWithGnumeric(s.path).sheets.value(0);
        QCOMPARE(g.cell(3, 1).valueType, 50);
        QCOMPARE(g.cell(3, 1).text, QStringLiteral("#VALUE!"));
        QCOMPARE(g.cell(7, 1).valueType, 50);
        QCOMPARE(g.cell(7, 1).text, QStringLiteral("#N/A"));
    }

    void dumpNamesErrors()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("e.xls"));
        // An error and the text it shows, side by side.
        biff::BookSpec spec;
        spec.globals = {biff::sst(1, Body().string16(QStringLiteral("#DIV/0!"), false))};
        spec.sheets = {{QStringLiteral("S"), {biff::boolErr(0, 0, 0x07, true), biff::labelSst(0, 1, 0)}}};
        writeFile(path, biff::workbookFile(spec));
        QProcess tool;
        tool.start(QStringLiteral(VELTOR_CELLS_BIN), {QStringLiteral("dump"), path});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()),
                 QStringLiteral("S\tA1\terror\t#DIV/0!\nS\tB1\ttext\t#DIV/0!\n"));
    }

    void streamNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *name : {"Book", "BOOK", "book", "WORKBOOK", "workbook"})
            QTest::newRow(name) << QByteArray(name);
    }
    void streamNames()
    {
        QFETCH(QByteArray, name);
        biff::BookSpec spec;
        spec.sheets = {{QStringLiteral("S"), {biff::number(0, 0, 42)}}};
        QStringList streams;
        const QByteArray file = biff::compoundFile({{name, biff::stream(spec)}, {"\x05SummaryInformation", "x"}});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        writeFile(path, file);
        {
            auto wb = Workbook::open(path);
            QVERIFY(wb->sheetAt(0).value(1, 1) == Value(42));
            wb->sheetAt(0).setValue(1, 2, Value(43));
            wb->save();
        }
        // Written back once, under the name BIFF8 gives it; no stale copy beside it.
        workbookStream(readFile(path), &streams);
        streams.sort();
        QCOMPARE(streams, QStringList({QStringLiteral("\x05SummaryInformation"), QStringLiteral("Workbook")}));
        auto wb = Workbook::open(path, Workbook::OpenMode::ReadOnly);
        QVERIFY(wb->sheetAt(0).value(1, 1) == Value(42));
        QVERIFY(wb->sheetAt(0).value(1, 2) == Value(43));
    }

    void oldFormulaIds_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("0x0206") << 0x0206;
        QTest::newRow("0x0406") << 0x0406;
    }
    void oldFormulaIds()
    {
        QFETCH(int, type);
        const Record old = formulaRecord(quint16(type), 2, 3, Body().f64(2.5));
        QTemporaryDir dir;
        const Saved s = openEditSave(dir, sheetFile({old, biff::number(3, 3, 1)}));
        QVERIFY2(s.cellsBefore.contains(QStringLiteral("S!3,4 type 2 '2.5' xf 15 ")
                                            .append(QString::fromLatin1(old.data.mid(20).toHex()))),
                 qPrintable(s.cellsBefore.join(u'\n')));
        QCOMPARE(s.cellsAfter, s.cellsBefore);
        // Written under today's number, with the same body.
        QVERIFY(recordsOfType(s.after, quint16(type)).isEmpty());
        const QList<RawRecord> written = recordsOfType(s.after, 0x0006);
        QCOMPARE(written.size(), 1);
        QCOMPARE(written[0].body, old.data);
    }

    void shortLabels_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("8-bit, 4 of 10") << QByteArray(Body().u16(0).u16(0).u16(15).u16(10).u8(0).latin1(QStringLiteral("abcd")))
                                        << QStringLiteral("abcd");
        QTest::newRow("UTF-16, 2 and a half of 5") << QByteArray(Body().u16(0).u16(0).u16(15).u16(5).u8(1).utf16(QStringLiteral("Ма")).u8(0x41))
                                                   << QStringLiteral("Ма");
        QTest::newRow("no characters") << QByteArray(Body().u16(0).u16(0).u16(15).u16(3).u8(0)) << QString();
        QTest::newRow("whole") << QByteArray(Body().u16(0).u16(0).u16(15).u16(3).u8(0).latin1(QStringLiteral("abc")))
                               << QStringLiteral("abc");
    }
    void shortLabels()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        auto wb = Workbook::createNew({});
        xls::readWorkbook(sheetFile({{0x0204, body}, biff::number(1, 0, 7)}), *wb);
        QCOMPARE(wb->sheetAt(0).value(1, 1).toText(), text);
        QVERIFY(wb->sheetAt(0).value(2, 1) == Value(7));
    }

    void shortRichTextIsStillDamage()
    {
        // Only LABEL is read leniently; a rich-text record cut short has lost its runs too.
        auto wb = Workbook::createNew({});
        const Record rstring{0x00D6, Body().u16(0).u16(0).u16(15).u16(10).u8(0).latin1(QStringLiteral("abcd"))};
        QVERIFY_THROWS_EXCEPTION(WorkbookError, xls::readWorkbook(sheetFile({rstring}), *wb));
    }
};

QTEST_GUILESS_MAIN(TestRealWorld)
#include "test_realworld.moc"

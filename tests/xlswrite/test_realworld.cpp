// Workbooks as other programs write them, beyond what Gnumeric writes: each is read, saved
// after an unrelated edit and compared with the original, by our reader and record by record.
#include "../xls/biffbuilder.h"
#include "gnumeric.h"
#include "libreoffice.h"
#include "streamcheck.h"

#include "workbook/error.h"
#include "workbook/workbook.h"
#include "workbook/xls/xls.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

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

const QList<quint8> ErrorCodes = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A, 0x2B};

// Row i: the error ErrorCodes[i] as a constant and as a formula's cached result; row 21 a
// logical beside them.
QByteArray errorCells()
{
    QList<Record> records;
    for (int i = 0; i < ErrorCodes.size(); ++i) {
        records.append(biff::boolErr(i, 0, ErrorCodes[i], true));
        records.append(formulaRecord(0x0006, i, 1, errorResult(ErrorCodes[i])));
    }
    records.append(biff::boolErr(20, 0, 1, false));
    return sheetFile(records);
}

// Some programs put DIMENSIONS before the column formats; cells written at DIMENSIONS
// would then precede COLINFO. Column A holds two dates (XF 0 is a date format) and a number.
QByteArray datesBeforeColumnInformation()
{
    biff::BookSpec spec;
    spec.globals = {{0x00E0, Body().u16(0).u16(14).u16(0).raw(QByteArray(14, '\0'))}};
    const Record dimensions{0x0200, Body().u32(0).u32(3).u16(0).u16(1).u16(0)};
    const Record colinfo{0x007D, Body().u16(0).u16(0).u16(3000).u16(15).u16(0).u16(0)};
    const Record window2{0x023E, Body().u16(0x06B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0)};
    spec.sheets = {{QStringLiteral("S"), {dimensions, colinfo, biff::number(0, 0, 45000, 0), biff::number(1, 0, 45001.5, 0),
                                         biff::number(2, 0, 7), window2}}};
    return biff::workbookFile(spec);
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
        const QList<quint8> codes = ErrorCodes;
        QTemporaryDir dir;
        const Saved s = openEditSave(dir, errorCells());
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

    void valuesNewOnesMayNotHaveAreKept()
    {
        // A text over 32,767 characters (in the string table, over CONTINUE records), NaN
        // with a payload and an infinity, as other programs write them.
        const QString longText = QString(40000, u'я').replace(0, 5, QStringLiteral("Start"));
        QByteArray chars = Body().utf16(longText);
        QList<Record> globals = {{0x00FC, Body().u32(1).u32(1).u16(quint16(longText.size())).u8(1).raw(chars.left(8212))}};
        for (qsizetype at = 8212; at < chars.size(); at += 8222)
            globals.append(biff::continued(Body().u8(1).raw(chars.mid(at, 8222))));
        const quint64 nanBits = 0x7FF8000000000123ull;
        double nan, infinity = std::numeric_limits<double>::infinity();
        std::memcpy(&nan, &nanBits, sizeof nan);
        biff::BookSpec spec;
        spec.globals = globals;
        spec.sheets = {{QStringLiteral("S"), {biff::labelSst(0, 0, 0), biff::number(1, 0, nan), biff::number(2, 0, infinity)}}};
        QTemporaryDir dir;
        const Saved s = openEditSave(dir, biff::workbookFile(spec));
        QCOMPARE(s.cellsAfter, s.cellsBefore);
        auto wb = Workbook::open(s.path);
        QCOMPARE(wb->sheetAt(0).value(1, 1).text(), longText);
        QByteArrayList numbers;
        for (const RawRecord &r : recordsOfType(s.after, 0x0203))
            numbers << r.body.mid(6).toHex();
        QCOMPARE(numbers, QByteArrayList({Body().f64(nan).operator QByteArray().toHex(),
                                          Body().f64(infinity).operator QByteArray().toHex()}));

        // The same values given anew are refused, and the file stays as it was.
        const QByteArray saved = readFile(s.path);
        wb->sheetAt(0).setValue(5, 1, wb->sheetAt(0).value(1, 1));
        QVERIFY_THROWS_EXCEPTION(WorkbookError, wb->save());
        wb->sheetAt(0).setValue(5, 1, Value());
        wb->sheetAt(0).setValue(2, 1, Value(nan));
        wb->sheetAt(0).setValue(2, 1, Value(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(WorkbookError, wb->save());
        QCOMPARE(readFile(s.path), saved);
    }

    void cellsComeAfterTheColumnInformation()
    {
        // Gnumeric lets the column's format win over the cell's when the cells come first:
        // the dates in column A would show as plain numbers.
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original.xls"));
        writeFile(original, datesBeforeColumnInformation());
        const Saved s = openEditSave(dir, datesBeforeColumnInformation());
        QCOMPARE(s.cellsAfter, s.cellsBefore);
        qsizetype lastColInfo = -1, firstCell = -1;
        const QList<RawRecord> records = splitRecords(s.after);
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (records[i].type == 0x007D)
                lastColInfo = i;
            if (firstCell < 0 && (records[i].type == 0x0208 || records[i].type == 0x0203 || records[i].type == 0x027E))
                firstCell = i;
        }
        QVERIFY(lastColInfo >= 0);
        QVERIFY2(firstCell > lastColInfo, qPrintable(QStringLiteral("%1 %2").arg(firstCell).arg(lastColInfo)));
        QString warnings;
        const QList<QStringList> before = recalculatedWithGnumeric(original, &warnings);
        const QList<QStringList> after = recalculatedWithGnumeric(s.path, &warnings);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(after.value(row).value(0), before.value(row).value(0));
        QVERIFY2(before.value(0).value(0).contains(u'/') || before.value(0).value(0).contains(u'-'),
                 qPrintable(before.value(0).join(u',')));
    }

    void blanksAreKeptAndRunsStayOneRecord()
    {
        // 200 formatted blanks in one run, and blanks in the standard format that hide the
        // format of their column.
        Body run;
        run.u16(4).u16(10);
        for (int i = 0; i < 200; ++i)
            run.u16(14);
        run.u16(209);
        const Record mulblank{0x00BE, run};
        const Record plainBlanks{0x00BE, Body().u16(6).u16(0).u16(15).u16(15).u16(15).u16(2)};
        const Record single{0x0201, Body().u16(8).u16(3).u16(15)};
        QTemporaryDir dir;
        const QByteArray file = sheetFile({mulblank, plainBlanks, single, biff::number(9, 0, 1)});
        const Saved s = openEditSave(dir, file);
        QCOMPARE(s.cellsAfter, s.cellsBefore);
        QVERIFY(s.cellsBefore.contains(QStringLiteral("S!7,2 type 0 '' xf 15 ")));
        QVERIFY(s.cellsBefore.contains(QStringLiteral("S!9,4 type 0 '' xf 15 ")));
        QByteArrayList blanks;
        for (const RawRecord &r : splitRecords(s.after))
            if (r.type == 0x00BE || r.type == 0x0201)
                blanks << QByteArray::number(r.type, 16) + ':' + r.body.toHex();
        QCOMPARE(blanks, QByteArrayList({"be:" + mulblank.data.toHex(), "be:" + plainBlanks.data.toHex(),
                                         "201:" + single.data.toHex()}));
        QVERIFY2(s.after.size() < s.before.size() + 200, qPrintable(QString::number(s.after.size())));
    }

    // LibreOffice Calc, the other program users open such files with, reads the saved
    // workbook as it read the original: the same values of the same types, shown in the
    // same formats, with the same formulas. Where Calc skipped a cell of the original, the
    // saved file may show it (`gained`: the cells, "sheet!row,column").
    void libreOfficeSeesWhatWasThere_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("gained");
        // Calc drops a #NULL! constant of A1 in the original, not in ours.
        QTest::newRow("error values") << errorCells() << QStringList{QStringLiteral("S!1,1")};
        QTest::newRow("dates before the column information") << datesBeforeColumnInformation() << QStringList();
        // Calc does not read formulas under the old record number; written under today's it does.
        QTest::newRow("old formula id") << sheetFile({formulaRecord(0x0206, 2, 3, Body().f64(2.5)), biff::number(3, 3, 1)})
                                        << QStringList{QStringLiteral("S!3,4")};
        for (const char *name : {"shared.xls", "styled.xls"})
            QTest::newRow(name) << readFile(QStringLiteral(VELTOR_TEST_DATA "/") + QLatin1String(name)) << QStringList();
    }
    void libreOfficeSeesWhatWasThere()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, gained);
        if (!libreOfficeFound())
            QFAIL("LibreOffice Calc is needed (scripts/test installs it)");
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original.xls"));
        writeFile(original, file);
        const QString saved = dir.filePath(QStringLiteral("Baza.xls"));
        writeFile(saved, file);
        {
            // A change made and taken back: the file is written anew, with nothing new in it.
            auto wb = Workbook::open(saved);
            wb->sheetAt(0).setValue(900, 200, Value(QStringLiteral("промяна")));
            wb->sheetAt(0).setValue(900, 200, Value());
            wb->save();
        }
        QVERIFY(workbookStream(readFile(saved)) != workbookStream(file));
        const QList<QStringList> books = readWithLibreOffice({original, saved});
        QCOMPARE(books.size(), 2);
        QVERIFY(!books[0].isEmpty());
        QStringList after = books[1];
        for (const QString &address : gained) {
            const QStringList extra = after.filter(QRegularExpression(QStringLiteral("^%1 ").arg(QRegularExpression::escape(address))));
            QVERIFY2(extra.size() == 1, qPrintable(address + QStringLiteral(" is not in the saved file as Calc reads it")));
            after.removeOne(extra[0]);
        }
        QCOMPARE(after, books[0]);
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

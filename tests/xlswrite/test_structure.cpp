// The positions and tables of a written stream, checked record by record.
#include "streamcheck.h"

#include "workbook/workbook.h"
#include "workbook/xls/formula.h"
#include "workbook/xls/newbook.h"
#include "workbook/xls/source.h"
#include "workbook/xls/xls.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <cstring>

using namespace veltor;

namespace {

// Decodes a 32-bit RK value. Bit 1 set means bits 2–31 hold a signed integer; bit 1 clear means
// those bits are the high 30 bits of a double whose low 34 bits are zero. Bit 0 set divides the
// result by 100. For example, (1234 << 2) | 3 gives 1234, then 1234 / 100 = 12.34.
double decodeRk(quint32 rk)
{
    double d;
    if (rk & 2) {
        // The arithmetic shift keeps the sign. For example, 0xFFFFFFFE gives -1.
        d = double(qint32(rk) >> 2);
    } else {
        // The two flag bits are cleared before the word is placed as the high half of the double.
        const quint64 bits = quint64(rk & ~3u) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return (rk & 1) ? d / 100 : d;
}

// The number stored for a cell, read straight from its RK or NUMBER record.
std::optional<double> storedNumber(const QList<RawRecord> &records, quint16 row, quint16 column)
{
    // The first match wins. Row and column here are zero-based, so the cell the Sheet API calls
    // (3, 2) is looked up as (2, 1).
    for (const RawRecord &r : records) {
        if ((r.type != 0x027E && r.type != 0x0203) || qFromLittleEndian<quint16>(r.body.constData()) != row
            || qFromLittleEndian<quint16>(r.body.constData() + 2) != column)
            continue;
        // In an RK body the value starts at byte 6, after row, column and the two bytes at offset
        // 4.
        if (r.type == 0x027E)
            return decodeRk(qFromLittleEndian<quint32>(r.body.constData() + 6));
        double d;
        // A NUMBER body holds the 8-byte double at the same offset, copied bit for bit.
        std::memcpy(&d, r.body.constData() + 6, 8);
        return d;
    }
    return std::nullopt;
}

// Kind 0 gives only the Latin letters a–z. Kind 1 gives only the 64 characters from U+0410. Kind 2
// makes each character Cyrillic with chance 1 in 4, so one text mixes 8-bit and UTF-16 characters.
QString randomText(QRandomGenerator &random, int length, int kind)
{
    QString s;
    for (int i = 0; i < length; ++i) {
        const bool cyrillic = kind == 1 || (kind == 2 && random.bounded(4) == 0);
        s += cyrillic ? QChar(0x0410 + random.bounded(64)) : QChar(u'a' + random.bounded(26));
    }
    return s;
}

} // namespace

// Each slot writes a workbook in memory and checks the stream's records directly, without touching
// the disk.
class TestStructure : public QObject {
    Q_OBJECT
private slots:
    void stringTableAndPositions_data()
    {
        // `maxLength` bounds each text's length, and `count` is how many cells get one.
        QTest::addColumn<int>("kind"); // 0 8-bit, 1 UTF-16, 2 mixed in each text
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<int>("count");
        QTest::newRow("8-bit short") << 0 << 40 << 6000;
        QTest::newRow("UTF-16 short") << 1 << 40 << 6000;
        QTest::newRow("mixed markup length") << 2 << 900 << 800;
        // Each text is up to 32767 characters long.
        QTest::newRow("long texts") << 2 << 32767 << 12;
        // The stream leaves memory in pieces of a megabyte: positions patched after their piece.
        QTest::newRow("string table past a megabyte") << 2 << 6000 << 600;
        // With `count` 0, only the repeated text on the third sheet reaches the string table.
        QTest::newRow("no texts") << 0 << 0 << 0;
    }
    void stringTableAndPositions()
    {
        QFETCH(int, kind);
        QFETCH(int, maxLength);
        QFETCH(int, count);
        // A fixed seed makes every run produce the same texts.
        QRandomGenerator random(42);
        auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1")});
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            QString text = randomText(random, int(random.bounded(maxLength + 1)), kind);
            // `bounded(maxLength + 1)` can return 0, and an empty text would leave no entry in the
            // string table.
            if (text.isEmpty())
                text = QStringLiteral("x");
            // Rows advance by one every three cells and jump 40 further every 90 cells. For
            // example, i = 89 lands on row 30 and i = 90 on row 71.
            const int row = 1 + i / 3 + (i / 90) * 40; // gaps between runs of rows
            // Cells alternate between the first two sheets over columns 1–7.
            wb->sheetAt(i % 2).setValue(row, 1 + i % 7, Value(text));
            if (!texts.contains(text))
                texts.append(text);
        }
        // A repeated text is stored once; numbers and logicals in between.
        wb->sheetAt(2).setValue(1, 1, Value(QStringLiteral("повтор")));
        // Row 40000, column 256 puts the duplicate text in a far corner of the sheet.
        wb->sheetAt(2).setValue(40000, 256, Value(QStringLiteral("повтор")));
        wb->sheetAt(2).setValue(2, 3, Value(7.25));
        wb->sheetAt(2).setValue(3, 3, Value::logical(true));
        // Added to `texts` once, since both cells must share one string-table entry.
        texts.append(QStringLiteral("повтор"));

        QStringList streams;
        const QByteArray stream = workbookStream(xls::writeWorkbook(*wb), &streams);
        // The written file must contain exactly one stream, named Workbook.
        QCOMPARE(streams, QStringList{QStringLiteral("Workbook")});
        QStringList strings;
        const QStringList problems = checkStream(stream, &strings);
        // Only the first ten problems are printed, so a broken table doesn't flood the log.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 10).join(u'\n')));
        QCOMPARE(QSet<QString>(strings.cbegin(), strings.cend()), QSet<QString>(texts.cbegin(), texts.cend()));
        // Equal sets plus equal sizes prove the table lists each distinct text exactly once.
        QCOMPARE(strings.size(), texts.size());
    }

    // A cell table longer than the pieces the stream is written in: its INDEX, before the
    // table, and the next sheet's BOUNDSHEET are filled in after their bytes went out.
    void cellTablePastAMegabyte()
    {
        auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE")});
        // 60000 rows of three numbers make a cell table past 2 MiB, as checked below.
        for (int r = 1; r <= 60000; ++r)
            for (int c = 1; c <= 3; ++c)
                wb->sheetAt(0).setValue(r, c, Value(r * 10 + c));
        wb->sheetAt(1).setValue(2, 2, Value(QStringLiteral("след таблицата")));
        const QByteArray file = xls::writeWorkbook(*wb);
        const QByteArray stream = workbookStream(file);
        QVERIFY(stream.size() > 2 * 1024 * 1024);
        const QStringList problems = checkStream(stream);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 10).join(u'\n')));
        // A workbook with no sheets receives the sheets the reader finds in the file.
        auto back = Workbook::createNew({});
        xls::readWorkbook(file, *back);
        // Row 60000, column 3 was given 60000 * 10 + 3 = 600003, so the last cell survived the
        // write.
        QCOMPARE(back->sheetAt(0).text(60000, 3), QStringLiteral("600003"));
        QCOMPARE(back->sheetAt(1).text(2, 2), QStringLiteral("след таблицата"));
    }

    void numbersAreStoredExactly_data()
    {
        QTest::addColumn<double>("number");
        QTest::newRow("zero") << 0.0;
        // Comparing bits catches negative zero, which compares equal to 0.0 with ==.
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("255") << 255.0;
        QTest::newRow("-3") << -3.0;
        // 536870911 is 2^29 - 1 and -536870912 is -2^29, the range of the 30-bit signed integer in
        // an RK value. The next two rows lie one step outside that range.
        QTest::newRow("largest RK integer") << 536870911.0;
        QTest::newRow("smallest RK integer") << -536870912.0;
        QTest::newRow("past the RK integers") << 536870912.0;
        QTest::newRow("below the RK integers") << -536870913.0;
        QTest::newRow("10.5") << 10.5;
        QTest::newRow("0.1") << 0.1;
        QTest::newRow("cents") << 123456.78;
        // 5368709.11 times 100 is 536870911, the largest value that still fits the scaled RK
        // integer.
        QTest::newRow("cents near the limit") << 5368709.11;
        QTest::newRow("a third") << 1.0 / 3;
        QTest::newRow("1e10") << 1e10;
        QTest::newRow("tiny") << 1e-300;
        QTest::newRow("huge") << -1.7e308;
        QTest::newRow("colour") << 16777215.0;
    }
    void numbersAreStoredExactly()
    {
        QFETCH(double, number);
        auto wb = Workbook::createNew({QStringLiteral("S")});
        wb->sheetAt(0).setValue(3, 2, Value(number));
        const auto records = splitRecords(workbookStream(xls::writeWorkbook(*wb)));
        const auto stored = storedNumber(records, 2, 1);
        QVERIFY(stored);
        // Bit equality, so any rounding in the chosen encoding fails the test.
        QCOMPARE(std::memcmp(&*stored, &number, sizeof number), 0);
    }

    void formulaRecords()
    {
        auto wb = Workbook::createNew({QStringLiteral("A"), QStringLiteral("B")});
        Cell &text = wb->sheetAt(0).cellForWrite(1, 1);
        // The cell at row 1, column 1 gets a formula whose cached result is text.
        text.formula = xls::referenceFormula(1, 1, 1);
        text.value = Value(QString(9000, u'ю')); // the cached text runs over into CONTINUE
        Cell &empty = wb->sheetAt(0).cellForWrite(2, 1);
        // This formula is given no cached value.
        empty.formula = xls::referenceFormula(5, 5);
        const auto records = splitRecords(workbookStream(xls::writeWorkbook(*wb)));
        QList<quint16> types;
        // For every FORMULA record, the record's own type and the types of the next two records
        // are collected.
        for (int i = 0; i < records.size(); ++i)
            if (records[i].type == 0x0006)
                types << records[i].type << records[i + 1].type << records[i + 2].type;
        // FORMULA, STRING, CONTINUE for the text; the empty result has no STRING.
        QCOMPARE(types.mid(0, 3), (QList<quint16>{0x0006, 0x0207, 0x003C}));
        // `types.value(3)` is the second formula's own type. The record after it must not be a
        // STRING.
        QCOMPARE(types.value(3), quint16(0x0006));
        QVERIFY(types.value(4) != 0x0207);
        for (const RawRecord &r : records) {
            if (r.type == 0x0207) {
                QCOMPARE(qFromLittleEndian<quint16>(r.body.constData()), quint16(9000));
                // The STRING body starts with the character count, 9000. The byte after it is 1,
                // because 'ю' needs UTF-16 characters.
                QCOMPARE(int(r.body[2]), 1);
            }
        }
        // A second write of the same workbook must also pass the whole-stream checks.
        QVERIFY(checkStream(workbookStream(xls::writeWorkbook(*wb))).isEmpty());
    }

    void otherSubstreamsAreKeptWhole()
    {
        // A chart sheet beside the worksheet, and a chart embedded in the worksheet whose
        // data cache holds a NUMBER record: neither is a cell of ours.
        const auto record = [](quint16 type, const QByteArray &body) { return xls::Record{type, body}; };
        // The chart substream opens with 0x0809 and closes with 0x000A. Its bodies are kept as
        // given.
        const QByteArray chartBof = QByteArray::fromHex("000620000000000000000000") + QByteArray(4, '\0');
        const QByteArray cachedNumber = QByteArray::fromHex("000000000f00") + QByteArray::fromHex("0000000000c05840");
        const QList<xls::Record> chart = {record(0x0809, chartBof), record(0x1002, QByteArray(16, '\x11')),
                                          record(0x0203, cachedNumber), record(0x000A, {})};
        xls::Source source = xls::newWorkbookSource({QStringLiteral("TABLICA")});
        // The chart sheet's bound-sheet record goes right after the worksheet's, keeping the order
        // of `source.sheets`.
        for (int i = 0; i < source.globals.size(); ++i) {
            if (source.globals[i].type == 0x0085) {
                xls::Record chartSheet = xls::boundSheetRecord(QStringLiteral("Графика"));
                chartSheet.data[5] = 2; // a chart sheet
                source.globals.insert(i + 1, chartSheet);
                break;
            }
        }
        // Adds the chart sheet's records, marked as a chart.
        source.sheets.append({QStringLiteral("Графика"), chart, xls::SheetKind::Chart});
        QList<xls::Record> &sheet = source.sheets[0].records;
        // The embedded chart is spliced in before the worksheet's last two records; the final
        // check expects it right before the 0x023E record.
        sheet = sheet.mid(0, sheet.size() - 2) + chart + sheet.mid(sheet.size() - 2);

        auto wb = Workbook::createNew({QStringLiteral("TABLICA")});
        wb->sheetAt(0).setValue(1, 1, Value(QStringLiteral("клетка")));
        // The workbook writes its cells through this source, which carries the records that are
        // not cells.
        wb->setSource(std::make_shared<xls::Source>(source));
        const QByteArray stream = workbookStream(xls::writeWorkbook(*wb));
        QVERIFY(checkStream(stream).isEmpty());

        const QList<RawRecord> records = splitRecords(stream);
        QList<quint32> starts;
        for (const RawRecord &r : records)
            if (r.type == 0x0085)
                starts << qFromLittleEndian<quint32>(r.body.constData());
        // One start for the worksheet and one for the chart sheet.
        QCOMPARE(starts.size(), 2);
        // The chart sheet, record for record.
        int i = 0;
        // Finds the record at the chart sheet's position.
        while (records[i].pos != starts[1])
            ++i;
        for (const xls::Record &r : chart) {
            // Type and body must match exactly, so the chart sheet was copied, not rebuilt.
            QCOMPARE(records[i].type, r.type);
            QCOMPARE(records[i].body, r.data);
            ++i;
        }
        // The worksheet: one cell of ours, and the embedded chart whole before WINDOW2.
        int labels = 0, numbers = 0;
        QList<quint16> types;
        for (const RawRecord &r : records) {
            // Only records between the worksheet's start and the chart sheet's start are counted.
            if (r.pos < starts[0] || r.pos >= starts[1])
                continue;
            labels += r.type == 0x00FD;
            numbers += r.type == 0x0203 && r.body == cachedNumber;
            types << r.type;
        }
        // The single cell written is the only label in the worksheet.
        QCOMPARE(labels, 1);
        // The cached number appears once: it was kept inside the chart and not dropped or turned
        // into a cell.
        QCOMPARE(numbers, 1);
        const qsizetype window = types.indexOf(0x023E);
        // The four chart records come directly before the 0x023E record, in their original order.
        QCOMPARE(types.mid(window - 4, 5), (QList<quint16>{0x0809, 0x1002, 0x0203, 0x000A, 0x023E}));
    }
};

// Runs every slot in order under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestStructure)
#include "test_structure.moc"

// The reader on workbooks written by Gnumeric and on hand-made records for what other
// programs rarely write.
#include "biffbuilder.h"

#include "workbook/address.h"
#include "workbook/error.h"
#include "workbook/workbook.h"
#include "workbook/xls/compoundreader.h"
#include "workbook/xls/source.h"
#include "workbook/xls/xls.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

using namespace veltor;
using biff::Body;
using biff::fixture;
using biff::Record;

// Lets Value be a column type in the QTest data tables that gnumericValues_data and boolErr_data
// fill.
Q_DECLARE_METATYPE(veltor::Value)

namespace {

// Reads a whole .xls file into a new empty workbook; readWorkbook fills the workbook it is given,
// so tests can then look at both its sheets and its source.
std::unique_ptr<Workbook> read(const QByteArray &file)
{
    auto wb = Workbook::createNew({});
    xls::readWorkbook(file, *wb);
    return wb;
}

// Wraps the records in a one-sheet workbook named "S" and reads it back. The default of 16 formats
// covers format 15, which most records here use; tests whose records name formats 16 to 23 raise
// the count to 20 or 24 so those indices fall within it.
std::unique_ptr<Workbook> readSheet(const QList<Record> &records, int xfCount = 16)
{
    biff::BookSpec spec;
    spec.xfCount = xfCount;
    spec.sheets = {{QStringLiteral("S"), records}};
    return read(biff::workbookFile(spec));
}

// The texts the fixture script repeats into long strings.
QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

// Encodes each record back to its header and body, so two lists compare as raw bytes (type, length
// and body together) and a mismatch shows as a byte difference.
QByteArray recordBytes(const QList<xls::Record> &records)
{
    QByteArray out;
    for (const xls::Record &r : records)
        out += biff::record(r.type, r.data);
    return out;
}

// The records of the substream at `offset`, up to its EOF, nested substreams included.
QList<Record> streamRecords(const QByteArray &stream, qsizetype offset)
{
    QList<Record> records;
    int depth = 0;
    // pos + 4 keeps a whole 4-byte header inside the stream; a body cut short by the end is taken
    // as far as it goes, since mid clips at the end.
    for (qsizetype pos = offset; pos + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + pos);
        const quint16 size = qFromLittleEndian<quint16>(stream.constData() + pos + 2);
        records.append({type, stream.mid(pos + 4, size)});
        pos += 4 + size;
        // Depth counts open substreams: 0x0809 opens one and 0x000A closes it. From a substream's
        // first record, depth reaches 0 only at its own EOF; e.g. the sheet's BOF gives 1, an
        // embedded chart's BOF 2, its EOF 1, and the sheet's EOF 0, which stops. A start that is
        // not 0x0809 stops after one record.
        depth += type == 0x0809 ? 1 : type == 0x000A ? -1 : 0;
        if (depth == 0)
            break;
    }
    return records;
}

Record formulaRecord(int row, int column, const QByteArray &result, quint16 options, const QByteArray &tokens)
{
    // Lays out a formula cell: row, column, format 15, the 8-byte cached result, the option word,
    // four zero bytes, then the token bytes, whose leading length word the caller supplies.
    return {0x0006, Body().u16(row).u16(column).u16(15).raw(result).u16(options).u32(0).raw(tokens)};
}

} // namespace

// Each test reads either a fixture file or a workbook built record by record with biffbuilder,
// then checks the sheets, the cells and the source records kept for the writer.
class TestXlsReader : public QObject {
    Q_OBJECT
private slots:
    void gnumericValues_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("address");
        QTest::addColumn<Value>("value");
        QTest::addColumn<bool>("formula");
        // Each row names a sheet, an A1 address, the value expected there and whether the cell
        // holds a formula; H9 has no record, so it must read as an empty value with no formula.
        const QString t = QStringLiteral("TABLICA");
        QTest::newRow("control characters") << t << "A1" << Value(u"ред\tтаб\\наклонена\nнов ред\rвръщане") << false;
        QTest::newRow("cyrillic") << t << "A2" << Value(u"Маси") << false;
        QTest::newRow("latin-1, 8-bit") << t << "B2" << Value(u"Ünïcödé Latin-1") << false;
        QTest::newRow("6500 characters") << t << "A3" << Value(repeated(QStringLiteral("Дълга редица "), 500)) << false;
        QTest::newRow("20000 characters") << t << "A6" << Value(repeated(QStringLiteral("абвгдежзий"), 2000)) << false;
        QTest::newRow("integer") << t << "B3" << Value(255) << false;
        QTest::newRow("fraction") << t << "C3" << Value(10.5) << false;
        QTest::newRow("0.1") << t << "D3" << Value(0.1) << false;
        QTest::newRow("negative") << t << "E3" << Value(-3.25) << false;
        QTest::newRow("colour") << t << "F3" << Value(16777215) << false;
        QTest::newRow("beyond 30 bits") << t << "G3" << Value(1234567890123.0) << false;
        QTest::newRow("true") << t << "A4" << Value::logical(true) << false;
        QTest::newRow("false") << t << "B4" << Value::logical(false) << false;
        QTest::newRow("formula, number") << t << "A5" << Value(510) << true;
        QTest::newRow("formula, text") << t << "B5" << Value(u"Маси-x") << true;
        QTest::newRow("formula, logical") << t << "C5" << Value::logical(true) << true;
        QTest::newRow("formula, error") << t << "D5" << Value::error(Value::DivisionByZero) << true;
        QTest::newRow("formula, empty text") << t << "E5" << Value(QString()) << true;
        QTest::newRow("empty cell") << t << "H9" << Value() << false;
        QTest::newRow("second sheet") << "SABIRANE" << "A8" << Value(u"index") << false;
        QTest::newRow("colour number") << "SABIRANE" << "A23" << Value(16777215) << false;
        QTest::newRow("third sheet") << "TABLICA1" << "A3" << Value(u"Обява") << false;
        QTest::newRow("fourth sheet") << "SABIRANE1" << "A8" << Value(u"reklama") << false;
    }
    void gnumericValues()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, address);
        QFETCH(Value, value);
        QFETCH(bool, formula);
        // The workbook is opened once, on the first row, and shared by all later rows; since they
        // only read from it, it must still be unmodified after every row.
        static const auto wb = Workbook::open(QStringLiteral(VELTOR_TEST_DATA "/catalogue.xls"), Workbook::OpenMode::ReadOnly);
        const Sheet &s = wb->sheet(sheet);
        // Comparing types first makes a number read as text, or the reverse, fail even where both
        // print alike.
        QCOMPARE(s.range(address).type(), value.type());
        QCOMPARE(s.range(address).toText(), value.toText());
        QVERIFY(s.range(address) == value);
        const CellAddress a = parseA1(address);
        const Cell *c = s.cell(a.row, a.column);
        // A cell with no record is null, so a missing cell passes only where no formula is
        // expected.
        QCOMPARE(c && c->formula, formula);
        QVERIFY(!wb->isModified());
    }

    void sheetsInWorkbookOrder()
    {
        const auto wb = read(fixture("catalogue.xls"));
        QStringList names;
        for (int i = 0; i < wb->sheetCount(); ++i)
            names << wb->sheetAt(i).name();
        // The names come in BOUNDSHEET order, and all four substreams are worksheets, so every
        // source entry has a sheet of its own.
        QCOMPARE(names, QStringList({u"TABLICA"_qs, u"SABIRANE"_qs, u"TABLICA1"_qs, u"SABIRANE1"_qs}));
        QCOMPARE(wb->source()->sheets.size(), 4);
        for (const xls::SheetSource &s : wb->source()->sheets)
            QCOMPARE(s.kind, xls::SheetKind::Worksheet);
    }

    // The long texts of the fixture really are split, so the test above covers CONTINUE.
    void longStringsSpanContinueRecords()
    {
        // readWorkbookStream takes the workbook stream out of the compound file; offset 0 is the
        // globals substream, which streamRecords gives up to its EOF.
        const QByteArray stream = xls::readWorkbookStream(fixture("catalogue.xls"));
        const QList<Record> records = streamRecords(stream, 0);
        const auto sst = std::find_if(records.begin(), records.end(), [](const Record &r) { return r.type == 0x00FC; });
        QVERIFY(sst != records.end());
        int continues = 0;
        // Only CONTINUE records right after the string table count; the first record of another
        // type ends the count.
        for (auto it = sst + 1; it != records.end() && it->type == 0x003C; ++it)
            ++continues;
        QVERIFY2(continues >= 5, qPrintable(QString::number(continues)));
    }

    void manyStrings()
    {
        const auto wb = read(fixture("strings.xls"));
        const Sheet &s = wb->sheet(QStringLiteral("Списък"));
        // Record rows and columns are 0-based and the sheet's are 1-based, so item r is at row r +
        // 1; the 600 rows and two columns leave nothing past row 600 or column 2.
        for (int r = 0; r < 600; ++r) {
            QCOMPARE(s.text(r + 1, 1), QStringLiteral("Обект %1").arg(r));
            QCOMPARE(s.text(r + 1, 2), QStringLiteral("item %1").arg(r));
        }
        QCOMPARE(s.lastRow(), 600);
        QCOMPARE(s.lastColumn(), 2);
    }

    void formattingAndFormulaTokensKept()
    {
        const auto wb = read(fixture("catalogue.xls"));
        const Sheet &s = wb->sheet(QStringLiteral("TABLICA"));
        // A2 and B2 are bold, A1 is not: the bold cells share a format of their own.
        QCOMPARE(s.cell(2, 1)->format, s.cell(2, 2)->format);
        QVERIFY(s.cell(2, 1)->format != s.cell(1, 1)->format);
        // Column widths stay in the sheet's records for the writer.
        const xls::SheetSource &tablica = wb->source()->sheets.at(0);
        QVERIFY(std::any_of(tablica.records.begin(), tablica.records.end(),
                            [](const xls::Record &r) { return r.type == 0x007D; }));
        // =B3*2: the length, a reference, an integer and a multiplication.
        const Formula &f = *s.cell(5, 1)->formula;
        // The first two token bytes hold the length of the rest. For =B3*2 the reference token
        // comes right after them, at index 2; masking with 0x1F drops its upper bits, so the check
        // holds whichever form of the reference is stored.
        QCOMPARE(int(qFromLittleEndian<quint16>(f.tokens.constData())), int(f.tokens.size()) - 2);
        QCOMPARE(quint8(f.tokens.at(2)) & 0x1F, 0x04);
        QCOMPARE(quint8(f.tokens.back()), 0x05);
    }

    // Records kept for the writer are the stream's bytes, every one of them, except what the
    // writer rebuilds: the string table, and the cell records of a worksheet, of which each
    // run leaves its first record's type to mark the place; ROW records keep their bodies.
    void sourceIsTheStreamByteForByte_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("catalogue") << fixture("catalogue.xls");
        QTest::newRow("strings") << fixture("strings.xls");
        biff::BookSpec spec;
        spec.sheetsInReverse = true;
        // A chart substream nested inside sheet A, with a number record of its own, so nested
        // records must not be taken as the sheet's cells.
        const QList<Record> embeddedChart = {{0x0809, Body().u16(0x0600).u16(0x0020).u32(0).u32(0).u32(0)},
                                             biff::number(5, 5, 99), {0x000A, {}}};
        // Sheet A has two runs of cell records: the number, the 0x0208 record, the 0x0204 record
        // and the CONTINUE after it form the first, which 0x007D ends, and the last number forms
        // the second.
        spec.sheets = {{QStringLiteral("A"), QList<Record>{biff::number(0, 0, 1), {0x0208, Body().u16(0).u16(0).u16(1).u16(300).u32(0).u16(0x0140).u16(15)},
                                                          {0x0204, Body().u16(1).u16(0).u16(15).u16(2).u8(0).raw("ab")},
                                                          {0x003C, QByteArray(3, 'c')}, {0x007D, QByteArray(12, '\0')},
                                                          biff::number(2, 0, 3)} + embeddedChart},
                       {QStringLiteral("Chart"), {{0x1002, QByteArray(16, '\1')}, biff::number(0, 0, 4)}, 0x0020},
                       {QStringLiteral("B"), {biff::number(1, 1, 2)}}};
        QTest::newRow("sheets last first, runs, a chart") << biff::workbookFile(spec);
    }
    void sourceIsTheStreamByteForByte()
    {
        QFETCH(QByteArray, file);
        const auto wb = read(file);
        const xls::Source &source = *wb->source();
        const QByteArray stream = xls::readWorkbookStream(file);
        // The record types the reader rebuilds from cells; 0x0208 is among them, so in the record
        // list it also only marks its run's place, while its body goes to rows.
        const auto isCell = [](quint16 type) {
            return QList<quint16>{0x0208, 0x00D7, 0x00FD, 0x0204, 0x00D6, 0x0203, 0x027E, 0x00BD, 0x0205, 0x0201, 0x00BE,
                                  0x0006, 0x0206, 0x0406, 0x0207, 0x04BC, 0x0221, 0x0236}.contains(type);
        };
        QList<Record> globals;
        bool inStrings = false;
        for (const Record &r : streamRecords(stream, 0)) {
            // After the string table record (0x00FC) or 0x00FF, the CONTINUE records that follow
            // are dropped and that record keeps only its type, since the reader rebuilds the
            // table; every other record, CONTINUE included, is kept whole.
            if (inStrings && r.type == 0x003C)
                continue;
            inStrings = r.type == 0x00FC || r.type == 0x00FF;
            globals.append({r.type, inStrings ? QByteArray() : r.data});
        }
        QCOMPARE(recordBytes(source.globals), recordBytes(globals));
        for (const xls::SheetSource &s : source.sheets) {
            // Each sheet's source points at its BOUNDSHEET in the globals; the first four bytes of
            // that record's body give the stream offset of the sheet's substream.
            QCOMPARE(source.globals.at(s.boundSheet).type, quint16(0x0085));
            const quint32 offset = qFromLittleEndian<quint32>(source.globals.at(s.boundSheet).data.constData());
            QList<Record> expected;
            QHash<quint32, QByteArray> rows;
            int depth = 0;
            bool inRun = false;
            for (const Record &r : streamRecords(stream, offset)) {
                // Depth is counted before the check, so the sheet's own records are at depth 1; an
                // embedded chart's are at 2 and stay whole.
                depth += r.type == 0x0809 ? 1 : r.type == 0x000A ? -1 : 0;
                const bool cell = s.kind == xls::SheetKind::Worksheet && depth == 1 && isCell(r.type);
                if (cell && r.type == 0x0208)
                    rows.insert(qFromLittleEndian<quint16>(r.data.constData()), r.data);
                // Within a run, further cell records and CONTINUEs are dropped, and the run's
                // first cell record keeps only its type; e.g. number, 0x0208, 0x0204, CONTINUE,
                // 0x007D becomes one empty-bodied number record followed by 0x007D.
                if (inRun && (cell || r.type == 0x003C))
                    continue;
                inRun = cell;
                expected.append({r.type, cell ? QByteArray() : r.data});
            }
            QCOMPARE(recordBytes(s.records), recordBytes(expected));
            // rows keeps each 0x0208 body under the row number taken from its first two bytes.
            QCOMPARE(s.rows, rows);
            QCOMPARE(s.records.first().type, quint16(0x0809));
            QCOMPARE(s.records.last().type, quint16(0x000A));
        }
    }

    // Only worksheets become sheets; the others stay in the source, in BOUNDSHEET order.
    void otherSheetKindsStayInTheSource()
    {
        biff::BookSpec spec;
        spec.sheetsInReverse = true;
        const QList<Record> embeddedChart = {{0x0809, Body().u16(0x0600).u16(0x0020).u32(0).u32(0).u32(0)},
                                             biff::number(5, 5, 99), {0x000A, {}}};
        // A spec's third field gives 0x0020 for the chart and 0x0040 for the macros; "Диалог" has
        // none and only its 0x0081 record. The kinds list below gives what the reader must make of
        // each.
        spec.sheets = {{QStringLiteral("Първи"), QList<Record>{biff::number(0, 0, 1)} + embeddedChart},
                       {QStringLiteral("Диаграма"), {{0x1002, QByteArray(16, '\0')}}, 0x0020},
                       {QStringLiteral("Макроси"), {}, 0x0040},
                       {QStringLiteral("Диалог"), {{0x0081, Body().u16(0x0010)}}},
                       {QStringLiteral("Последен"), {biff::number(0, 0, 2)}}};
        const auto wb = read(biff::workbookFile(spec));
        // Of the five, only the two worksheets become sheets, in their order among the five.
        QCOMPARE(wb->sheetCount(), 2);
        QCOMPARE(wb->sheetAt(0).name(), QStringLiteral("Първи"));
        QCOMPARE(wb->sheetAt(1).name(), QStringLiteral("Последен"));
        QCOMPARE(wb->sheetAt(0).text(1, 1), QStringLiteral("1"));
        QCOMPARE(wb->sheetAt(1).text(1, 1), QStringLiteral("2"));
        // The chart's cell-like record is the chart's, not the sheet's.
        QCOMPARE(wb->sheetAt(0).lastRow(), 1);
        // Source sheets follow the spec's order, which is the BOUNDSHEET order. The first sheet
        // keeps six records: its BOF, one placeholder for its single cell run, the chart's three
        // records whole, and its EOF.
        const QList<xls::SheetSource> &sheets = wb->source()->sheets;
        QCOMPARE(sheets.size(), 5);
        const QList<xls::SheetKind> kinds = {xls::SheetKind::Worksheet, xls::SheetKind::Chart, xls::SheetKind::MacroSheet,
                                             xls::SheetKind::DialogSheet, xls::SheetKind::Worksheet};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(sheets[i].name, spec.sheets[i].name);
            QCOMPARE(sheets[i].kind, kinds[i]);
        }
        // The embedded chart's records stay inside the first sheet's substream.
        QCOMPARE(sheets[0].records.size(), 1 + 1 + 3 + 1);
    }

    void stringTableSwitchesWidthAtContinue()
    {
        // "abc" 8-bit, then "где" in UTF-16 after a CONTINUE; "дж" in UTF-16, then "xy" 8-bit;
        // a rich text with phonetic data whose runs go on in a CONTINUE; then a plain one.
        const Record sst = biff::sst(4, Body().u16(6).u8(0).latin1(QStringLiteral("abc")));
        // The SST announces 4 strings. The first declares 6 characters but holds 3, so the
        // CONTINUE opens with a width byte, 1 for UTF-16, before the other 3; the next string, 4
        // characters with 2 here, goes on after c2's width byte 0.
        const Record c1 = biff::continued(Body().u8(1).utf16(QStringLiteral("где")).u16(4).u8(1).utf16(QStringLiteral("дж")));
        // "Red" has 3 characters, option 0x0C, 2 formatting runs of 4 bytes and 6 phonetic bytes.
        // c2 ends after the first run, and c3 goes on with the second run and the phonetic bytes
        // with no width byte, since only character data takes one.
        const Record c2 = biff::continued(Body().u8(0).latin1(QStringLiteral("xy"))
                                              .u16(3).u8(0x0C).u16(2).u32(6).latin1(QStringLiteral("Red")).u32(0x00010000));
        const Record c3 = biff::continued(Body().u32(0x00020002).raw(QByteArray(6, '\x7F'))
                                              .u16(3).u8(0).latin1(QStringLiteral("end")));
        biff::BookSpec spec;
        spec.globals = {sst, c1, c2, c3};
        // Row r's cell shows string r of the table, so each string lands on its own row.
        spec.sheets = {{QStringLiteral("S"), {biff::labelSst(0, 0, 0), biff::labelSst(1, 0, 1), biff::labelSst(2, 0, 2),
                                              biff::labelSst(3, 0, 3)}}};
        const auto wb = read(biff::workbookFile(spec));
        const Sheet &s = wb->sheetAt(0);
        QCOMPARE(s.text(1, 1), QStringLiteral("abcгде"));
        QCOMPARE(s.text(2, 1), QStringLiteral("джxy"));
        QCOMPARE(s.text(3, 1), QStringLiteral("Red"));
        QCOMPARE(s.text(4, 1), QStringLiteral("end"));
    }

    void rkNumbers_data()
    {
        QTest::addColumn<quint32>("rk");
        QTest::addColumn<double>("number");
        // The low two bits of an RK are flags: bit 1 means an integer in the upper 30 bits and bit
        // 0 a division by 100; e.g. 12345 << 2 | 3 gives 123.45, and -250 << 2 | 3 gives -2.5.
        QTest::newRow("integer") << quint32(255 << 2 | 2) << 255.0;
        QTest::newRow("negative integer") << (quint32(-7) << 2 | 2) << -7.0;
        QTest::newRow("integer x100") << quint32(12345 << 2 | 3) << 123.45;
        QTest::newRow("negative integer x100") << (quint32(-250) << 2 | 3) << -2.5;
        // Without bit 1, the upper 30 bits are the top of a double's bits with the rest zero:
        // 0x3FE00000 is 0.5, 0xC0040000 is -2.5, and 0x3FF80000, which is 1.5, gives 0.015 with
        // bit 0 set.
        QTest::newRow("float") << quint32(0x3FE00000) << 0.5;
        QTest::newRow("negative float") << quint32(0xC0040000) << -2.5;
        QTest::newRow("float x100") << quint32(0x3FF80000 | 1) << 0.015;
    }
    // RK alone and inside MULRK, each with its own format.
    void rkNumbers()
    {
        QFETCH(quint32, rk);
        QFETCH(double, number);
        // The MULRK at record row 3 starts at column 1 and holds two values, with formats 16 and
        // 17, then its last column, 2; so they land at sheet cells (4,2) and (4,3). The RK at
        // (1,1) has format 18, and all three must give the same number.
        const Record mulrk{0x00BD, Body().u16(3).u16(1).u16(16).u32(rk).u16(17).u32(rk).u16(2)};
        const auto wb = readSheet({biff::rk(0, 0, rk, 18), mulrk}, 20);
        const Sheet &s = wb->sheetAt(0);
        for (const auto &[row, column, xf] : {std::tuple{1, 1, 18}, {4, 2, 16}, {4, 3, 17}}) {
            QCOMPARE(s.value(row, column).type(), Value::Type::Number);
            QCOMPARE(s.value(row, column).number(), number);
            QCOMPARE(int(s.cell(row, column)->format), xf);
        }
    }

    void mulBlankKeepsFormatsWithoutValues()
    {
        // MULBLANK at record row 1 over columns 1 to 3 with formats 20, 21 and 22, and a BLANK at
        // row 4, column 0 with format 23; format 23 needs the count of 24.
        const Record mulblank{0x00BE, Body().u16(1).u16(1).u16(20).u16(21).u16(22).u16(3)};
        const Record blank{0x0201, Body().u16(4).u16(0).u16(23)};
        const auto wb = readSheet({mulblank, blank}, 24);
        const Sheet &s = wb->sheetAt(0);
        QList<int> formats;
        s.forEachCell([&](int row, int column, const Cell &c) {
            QVERIFY(c.value.type() == Value::Type::Empty);
            QVERIFY(!c.formula);
            formats << row * 1000 + column * 100 + c.format;
        });
        // Each entry packs row*1000 + column*100 + format in 1-based places: (2,2) with format 20
        // gives 2220, and the BLANK gives 5123. The exact order also shows forEachCell goes row by
        // row.
        QCOMPARE(formats, QList<int>({2220, 2321, 2422, 5123}));
    }

    void boolErr_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("error");
        QTest::addColumn<Value>("expected");
        QTest::addColumn<QString>("text");
        QTest::newRow("true") << 1 << false << Value::logical(true) << QStringLiteral("TRUE");
        QTest::newRow("false") << 0 << false << Value::logical(false) << QStringLiteral("FALSE");
        QTest::newRow("#N/A") << 0x2A << true << Value::error(0x2A) << QStringLiteral("#N/A");
        QTest::newRow("#DIV/0!") << 0x07 << true << Value::error(0x07) << QStringLiteral("#DIV/0!");
        QTest::newRow("#REF!") << 0x17 << true << Value::error(0x17) << QStringLiteral("#REF!");
        // A code newer programs use: kept, under its own name.
        QTest::newRow("#GETTING_DATA") << 0x2B << true << Value::error(0x2B) << QStringLiteral("#GETTING_DATA");
        // A code with no name: kept as it is.
        QTest::newRow("unknown") << 0x30 << true << Value::error(0x30) << QStringLiteral("#N/A");
    }
    void boolErr()
    {
        QFETCH(int, value);
        QFETCH(bool, error);
        QFETCH(Value, expected);
        QFETCH(QString, text);
        // Record row 2, column 3 is read back at the 1-based cell (3, 4).
        const auto wb = readSheet({biff::boolErr(2, 3, quint8(value), error, 15)});
        const Value read = wb->sheetAt(0).value(3, 4);
        QVERIFY(read == expected);
        QCOMPARE(read.toText(), text);
        // An error is never the text it shows.
        QVERIFY(!(read == Value(read.toText())));
    }

    void formulaResults()
    {
        // A length word of 3 and three token bytes, the same for every formula here, so each cell
        // must keep them exactly as given.
        const QByteArray tokens = Body().u16(3).u8(0x1E).u16(7);
        // The result's first byte picks its kind, as the rows below show: 0 is text taken from the
        // STRING record that follows, 1 a logical with its value in the third byte, 2 an error
        // with its code there, 3 empty text. 0xFFFF in the last word keeps these from reading as a
        // number.
        const QByteArray textResult = Body().u32(0).u16(0).u16(0xFFFF);
        const Record shrfmla{0x04BC, Body().u16(0).u16(9).u8(0).u8(0).u16(0).u16(3).u8(0x1E).u16(7)};
        const QList<Record> records = {
            formulaRecord(0, 0, Body().f64(3.5), 0x0002, tokens),
            // A text result over a CONTINUE that switches to UTF-16, with a shared formula.
            formulaRecord(1, 0, textResult, 0x0008, tokens), shrfmla,
            {0x0207, Body().u16(5).u8(0).latin1(QStringLiteral("ab"))},
            biff::continued(Body().u8(1).utf16(QStringLiteral("вгд"))),
            formulaRecord(2, 0, Body().u16(1).u16(1).u16(0).u16(0xFFFF), 0, tokens),
            formulaRecord(3, 0, Body().u16(2).u16(0x2A).u16(0).u16(0xFFFF), 0, tokens),
            formulaRecord(4, 0, Body().u16(3).u16(0).u16(0).u16(0xFFFF), 0, tokens),
            biff::number(5, 0, 1),
        };
        // Record row r is sheet row r + 1; row 6 holds a plain number, which must get no formula.
        const auto wb = readSheet(records);
        const Sheet &s = wb->sheetAt(0);
        QVERIFY(s.value(1, 1) == Value(3.5));
        QVERIFY(s.value(2, 1) == Value(u"abвгд"));
        QVERIFY(s.value(3, 1) == Value::logical(true));
        QVERIFY(s.value(4, 1) == Value::error(0x2A));
        QVERIFY(s.value(5, 1) == Value(QString()));
        for (int row = 1; row <= 5; ++row) {
            QVERIFY(s.cell(row, 1)->formula);
            QCOMPARE(s.cell(row, 1)->formula->tokens, tokens);
        }
        QVERIFY(!s.cell(6, 1)->formula);
        QCOMPARE(s.cell(1, 1)->formula->options, quint16(0x0002));
        // The option words come back as they were read, whichever value each cell had.
        QCOMPARE(s.cell(2, 1)->formula->options, quint16(0x0008));
        // The shared formula goes with its cell as a whole record; the STRING does not.
        QCOMPARE(s.cell(2, 1)->formula->extra, biff::record(shrfmla.type, shrfmla.data));
        QVERIFY(s.cell(1, 1)->formula->extra.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestXlsReader)
#include "test_xlsreader.moc"

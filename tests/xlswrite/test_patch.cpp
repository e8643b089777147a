// A workbook made by another program, opened, edited and saved by us, keeps everything we
// do not own: its look, its formulas, its other sheets and streams.
#include "gnumeric.h"
#include "streamcheck.h"

#include "workbook/error.h"
#include "workbook/workbook.h"
#include "workbook/xls/formula.h"
#include "workbook/xls/xls.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "testfiles.h"

using namespace veltor;

namespace {


// A copy of a fixture in a temporary folder, so that saving and locking touch only the copy.
QString copyFixture(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::copy(QStringLiteral(VELTOR_TEST_DATA "/") + name, path);
    // Owner read and write are set so the copy can be saved over even when the fixture itself is
    // read-only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// Reads two bytes at pos as a little-endian number; pos + 2 must not pass the end of b.
quint16 u16(const QByteArray &b, qsizetype pos) { return qFromLittleEndian<quint16>(b.constData() + pos); }

// Record types the writer rebuilds inside a sheet. 0x0208 is among them, so ROW bodies are
// compared only through rowAttributes, from byte 6 on.
bool isCellTable(quint16 type)
{
    switch (type) {
    case 0x0208: case 0x00D7: case 0x00FD: case 0x0204: case 0x00D6: case 0x0203: case 0x027E: case 0x00BD:
    case 0x0205: case 0x0201: case 0x00BE: case 0x0006: case 0x0207: case 0x04BC: case 0x0221: case 0x0236:
        return true;
    default:
        return false;
    }
}

// The records of a stream the writer must keep as they were: everything but the string
// table, the cell tables with INDEX and DIMENSIONS, and the stream position in BOUNDSHEET.
// Substreams are listed in BOUNDSHEET order, each introduced by its name.
QList<QByteArray> keptRecords(const QByteArray &stream)
{
    const QList<RawRecord> records = splitRecords(stream);
    // splitRecords gives each record's type, body and byte offset. at maps an offset to its index,
    // so the position stored in a BOUNDSHEET can be turned into the record where that sheet's
    // substream starts.
    QHash<qsizetype, int> at;
    for (int i = 0; i < records.size(); ++i)
        at.insert(records[i].pos, i);
    QList<QByteArray> kept;
    // keep walks one substream from index from. depth rises at each 0x0809 and falls at each
    // 0x000A. Only records at depth 1 can be owned, so a nested substream is kept whole.
    const auto keep = [&](int from, bool globals) {
        bool skipping = false;
        for (int i = from, depth = 0; i < records.size(); ++i) {
            const RawRecord &r = records[i];
            depth += r.type == 0x0809;
            const bool own = depth == 1
                             && (globals ? (r.type == 0x00FC || r.type == 0x00FF)
                                         : (isCellTable(r.type) || r.type == 0x020B || r.type == 0x0200));
            // A 0x003C record shares the fate of the record before it, because skipping still
            // holds whether that record was owned. Any other record sets skipping and is kept only
            // when it is not owned.
            if (r.type == 0x003C ? !skipping : !(skipping = own)) {
                // The entry is the type in hex without leading zeros, then the body: type 0x00FD
                // gives "fd:" followed by the body bytes.
                QByteArray entry = QByteArray::number(r.type, 16) + ':';
                // The first four bytes of a BOUNDSHEET body hold the stream position. That
                // position moves whenever a sheet's cell records change size, so those bytes are
                // left out.
                entry += r.type == 0x0085 ? r.body.mid(4) : r.body;
                kept.append(entry);
            }
            // When depth returns to 0 the substream has ended. The walk stops after its closing
            // record, which is still kept.
            if (r.type == 0x000A && --depth == 0)
                break;
        }
    };
    keep(0, true);
    // Each BOUNDSHEET in the globals leads to its sheet, in the order they appear. The loop stops
    // at the first 0x000A, the end of the globals.
    for (const RawRecord &r : records) {
        if (r.type == 0x0085)
            keep(at.value(qFromLittleEndian<quint32>(r.body.constData())), false);
        if (r.type == 0x000A)
            break;
    }
    return kept;
}

// The bodies of a sheet's ROW records from byte 6 on (height, flags, format), by row.
QMap<int, QByteArray> rowAttributes(const QByteArray &stream)
{
    // Keyed by row number, so rows written in another order do not disturb the comparison.
    QMap<int, QByteArray> rows;
    for (const RawRecord &r : splitRecords(stream))
        if (r.type == 0x0208)
            rows.insert(u16(r.body, 0), r.body.mid(6));
    return rows;
}

int runCells(const QStringList &arguments, QString *output, QString *errors)
{
    // The tool runs as a separate process. Its output and error texts are read once it has
    // finished or the 60-second wait has passed.
    QProcess p;
    p.start(QStringLiteral(VELTOR_CELLS_BIN), arguments);
    p.waitForFinished(60000);
    *output = QString::fromUtf8(p.readAllStandardOutput());
    *errors = QString::fromUtf8(p.readAllStandardError());
    // An abnormal exit yields -1 instead of an exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestPatch : public QObject {
    Q_OBJECT
private slots:
    void editedWorkbookKeepsItsLookInGnumeric()
    {
        QTemporaryDir dir;
        const QString path = copyFixture(dir, QStringLiteral("styled.xls"));
        {
            // The inner block ends the workbook's life before Gnumeric reads the saved file.
            auto wb = Workbook::open(path);
            Sheet &table = wb->sheet(QStringLiteral("TABLICA"));
            table.setRange(QStringLiteral("A3"), Value(QStringLiteral("Стол с облегалка")));
            table.setRange(QStringLiteral("B3"), Value(40.25));
            table.setRange(QStringLiteral("D7"), Value(QStringLiteral("нова клетка")));
            // A 20,000-character text on the second sheet, compared in full below.
            wb->sheet(QStringLiteral("SABIRANE")).setRange(QStringLiteral("A2"), Value(QString(20000, u'щ')));
            wb->save();
        }
        const GnumericBook book = readWithGnumeric(path);
        QCOMPARE(book.sheets.size(), 2);
        const GnumericSheet *t = book.sheet(QStringLiteral("TABLICA"));
        QVERIFY(t);
        // The edits.
        QCOMPARE(t->cell(3, 1).text, QStringLiteral("Стол с облегалка"));
        QCOMPARE(t->cell(3, 2).text, QStringLiteral("40.25"));
        QCOMPARE(t->cell(7, 4).text, QStringLiteral("нова клетка"));
        QCOMPARE(book.sheet(QStringLiteral("SABIRANE"))->cell(2, 1).text, QString(20000, u'щ'));
        // What was there before.
        QCOMPARE(t->cell(1, 1).text, QStringLiteral("Име"));
        QCOMPARE(t->cell(2, 1).text, QStringLiteral("Маса от дъб"));
        QCOMPARE(t->cell(2, 2).text, QStringLiteral("120"));
        QCOMPARE(t->cell(4, 1).text, QStringLiteral("TRUE"));
        QCOMPARE(t->cell(4, 1).valueType, 20);
        // Bold headings, widths, row height, merged range and formulas.
        for (int c = 1; c <= 3; ++c)
            QVERIFY2(t->isBold(1, c), qPrintable(QString::number(c)));
        QVERIFY(!t->isBold(2, 1));
        QVERIFY(!t->isBold(7, 4));
        QCOMPARE(t->columnWidths.value(1), 150.0);
        // Column A must be exactly 150, while column B may differ from 80 by under half a unit.
        QVERIFY(qAbs(t->columnWidths.value(2) - 80) < 0.5);
        QCOMPARE(t->rowHeights.value(1), 30.0);
        QCOMPARE(t->merges, QStringList{QStringLiteral("A5:C5")});
        QVERIFY(t->cell(2, 3).isFormula());
        QCOMPARE(t->cell(2, 3).text.toUpper(), QStringLiteral("=SUM(B2:B3)"));
        const GnumericCell count = book.sheet(QStringLiteral("SABIRANE"))->cell(4, 2);
        QVERIFY(count.isFormula());
        QCOMPARE(count.text.toUpper(), QStringLiteral("=COUNTA(TABLICA!A2:A100)"));
    }

    void recordsWeDoNotOwnComeBackByteForByte()
    {
        QTemporaryDir dir;
        const QString path = copyFixture(dir, QStringLiteral("styled.xls"));
        const QByteArray original = readFile(path);
        auto wb = Workbook::open(path);
        Sheet &table = wb->sheet(QStringLiteral("TABLICA"));
        // The edits change one cell, set another and clear a range, so cell tables, DIMENSIONS and
        // INDEX must be rebuilt while everything else stays.
        table.setRange(QStringLiteral("A2"), Value(QStringLiteral("друго")));
        table.setRange(QStringLiteral("E40"), Value(5));
        table.clearContents(3, 1, 3, 2);
        // Written to memory rather than saved, so the copy on disk stays the original to compare
        // with.
        const QByteArray written = xls::writeWorkbook(*wb);

        QStringList originalNames, writtenNames;
        const QByteArray before = workbookStream(original, &originalNames);
        const QByteArray after = workbookStream(written, &writtenNames);
        // Both files must hold the same compound streams in the same order, and every stream but
        // Workbook must match byte for byte.
        QCOMPARE(writtenNames, originalNames);
        for (const QString &name : originalNames)
            if (name != QStringLiteral("Workbook"))
                QVERIFY2(compoundStream(written, name) == compoundStream(original, name), qPrintable(name));
        const QList<QByteArray> keptBefore = keptRecords(before), keptAfter = keptRecords(after);
        QCOMPARE(keptAfter.size(), keptBefore.size());
        for (int i = 0; i < keptBefore.size(); ++i)
            QVERIFY2(keptAfter[i] == keptBefore[i], qPrintable(QString::number(i) + u' ' + QString::fromLatin1(keptBefore[i].left(8).toHex())));
        // Row heights and row formats stay; the positions are right.
        const auto rowsBefore = rowAttributes(before), rowsAfter = rowAttributes(after);
        // Only rows present before are checked, so the writer may add ROW records for rows that
        // gained cells.
        for (auto it = rowsBefore.cbegin(); it != rowsBefore.cend(); ++it)
            QCOMPARE(rowsAfter.value(it.key()), it.value());
        // checkStream lists each problem it finds in the written stream; an empty list passes.
        const QStringList problems = checkStream(after);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void cellsKeepFormatsAndFormulasThroughASave()
    {
        QTemporaryDir dir;
        const QString path = copyFixture(dir, QStringLiteral("styled.xls"));
        // column carries the sheet too: sheet i, column c is stored as c + 1000 * i. For example,
        // sheet 1, column 3 becomes 1003 and is decoded below by / 1000 and % 1000, which holds
        // while columns stay under 1000.
        struct Snapshot { int row, column; Cell cell; };
        QList<Snapshot> before;
        {
            auto wb = Workbook::open(path);
            for (int i = 0; i < wb->sheetCount(); ++i)
                wb->sheetAt(i).forEachCell([&](int r, int c, const Cell &cell) { before.append({r, c + 1000 * i, cell}); });
            wb->sheetAt(0).setValue(30, 1, Value(QStringLiteral("промяна")));
            wb->save();
        }
        // Reopened read-only. Every cell seen before must still exist with the same value and
        // format, and with the same formula tokens, options and extra bytes.
        auto again = Workbook::open(path, Workbook::OpenMode::ReadOnly);
        QVERIFY(!before.isEmpty());
        for (const Snapshot &s : before) {
            const Cell *now = again->sheetAt(s.column / 1000).cell(s.row, s.column % 1000);
            QVERIFY(now);
            QCOMPARE(now->value, s.cell.value);
            QCOMPARE(now->format, s.cell.format);
            // A cell may neither gain nor lose a formula; its parts are compared only when it had
            // one.
            QCOMPARE(bool(now->formula), bool(s.cell.formula));
            if (s.cell.formula) {
                QCOMPARE(now->formula->tokens, s.cell.formula->tokens);
                QCOMPARE(now->formula->options, s.cell.formula->options);
                QCOMPARE(now->formula->extra, s.cell.formula->extra);
            }
        }
        QCOMPARE(again->sheetAt(0).text(30, 1), QStringLiteral("промяна"));
    }

    void newWorkbookReadsBackTheSame()
    {
        // What we write from nothing, our reader reads back unchanged.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE")});
        // 20,003 characters, 20,000 copies of one letter plus "end", so a text cut short anywhere
        // fails the comparison.
        wb->sheetAt(0).setValue(3, 6, Value(QString(20000, u'б') + QStringLiteral("end")));
        wb->sheetAt(0).setValue(2, 1, Value(QStringLiteral("Маси")));
        wb->sheetAt(1).setValue(4, 3, Value(-3));
        wb->sheetAt(1).setValue(4, 4, Value(10.5));
        wb->sheetAt(1).setValue(4, 5, Value::logical(false));
        // cellForWrite gives a cell to fill by hand. Its formula and its cached value 1 are set
        // separately, and both are compared after reading back.
        Cell &f = wb->sheetAt(1).cellForWrite(4, 2);
        f.formula = xls::countaFormula(xls::CellRange::row(2), 0);
        f.value = Value(1);
        // A workbook made by createNew is given a file by setPath, and save writes there.
        wb->setPath(path);
        wb->save();
        // reset ends the workbook before the file is opened again.
        wb.reset();
        auto back = Workbook::open(path);
        QCOMPARE(back->sheetAt(0).value(3, 6), Value(QString(20000, u'б') + QStringLiteral("end")));
        QCOMPARE(back->sheetAt(0).value(2, 1), Value(QStringLiteral("Маси")));
        QCOMPARE(back->sheetAt(1).value(4, 3), Value(-3));
        QCOMPARE(back->sheetAt(1).value(4, 4), Value(10.5));
        QCOMPARE(back->sheetAt(1).value(4, 5), Value::logical(false));
        const Cell *formula = back->sheetAt(1).cell(4, 2);
        QVERIFY(formula && formula->formula);
        QCOMPARE(formula->formula->tokens, xls::countaFormula(xls::CellRange::row(2), 0)->tokens);
        QCOMPARE(formula->value, Value(1));
    }

    void addedSheetIsWritten()
    {
        QTemporaryDir dir;
        const QString path = copyFixture(dir, QStringLiteral("styled.xls"));
        {
            auto wb = Workbook::open(path);
            // The test expects the added sheet after the two existing ones, so Gnumeric lists it
            // at index 2.
            wb->addSheet(QStringLiteral("TABLICA1")).setValue(2, 1, Value(QStringLiteral("Реклама")));
            wb->save();
        }
        const GnumericBook book = readWithGnumeric(path);
        QCOMPARE(book.sheets.size(), 3);
        QCOMPARE(book.sheets[2].name, QStringLiteral("TABLICA1"));
        QCOMPARE(book.sheets[2].cell(2, 1).text, QStringLiteral("Реклама"));
        // The existing sheet keeps its bold heading.
        QVERIFY(book.sheet(QStringLiteral("TABLICA"))->isBold(1, 1));
        QVERIFY(checkStream(workbookStream(readFile(path))).isEmpty());
    }

    void cellsToolSetsOneTextCell()
    {
        QTemporaryDir dir;
        const QString path = copyFixture(dir, QStringLiteral("styled.xls"));
        QString out, err;
        // The address is given in lower case and the value holds a tab. dump reports the cell as
        // B6, with the tab escaped as backslash-t.
        QCOMPARE(runCells({QStringLiteral("set"), path, QStringLiteral("TABLICA"), QStringLiteral("b6"),
                           QStringLiteral("текст\tс табулация")}, &out, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(runCells({QStringLiteral("dump"), path}, &out, &err), 0);
        QVERIFY2(out.contains(QStringLiteral("TABLICA\tB6\ttext\tтекст\\tс табулация\n")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("TABLICA\tC2\tformula\t")));
        // A number-looking value is still written as text.
        QCOMPARE(runCells({QStringLiteral("set"), path, QStringLiteral("SABIRANE"), QStringLiteral("C4"),
                           QStringLiteral("255")}, &out, &err), 0);
        const GnumericBook book = readWithGnumeric(path);
        QCOMPARE(book.sheet(QStringLiteral("TABLICA"))->cell(6, 2).text, QStringLiteral("текст\tс табулация"));
        QCOMPARE(book.sheet(QStringLiteral("SABIRANE"))->cell(4, 3).valueType, 60);
        QVERIFY(book.sheet(QStringLiteral("TABLICA"))->isBold(1, 2));
        // A successful set leaves a .bak copy beside the file and no .lock.
        QVERIFY(QFile::exists(path + QStringLiteral(".bak")));
        QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    }

    void cellsToolRefusals_data()
    {
        // Each row gives the sheet, address and value passed to set, and a text the error output
        // must contain.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("mention");
        QTest::newRow("missing sheet") << QStringLiteral("NEMA") << QStringLiteral("A1") << QStringLiteral("x") << QStringLiteral("NEMA");
        QTest::newRow("bad address") << QStringLiteral("TABLICA") << QStringLiteral("1A") << QStringLiteral("x") << QStringLiteral("1A");
        // IW is column 9 × 26 + 23 = 257, so the message must name 257.
        QTest::newRow("outside the sheet") << QStringLiteral("TABLICA") << QStringLiteral("IW3") << QStringLiteral("x") << QStringLiteral("257");
        // 32,768 characters, one more than 32,767; the message must name that length.
        QTest::newRow("text too long") << QStringLiteral("TABLICA") << QStringLiteral("F3") << QString(32768, u'д') << QStringLiteral("32768");
    }
    void cellsToolRefusals()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, address);
        QFETCH(QString, value);
        QFETCH(QString, mention);
        QTemporaryDir dir;
        const QString path = copyFixture(dir, QStringLiteral("styled.xls"));
        const QByteArray before = readFile(path);
        QString out, err;
        // Each refusal exits with code 1, leaves the file byte for byte as it was and makes no
        // .bak.
        QCOMPARE(runCells({QStringLiteral("set"), path, sheet, address, value}, &out, &err), 1);
        QVERIFY2(err.contains(mention), qPrintable(err));
        QCOMPARE(readFile(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
    }
};

// Runs every private slot of TestPatch without a GUI application, each _data slot feeding the test
// of the same name.
QTEST_GUILESS_MAIN(TestPatch)
#include "test_patch.moc"

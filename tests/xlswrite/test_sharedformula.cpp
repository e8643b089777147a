// Cells of a shared or array formula point at the range's first cell, whose formula carries
// the expression. Overwriting or clearing any of them must leave a file the other programs
// read whole, with every value where it was.
#include "gnumeric.h"
#include "streamcheck.h"

#include "workbook/address.h"
#include "workbook/workbook.h"
#include "workbook/xls/biff.h"
#include "workbook/xls/formula.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace veltor;
using xls::ByteWriter;

namespace {

constexpr int Rows = 4;

// A shared formula down rows 1-4 of a column, as Excel writes one: the first cell carries the
// SHRFMLA record after its own pointer token, the others only point at it.
void makeShared(Sheet &sheet, int column, const QByteArray &rgce)
{
    const QByteArray body = ByteWriter().u16(0).u16(Rows - 1).u8(quint8(column - 1)).u8(quint8(column - 1))
                                .u8(0).u8(Rows).u16(quint16(rgce.size())).bytes(rgce);
    for (int row = 1; row <= Rows; ++row) {
        Cell &cell = sheet.cellForWrite(row, column);
        QVERIFY(cell.formula);
        auto f = std::make_shared<Formula>();
        f->tokens = ByteWriter().u16(5).u8(0x01).u16(0).u16(quint16(column - 1));
        f->options = cell.formula->options | 0x0008;
        if (row == 1)
            f->extra = ByteWriter().u16(0x04BC).u16(quint16(body.size())).bytes(body);
        cell.formula = f;
    }
}

// shared.xls, written by Gnumeric with A1:A4 = 1..4 and the formulas below filled down
// (and D1:D2 the array formula {=A1:A2*10}), turned into shared formulas and saved by us.
QString sharedBook(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("shared.xls"));
    QFile::copy(QStringLiteral(VELTOR_TEST_DATA "/shared.xls"), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto wb = Workbook::open(path);
    Sheet &s = wb->sheetAt(0);
    // Column A of the same row, counted from the formula's cell.
    const auto columnA = [](int column, quint16 flags) { return quint16(flags | ((1 - column) & 0xFF)); };
    const quint16 bothRelative = 0xC000, columnRelative = 0x4000;
    const auto a = [&](int column) { return ByteWriter().u8(0x4C).u16(0).u16(columnA(column, bothRelative)); };
    makeShared(s, 2, ByteWriter().bytes(a(2)).u8(0x1E).u16(2).u8(0x05));                // =A1*2
    makeShared(s, 3, ByteWriter().u8(0x17).u8(1).u8(1).u16(0x2116).bytes(a(3)).u8(0x08)); // ="№"&A1
    // =SUM(A$1:A1): the first row fixed, the last relative.
    makeShared(s, 5, ByteWriter().u8(0x2D).u16(0).u16(0).u16(columnA(5, columnRelative))
                         .u16(columnA(5, bothRelative)).u8(0x42).u8(1).u16(4));
    wb->save();
    return path;
}

struct Expected {
    QString text;
    bool formula;
};

QMap<QString, Expected> unchanged()
{
    QMap<QString, Expected> cells;
    for (int row = 1; row <= Rows; ++row) {
        const QString n = QString::number(row);
        cells[u'A' + n] = {n, false};
        cells[u'B' + n] = {QString::number(2 * row), true};
        cells[u'C' + n] = {u'№' + n, true};
        cells[u'E' + n] = {QString::number(row * (row + 1) / 2), true};
    }
    cells[QStringLiteral("D1")] = {QStringLiteral("10"), true};
    cells[QStringLiteral("D2")] = {QStringLiteral("20"), true};
    return cells;
}

} // namespace

class TestSharedFormula : public QObject {
    Q_OBJECT
private slots:
    void editedRangeStaysWhole_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("value"); // empty clears the cell; "=A1" puts a formula there
        QTest::addColumn<QStringList>("asValues"); // formula cells the save turns into their values
        QTest::newRow("nothing edited") << QString() << QString() << QStringList();
        QTest::newRow("shared formula's first cell overwritten") << QStringLiteral("B1") << QStringLiteral("100") << QStringList();
        QTest::newRow("shared formula's first cell cleared") << QStringLiteral("B1") << QStringLiteral("") << QStringList();
        QTest::newRow("first cell given another formula") << QStringLiteral("B1") << QStringLiteral("=A1") << QStringList();
        QTest::newRow("a middle cell overwritten") << QStringLiteral("B3") << QStringLiteral("x") << QStringList();
        QTest::newRow("the last cell cleared") << QStringLiteral("B4") << QStringLiteral("") << QStringList();
        QTest::newRow("text results, first cell overwritten") << QStringLiteral("C1") << QStringLiteral("ново") << QStringList();
        QTest::newRow("area with a fixed row, first cell cleared") << QStringLiteral("E1") << QStringLiteral("") << QStringList();
        QTest::newRow("array formula's first cell overwritten") << QStringLiteral("D1") << QStringLiteral("7") << QStringList{QStringLiteral("D2")};
        QTest::newRow("array formula's other cell overwritten") << QStringLiteral("D2") << QStringLiteral("5") << QStringList{QStringLiteral("D1")};
    }
    void editedRangeStaysWhole()
    {
        QFETCH(QString, address);
        QFETCH(QString, value);
        QFETCH(QStringList, asValues);
        QTemporaryDir dir;
        const QString path = sharedBook(dir);
        QMap<QString, Expected> expected = unchanged();
        QHash<QString, quint16> formats;
        {
            auto wb = Workbook::open(path);
            Sheet &s = wb->sheetAt(0);
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                const CellAddress a = parseA1(it.key());
                QVERIFY2(s.cell(a.row, a.column), qPrintable(it.key()));
                QCOMPARE(s.text(a), it->text);
                formats.insert(it.key(), s.cell(a.row, a.column)->format);
            }
            if (!address.isEmpty()) {
                const CellAddress a = parseA1(address);
                bool number = false;
                const double d = value.toDouble(&number);
                if (value.isEmpty()) {
                    s.clearContents(a.row, a.column, a.row, a.column);
                    expected[address] = {QString(), false};
                } else if (value == QStringLiteral("=A1")) {
                    Cell &c = s.cellForWrite(a.row, a.column);
                    c.formula = xls::referenceFormula(1, 1);
                    c.value = Value(1);
                    expected[address] = {QStringLiteral("1"), true};
                } else {
                    s.setValue(a, number ? Value(d) : Value(value));
                    expected[address] = {value, false};
                }
            }
            wb->save();
        }
        for (const QString &a : asValues)
            expected[a].formula = false;

        // Gnumeric reads the file without complaint, finds the formulas where they should be,
        // and computes from them the values we expect.
        QString warnings;
        const QList<QStringList> values = recalculatedWithGnumeric(path, &warnings);
        QVERIFY2(warnings.trimmed().isEmpty(), qPrintable(warnings));
        const GnumericBook book = readWithGnumeric(path);
        QCOMPARE(book.sheets.size(), 1);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const CellAddress a = parseA1(it.key());
            const GnumericCell g = book.sheets[0].cell(a.row, a.column);
            const bool formula = book.sheets[0].cells.contains({a.row, a.column}) && g.isFormula();
            QVERIFY2(formula == it->formula && (it->formula || g.text == it->text),
                     qPrintable(it.key() + u' ' + g.text));
            QVERIFY2(values.value(a.row - 1).value(a.column - 1) == it->text,
                     qPrintable(it.key() + u' ' + values.value(a.row - 1).join(u',')));
        }
        // So does our reader, with each cell's format.
        auto back = Workbook::open(path, Workbook::OpenMode::ReadOnly);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const CellAddress a = parseA1(it.key());
            const Cell *c = back->sheetAt(0).cell(a.row, a.column);
            QVERIFY2(c, qPrintable(it.key()));
            QCOMPARE(c->value.toText(), it->text);
            QVERIFY2(bool(c->formula) == it->formula, qPrintable(it.key()));
            QCOMPARE(c->format, formats.value(it.key()));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList problems = checkStream(workbookStream(f.readAll()));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestSharedFormula)
#include "test_sharedformula.moc"

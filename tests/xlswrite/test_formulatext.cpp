// What the workbook window shows of a file: formula texts, held against Gnumeric's own reading
// of the same files, the stored column widths, and the rules for a value typed into a cell.
#include "gnumeric.h"

#include "workbook/cellentry.h"
#include "workbook/error.h"
#include "workbook/workbook.h"
#include "workbook/xls/columnwidths.h"
#include "workbook/xls/formula.h"
#include "workbook/xls/formulatext.h"

#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>
#include <QTemporaryDir>
#include <QTest>

using namespace veltor;

class TestFormulaText : public QObject {
    Q_OBJECT
private slots:
    void formulasAsGnumericReadsThem_data();
    void formulasAsGnumericReadsThem();
    void formulasWeWrite_data();
    void formulasWeWrite();
    void damagedTokensGiveNoText();
    void columnWidthsAsStored();
    void typedValues_data();
    void typedValues();
    void overlongTextRefused();
};

void TestFormulaText::formulasAsGnumericReadsThem_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("styled: SUM, COUNTA over another sheet") << QStringLiteral("styled");
    QTest::newRow("shared: filled-down, text, array, mixed references") << QStringLiteral("shared");
}

namespace {
// The formulas as typed into the Gnumeric workbook the .xls fixture was made from, each cell
// with its own text: by sheet name, then 1-based (row, column).
QHash<QString, QMap<QPair<int, int>, QString>> typedFormulas(const QString &gnumericFile)
{
    QFile f(gnumericFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QMap<QPair<int, int>, QString>> formulas;
    QXmlStreamReader x(&f);
    QString sheet;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("Name") && x.namespaceUri().contains(QLatin1String("gnumeric"))) {
            sheet = x.readElementText();
        } else if (x.name() == QLatin1String("Cell")) {
            const int row = x.attributes().value(QLatin1String("Row")).toInt() + 1;
            const int column = x.attributes().value(QLatin1String("Col")).toInt() + 1;
            const QString text = x.readElementText();
            if (text.startsWith(QLatin1Char('=')))
                formulas[sheet].insert({row, column}, text);
        }
    }
    return formulas;
}
} // namespace

// Every formula typed into a Gnumeric workbook reads, from the .xls Gnumeric made of it, as
// it was typed; the other cells of an array formula read as the array's formula.
void TestFormulaText::formulasAsGnumericReadsThem()
{
    QFETCH(QString, file);
    const QString base = QStringLiteral(VELTOR_TEST_DATA "/") + file;
    const auto typed = typedFormulas(base + QStringLiteral(".gnumeric"));
    QVERIFY(!typed.isEmpty());
    auto wb = Workbook::open(base + QStringLiteral(".xls"), Workbook::OpenMode::ReadOnly);
    int compared = 0;
    for (int s = 0; s < wb->sheetCount(); ++s) {
        const Sheet &sheet = wb->sheetAt(s);
        sheet.forEachCell([&](int row, int column, const Cell &cell) {
            if (!cell.formula)
                return;
            const QString ours = xls::formulaText(*wb, *cell.formula, row, column);
            const auto cells = typed.value(sheet.name());
            QString expected = cells.value({row, column});
            if (expected.isEmpty()) // a member of an array: the formula of the array's first cell
                for (auto it = cells.begin(); it != cells.end(); ++it)
                    if (it.key().second == column && it.key().first < row)
                        expected = it.value();
            if (ours.startsWith(QLatin1String("{="))) // an array: Gnumeric has no braces
                QCOMPARE(ours.mid(1).chopped(1), expected);
            else
                QCOMPARE(ours, expected);
            ++compared;
        });
    }
    int typedCount = 0;
    for (const auto &cells : typed)
        typedCount += int(cells.size());
    QVERIFY(compared >= typedCount);
}

void TestFormulaText::formulasWeWrite_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reference") << 0 << QStringLiteral("=C7");
    QTest::newRow("reference to another sheet") << 1 << QStringLiteral("=SABIRANE!B2");
    QTest::newRow("sum") << 2 << QStringLiteral("=SUM(A1:B3)");
    QTest::newRow("counta of a row on another sheet") << 3 << QStringLiteral("=COUNTA(TABLICA!A2:IV2)");
}

// The formulas the program writes itself, in a workbook that has no file yet and after it
// was saved and read back.
void TestFormulaText::formulasWeWrite()
{
    QFETCH(int, which);
    QFETCH(QString, expected);
    const std::shared_ptr<const Formula> formulas[] = {
        xls::referenceFormula(7, 3), xls::referenceFormula(2, 2, 1), xls::sumFormula({1, 1, 3, 2}),
        xls::countaFormula(xls::CellRange::row(2), 0)};
    auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE")});
    Cell &cell = wb->sheet(QStringLiteral("SABIRANE")).cellForWrite(5, 5);
    cell.formula = formulas[which];
    cell.value = Value(1);
    QCOMPARE(xls::formulaText(*wb, *cell.formula, 5, 5), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Baza.xls"));
    wb->saveCopyAs(path);
    auto read = Workbook::open(path, Workbook::OpenMode::ReadOnly);
    const Cell *back = read->sheet(QStringLiteral("SABIRANE")).cell(5, 5);
    QVERIFY(back && back->formula);
    QCOMPARE(xls::formulaText(*read, *back->formula, 5, 5), expected);
}

// Tokens cut short, an unknown token or a function stored without its argument count give no
// text rather than a wrong one.
void TestFormulaText::damagedTokensGiveNoText()
{
    auto wb = Workbook::createNew({QStringLiteral("TABLICA")});
    const QByteArray cases[] = {
        QByteArray::fromHex("05001e0100"),       // an integer token missing a byte
        QByteArray::fromHex("0100ff"),            // an unknown token
        QByteArray::fromHex("04001e010003"),      // an operator without its second operand
        QByteArray::fromHex("03002104000000"),    // SUM stored as a fixed-count call
    };
    for (const QByteArray &tokens : cases) {
        Formula f;
        f.tokens = tokens;
        QCOMPARE(xls::formulaText(*wb, f, 1, 1), QString());
    }
}

// Columns A and B of TABLICA in styled.xls have widths of their own; they keep Gnumeric's
// proportion, and the other columns the standard width.
void TestFormulaText::columnWidthsAsStored()
{
    const QString path = QStringLiteral(VELTOR_TEST_DATA "/styled.xls");
    const GnumericBook book = readWithGnumeric(path);
    const GnumericSheet *gs = book.sheet(QStringLiteral("TABLICA"));
    QVERIFY(gs);
    auto wb = Workbook::open(path, Workbook::OpenMode::ReadOnly);
    const xls::ColumnWidths widths = xls::storedColumnWidths(*wb, QStringLiteral("TABLICA"));
    QVERIFY(widths.columns.contains(1) && widths.columns.contains(2));
    // Gnumeric stores the width of every other column too, all the same and narrower than B.
    QCOMPARE(widths.width(3), widths.width(256));
    QVERIFY(widths.width(2) > widths.width(3));
    const double ours = double(widths.width(1)) / widths.width(2);
    const double theirs = gs->columnWidths.value(1) / gs->columnWidths.value(2);
    QVERIFY2(qAbs(ours - theirs) < 0.05 * theirs, qPrintable(QStringLiteral("%1 vs %2").arg(ours).arg(theirs)));

    // A workbook without a file has the standard widths only.
    auto fresh = Workbook::createNew({QStringLiteral("TABLICA")});
    const xls::ColumnWidths none = xls::storedColumnWidths(*fresh, QStringLiteral("TABLICA"));
    QVERIFY(none.columns.isEmpty());
    QVERIFY(none.standard > 0);
}

void TestFormulaText::typedValues_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("readBack");
    const int empty = int(Value::Type::Empty), text = int(Value::Type::Text), number = int(Value::Type::Number),
              logical = int(Value::Type::Logical);
    QTest::newRow("nothing") << QString() << empty << QString();
    QTest::newRow("whole number") << QStringLiteral("12") << number << QStringLiteral("12");
    QTest::newRow("decimal point") << QStringLiteral("10.5") << number << QStringLiteral("10.5");
    QTest::newRow("negative") << QStringLiteral("-3") << number << QStringLiteral("-3");
    QTest::newRow("leading zero stays text") << QStringLiteral("007") << text << QStringLiteral("007");
    QTest::newRow("exponent stays text") << QStringLiteral("1e3") << text << QStringLiteral("1e3");
    QTest::newRow("decimal comma stays text") << QStringLiteral("10,5") << text << QStringLiteral("10,5");
    QTest::newRow("space stays") << QStringLiteral(" 5") << text << QStringLiteral(" 5");
    QTest::newRow("logical") << QStringLiteral("TRUE") << logical << QStringLiteral("TRUE");
    QTest::newRow("lower-case word is text") << QStringLiteral("false") << text << QStringLiteral("false");
    QTest::newRow("formula is kept as text") << QStringLiteral("=A1") << text << QStringLiteral("=A1");
    QTest::newRow("error") << QStringLiteral("#DIV/0!") << int(Value::Type::Error) << QStringLiteral("#DIV/0!");
    QTest::newRow("not available") << QStringLiteral("#N/A") << int(Value::Type::Error) << QStringLiteral("#N/A");
    QTest::newRow("getting data") << QStringLiteral("#GETTING_DATA") << int(Value::Type::Error)
                                  << QStringLiteral("#GETTING_DATA");
    QTest::newRow("error-like text") << QStringLiteral("#div/0!") << text << QStringLiteral("#div/0!");
}

// Whatever is typed reads back as typed.
void TestFormulaText::typedValues()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, readBack);
    const Value v = typedValue(typed);
    QCOMPARE(int(v.type()), type);
    QCOMPARE(v.toText(), readBack);
}

void TestFormulaText::overlongTextRefused()
{
    auto wb = Workbook::createNew({QStringLiteral("SABIRANE")});
    Sheet &s = wb->sheet(QStringLiteral("SABIRANE"));
    s.setValue(3, 2, Value(QStringLiteral("преди")));
    const QString longest(32767, u'ж');
    enterValue(s, 3, 2, Value(longest));
    QCOMPARE(s.text(3, 2), longest);
    try {
        enterValue(s, 3, 2, Value(longest + u'ж'));
        QFAIL("a text of 32,768 characters was taken");
    } catch (const WorkbookError &e) {
        QVERIFY2(e.description().contains(QStringLiteral("B3")), qPrintable(e.description()));
        QVERIFY2(e.description().contains(QLocale(QLocale::Bulgarian).toString(32768)), qPrintable(e.description()));
    }
    QCOMPARE(s.text(3, 2), longest);
}

QTEST_GUILESS_MAIN(TestFormulaText)
#include "test_formulatext.moc"

// Test tables are easier to read with plain string literals.
#undef QT_NO_CAST_FROM_ASCII

#include "site/commandline.h"

#include <QtTest>

using namespace veltor;

// Registers Command::Kind with Qt's meta-type system so that the kind can be a QTest column type;
// without it, addColumn<Command::Kind> and QFETCH on that column would not compile.
Q_DECLARE_METATYPE(Command::Kind)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void helpKeepsTheUsageLines();
};

// Each row gives the arguments and every field parseCommandLine must fill. Rows that set nothing
// expect an empty site, advertising false and the name "index", so those are the defaults the
// parser is held to.
void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Command::Kind>("kind");
    QTest::addColumn<QString>("runOption");
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("advertising");
    QTest::addColumn<QString>("name");
    using K = Command::Kind;
    // An empty argument list asks for the window, with no site folder and the page name left at
    // "index".
    QTest::newRow("nothing: the window") << QStringList{} << K::Window << "" << "" << false << "index";
    QTest::newRow("window on a folder") << QStringList{"--site", "D"} << K::Window << "" << "D" << false << "index";
    // The value after "=" is taken whole, space included, so "--site=D E" gives the folder "D E".
    QTest::newRow("--opt=value") << QStringList{"--site=D E"} << K::Window << "" << "D E" << false << "index";
    // A repeated --site is not refused: the later value replaces the earlier one, so "B" wins over
    // "A".
    QTest::newRow("last --site wins") << QStringList{"--site", "A", "--site=B"} << K::Window << "" << "B" << false << "index";
    // A long name after a single dash is taken as the same option as with two dashes.
    QTest::newRow("one dash, long name") << QStringList{"-site", "D"} << K::Window << "" << "D" << false << "index";
    // The kind "advertising" given with "=" sets advertising to true, and the name keeps its
    // non-ASCII text unchanged.
    QTest::newRow("generate, both forms")
        << QStringList{"--generate=advertising", "--name", "мебели", "--site", "D"} << K::Run << "--generate" << "D" << true
        << "мебели";
    QTest::newRow("generate, options before it")
        << QStringList{"--site", "D", "--name=x", "--generate", "catalogue"} << K::Run << "--generate" << "D" << false << "x";
    // Once --name is waiting for its value, the next argument is taken as that value even though
    // it starts with a dash, so "-x" is the name and not an unknown option.
    QTest::newRow("a value that starts with a dash") << QStringList{"--generate", "catalogue", "--name", "-x"} << K::Run
                                                     << "--generate" << "" << false << "-x";
    QTest::newRow("new site") << QStringList{"--new-site", "D"} << K::Run << "--new-site" << "D" << false << "index";
    QTest::newRow("help") << QStringList{"--help"} << K::Help << "" << "" << false << "index";
    QTest::newRow("-h") << QStringList{"-h"} << K::Help << "" << "" << false << "index";
    // --help still gives Help when it follows other options, and the site read before it is kept.
    QTest::newRow("help after other options") << QStringList{"--site", "D", "--help"} << K::Help << "" << "D" << false << "index";
    // --help before --name without --generate gives Help rather than the refusal that --name alone
    // would cause.
    QTest::newRow("help before a wrong combination") << QStringList{"--help", "--name", "x"} << K::Help << "" << "" << false << "index";
    QTest::newRow("version") << QStringList{"--version"} << K::Version << "" << "" << false << "index";
    QTest::newRow("-v") << QStringList{"-v"} << K::Version << "" << "" << false << "index";
}

// The kind is checked first, with the parser's problem as the failure message, so an unexpected
// refusal shows its reason. run must be set exactly when the kind is Run.
void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(Command::Kind, kind);
    const Command c = parseCommandLine(arguments);
    QVERIFY2(c.kind == kind, qPrintable(c.problem));
    QTEST(c.runOption, "runOption");
    QCOMPARE(bool(c.run), kind == Command::Kind::Run);
    QTEST(c.site, "site");
    QTEST(c.advertising, "advertising");
    QTEST(c.name, "name");
}

// Every row must be refused with exactly this message; where a message names an argument, it
// quotes the argument as given.
void TestCommandLine::refuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "Непозната възможност „--frobnicate“.";
    // For "--frob=1" the message names only the option, without its value.
    QTest::newRow("unknown option with a value") << QStringList{"--site", "D", "--frob=1"} << "Непозната възможност „--frob“.";
    QTest::newRow("unknown short option") << QStringList{"-x"} << "Непозната възможност „-x“.";
    QTest::newRow("stray argument") << QStringList{"D"} << "Излишен аргумент „D“.";
    // After "--" every argument counts as a plain argument, so "--help" is reported as stray
    // instead of asking for help.
    QTest::newRow("option after --") << QStringList{"--", "--help"} << "Излишен аргумент „--help“.";
    QTest::newRow("--generate without its kind") << QStringList{"--generate"} << "След --generate посочете catalogue или advertising.";
    // An empty value after "=" is refused in the same way as a missing value.
    QTest::newRow("--generate=") << QStringList{"--generate="} << "След --generate посочете catalogue или advertising.";
    QTest::newRow("unknown site kind") << QStringList{"--generate", "shop"}
                                       << "Непознат вид сайт „shop“: посочете catalogue или advertising.";
    QTest::newRow("--site without a folder") << QStringList{"--generate", "catalogue", "--site"} << "След --site посочете папката на сайта.";
    QTest::newRow("--site=") << QStringList{"--site="} << "След --site посочете папката на сайта.";
    QTest::newRow("--name without a name") << QStringList{"--generate", "catalogue", "--name"} << "След --name посочете името на страницата.";
    QTest::newRow("--new-site without a folder") << QStringList{"--new-site"} << "След --new-site посочете папката на новия сайт.";
    // An empty string as the folder is refused like a missing folder.
    QTest::newRow("--new-site with an empty folder") << QStringList{"--new-site", ""} << "След --new-site посочете папката на новия сайт.";
    QTest::newRow("--name without --generate") << QStringList{"--name", "x"} << "--name се използва само с --generate.";
    QTest::newRow("--name with --new-site") << QStringList{"--new-site", "D", "--name", "x"} << "--name се използва само с --generate.";
    QTest::newRow("two things to do") << QStringList{"--generate", "catalogue", "--new-site", "D"}
                                      << "--generate и --new-site не се използват заедно.";
    QTest::newRow("--generate twice") << QStringList{"--generate", "catalogue", "--generate", "advertising"}
                                      << "--generate се посочва само веднъж.";
    QTest::newRow("a value for a switch") << QStringList{"--help=yes"} << "--help не приема стойност.";
    // With two faults present, the one met first in argument order is reported: the unknown kind
    // "shop" comes before the empty --new-site folder.
    QTest::newRow("the first fault is reported") << QStringList{"--generate", "shop", "--new-site", ""}
                                                 << "Непознат вид сайт „shop“: посочете catalogue или advertising.";
}

// Beyond parsing, runWithoutWindow must return 2 for an invalid command, write nothing to out, and
// start err with the problem, a newline and the usage text. Only the first 20 characters of the
// usage are compared, so the later usage lines can change without touching this test.
void TestCommandLine::refuses()
{
    QFETCH(QStringList, arguments);
    const Command c = parseCommandLine(arguments);
    QVERIFY(c.kind == Command::Kind::Invalid);
    QTEST(c.problem, "problem");

    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(runWithoutWindow(c, o, e), 2);
    QVERIFY(out.isEmpty());
    QVERIFY(err.startsWith(c.problem + "\n" + usageText().left(20)));
}

// Help must return 0, leave err empty and write the usage to out. The opening usage lines are
// compared in full, character for character.
void TestCommandLine::helpKeepsTheUsageLines()
{
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(runWithoutWindow(parseCommandLine({"--help"}), o, e), 0);
    QVERIFY(err.isEmpty());
    QVERIFY2(out.startsWith("Употреба:\n"
                            "  veltor [--site ПАПКА]                 отваря началния прозорец\n"
                            "  veltor --generate catalogue|advertising [--name ИМЕ] [--site ПАПКА]\n"
                            "                                        създава страницата без прозорец (по подразбиране index.html)\n"
                            "  veltor --new-site ПАПКА               създава сайта по подразбиране в ПАПКА\n"),
             qPrintable(out));
    // These option lines may sit anywhere in the help, but each must start right after a newline,
    // so it is checked as a whole line.
    QVERIFY2(out.contains("\n  -h, --help                            показва помощта за командния ред\n"), qPrintable(out));
    QVERIFY2(out.contains("\n  --site ПАПКА                          папката на сайта"), qPrintable(out));
}

// QTEST_GUILESS_MAIN builds main with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"

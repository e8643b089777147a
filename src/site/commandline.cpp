/*
 * Turns command-line arguments into a Command and runs it without a window. commandLineOptions()
 * is one static table. Each entry holds the option's names, value name, help, usage line, an apply
 * function that fills the Command while the arguments are read, and an optional check that runs
 * after all options have been applied. parseCommandLine() registers the table with
 * QCommandLineParser, puts its refusals into the program's own words, applies options in the order
 * typed, then runs the checks. The runs for --check and --publish come from setCheckRun() and
 * setPublishRun(); until then those options report that they are not available. The help text is
 * built from the same table.
 */
#include "site/commandline.h"

#include "site/defaultsite.h"
#include "site/generatesite.h"
#include "site/recovercommand.h"
#include "site/sitefolder.h"
#include "variants/variant.h"
#include "workbook/error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTextStream>

namespace veltor {

namespace {

Command invalid(const QString &problem)
{
    Command c;
    c.kind = Command::Kind::Invalid;
    c.problem = problem;
    return c;
}

// Only one option may say what the program does.
QString chooseRun(Command &c, const QString &option, CommandRun run)
{
    // A second run option fails. The same option twice is reported as repeated. Two different ones
    // are reported as a pair: "--generate x --new-site y" gives "--generate и --new-site не се
    // използват заедно."
    if (c.kind == Command::Kind::Run) {
        if (c.runOption == option)
            return QStringLiteral("%1 се посочва само веднъж.").arg(option);
        return QStringLiteral("%1 и %2 не се използват заедно.").arg(c.runOption, option);
    }
    c.kind = Command::Kind::Run;
    c.runOption = option;
    c.run = std::move(run);
    return {};
}

// A function-local static holds the run given to setCheckRun(); it stays empty, and tests false,
// until that is called.
CommandRun &checkRun()
{
    static CommandRun run;
    return run;
}

// "catalogue" or "advertising" after `option`, which then says what the program does.
QString chooseSiteKind(Command &c, const QString &option, const QString &kind, CommandRun run)
{
    // c.advertising is set before chooseRun(), so it is written even when chooseRun() then refuses
    // a second run option.
    if (kind.isEmpty())
        return QStringLiteral("След %1 посочете catalogue или advertising.").arg(option);
    if (kind == QLatin1String("catalogue"))
        c.advertising = false;
    else if (kind == QLatin1String("advertising"))
        c.advertising = true;
    else
        return QStringLiteral("Непознат вид сайт „%1“: посочете catalogue или advertising.").arg(kind);
    return chooseRun(c, option, std::move(run));
}

// The options that only go with --check.
QString onlyWithCheck(const Command &c, const QString &option)
{
    // runOption is final here only because checks run after every option has been applied.
    if (c.runOption != QLatin1String("--check"))
        return QStringLiteral("%1 се използва само с --check.").arg(option);
    return {};
}

// Exit code 0 with the absolute folder in native separators; 1 with the workbook error's
// description.
int runNewSite(const Command &command, QTextStream &out, QTextStream &err)
{
    try {
        createDefaultSite(command.site);
        out << QStringLiteral("Сайтът по подразбиране е създаден в „%1“.")
                   .arg(QDir::toNativeSeparators(QDir(command.site).absolutePath()))
            << '\n';
        return 0;
    } catch (const WorkbookError &e) {
        err << e.description() << '\n';
        return 1;
    }
}

int runGenerate(const Command &command, QTextStream &out, QTextStream &err)
{
    try {
        const Variant &variant = command.advertising ? Variant::advertising() : Variant::catalogue();
        // The same site folder as the window would use, but never made here: generating
        // the sample site nobody has seen yet would only hide a wrong folder.
        const QString site =
            chooseSiteFolder(command.site, QCoreApplication::applicationDirPath(), documentsSiteFolder()).folder;
        QString message = generateSite(site, variant, command.name);
        // Line breaks in the message are reduced to '\n' so the stream writes them the same way as
        // the other output.
        message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        out << message << '\n';
        return 0;
    } catch (const WorkbookError &e) {
        err << e.description() << '\n';
        return 1;
    }
}

// Holds the run given to setPublishRun(); while it is empty, --publish is refused.
CommandRun &publishRun()
{
    static CommandRun run;
    return run;
}

// An option that only --publish reads.
QString publishOnly(const Command &c, const QString &option)
{
    if (c.runOption != QLatin1String("--publish"))
        return QStringLiteral("%1 се използва само с --publish.").arg(option);
    return {};
}

// "-h, --help" or "--site ПАПКА", as --help and the manual page show an option.
QString signature(const CommandLineOption &option)
{
    // For example {"help", "h"} gives "-h, --help", and site with value name ПАПКА gives "--site
    // ПАПКА".
    QString s = typedNames(option).join(QStringLiteral(", "));
    if (!option.valueName.isEmpty())
        s += u' ' + option.valueName;
    return s;
}

// The option an argument names ("--site=x" and "-site" name "site"); empty for a value or "-".
QString optionName(const QString &argument)
{
    // "--site=x" and "-site" give "site"; "-" and "x" give empty. "--" passes this test, but
    // mid(2) leaves an empty name.
    if (!argument.startsWith(u'-') || argument.size() < 2)
        return {};
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1).section(u'=', 0, 0);
}

const CommandLineOption *findOption(const QString &name)
{
    // The pointer points into the static table, which lasts for the whole program.
    for (const CommandLineOption &o : commandLineOptions())
        if (o.names.contains(name))
            return &o;
    return nullptr;
}

// Why QCommandLineParser refused the arguments, in our own words.
QString parseProblem(const QCommandLineParser &parser, const QStringList &arguments)
{
    // Everything after "--" is a plain argument.
    const QStringList options = arguments.mid(0, arguments.indexOf(QLatin1String("--")));
    // The unknown option is reported as typed, such as "-foo" for "-foo=1", found among the
    // arguments; the parser's bare name is the fallback.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        for (const QString &a : options)
            if (optionName(a) == unknown.first())
                return QStringLiteral("Непозната възможност „%1“.").arg(a.section(u'=', 0, 0));
        return QStringLiteral("Непозната възможност „%1“.").arg(unknown.first());
    }
    // A value missing after the last argument: the option says what it wanted.
    if (!options.isEmpty() && !options.last().contains(u'=')) {
        // Applying the option to a scratch Command with a null value gives its own "give a value"
        // message. For --check, the message may say that the check is unavailable.
        const CommandLineOption *o = findOption(optionName(options.last()));
        if (o && !o->valueName.isEmpty()) {
            Command scratch;
            const QString problem = o->apply(scratch, QString());
            if (!problem.isEmpty())
                return problem;
        }
    }
    // A value given with '=' to an option that takes none: "--fix=1" gives "--fix не приема
    // стойност."
    for (const QString &a : options) {
        const CommandLineOption *o = a.contains(u'=') ? findOption(optionName(a)) : nullptr;
        if (o && o->valueName.isEmpty())
            return QStringLiteral("%1 не приема стойност.").arg(a.section(u'=', 0, 0));
    }
    // For any other refusal, the parser's own text is returned.
    return parser.errorText();
}

} // namespace

// One-letter names become "-x" and longer ones "--name", short ones first, whatever order the
// table lists them in.
QStringList typedNames(const CommandLineOption &option)
{
    QStringList shortNames, longNames;
    for (const QString &name : option.names) {
        if (name.size() == 1)
            shortNames << QStringLiteral("-") + name;
        else
            longNames << QStringLiteral("--") + name;
    }
    return shortNames + longNames;
}

void setPublishRun(CommandRun run)
{
    publishRun() = std::move(run);
}

const QList<CommandLineOption> &commandLineOptions()
{
    // Entries with a usage line start a command; those without modify one and appear only in the
    // option list. The check of an entry runs only when that option was given.
    static const QList<CommandLineOption> options{
        {{QStringLiteral("generate")},
         QStringLiteral("ВИД"),
         QStringLiteral("създава страницата без прозорец (по подразбиране index.html)"),
         QStringLiteral("--generate catalogue|advertising [--name ИМЕ] [--site ПАПКА]"),
         [](Command &c, const QString &kind) -> QString {
             return chooseSiteKind(c, QStringLiteral("--generate"), kind, runGenerate);
         },
         {}},
        {{QStringLiteral("name")},
         QStringLiteral("ИМЕ"),
         QStringLiteral("името на страницата без .html, с --generate (по подразбиране index)"),
         {},
         [](Command &c, const QString &name) -> QString {
             // Only a null value, which parseProblem() passes for a missing value, is refused
             // here. The other options with values refuse any empty value.
             if (name.isNull())
                 return QStringLiteral("След --name посочете името на страницата.");
             c.name = name;
             return {};
         },
         [](const Command &c) -> QString {
             // The check runs after every option is applied, so "--name x --generate catalogue" is
             // accepted as well.
             if (c.runOption != QLatin1String("--generate"))
                 return QStringLiteral("--name се използва само с --generate.");
             return {};
         }},
        {{QStringLiteral("new-site")},
         QStringLiteral("ПАПКА"),
         QStringLiteral("създава сайта по подразбиране в ПАПКА"),
         QStringLiteral("--new-site ПАПКА"),
         [](Command &c, const QString &folder) -> QString {
             if (folder.isEmpty())
                 return QStringLiteral("След --new-site посочете папката на новия сайт.");
             // The folder is set before chooseRun(), so it is written even when the run is
             // refused.
             c.site = folder;
             return chooseRun(c, QStringLiteral("--new-site"), runNewSite);
         },
         {}},
        {{QStringLiteral("check")},
         QStringLiteral("ВИД"),
         QStringLiteral("проверява сайта: изход 0 няма какво да се поправя, 1 има, 2 сайтът не може да бъде проверен"),
         QStringLiteral("--check catalogue|advertising [--fix [--move-orphans]] [--undo-fix] [--site ПАПКА]"),
         [](Command &c, const QString &kind) -> QString {
             if (!checkRun())
                 return QStringLiteral("Проверката на сайта не е налична в тази програма.");
             return chooseSiteKind(c, QStringLiteral("--check"), kind, checkRun());
         },
         {}},
        {{QStringLiteral("fix")},
         {},
         QStringLiteral("с --check: прави снимките годни за уеб; оригиналите остават в .veltor-originals на сайта"),
         {},
         [](Command &c, const QString &) -> QString {
             c.fix = true;
             return {};
         },
         [](const Command &c) { return onlyWithCheck(c, QStringLiteral("--fix")); }},
        {{QStringLiteral("move-orphans")},
         {},
         QStringLiteral("с --check --fix: мести и снимките, които нищо не използва, в .veltor-originals"),
         {},
         [](Command &c, const QString &) -> QString {
             c.moveOrphans = true;
             return {};
         },
         [](const Command &c) -> QString {
             if (!c.fix)
                 return QStringLiteral("--move-orphans се използва само заедно с --check и --fix.");
             return onlyWithCheck(c, QStringLiteral("--move-orphans"));
         }},
        {{QStringLiteral("undo-fix")},
         {},
         QStringLiteral("с --check: връща оригиналите на поправените снимки и преместените файлове"),
         {},
         [](Command &c, const QString &) -> QString {
             c.undoFix = true;
             return {};
         },
         [](const Command &c) { return onlyWithCheck(c, QStringLiteral("--undo-fix")); }},
        {{QStringLiteral("publish")},
         QStringLiteral("ВИД"),
         QStringLiteral("качва на сървъра само промененото (ftp://, ftps://, sftp://потребител@сървър:порт/папка); "
                        "паролата е в VELTOR_PASSWORD или в ключодържателя"),
         QStringLiteral("--publish catalogue|advertising --to АДРЕС [--site ПАПКА] [--dry-run] [--key ФАЙЛ] "
                        "[--accept-new-key]"),
         [](Command &c, const QString &kind) -> QString {
             // The kind is tested before availability, so a wrong kind is reported even in a
             // program that cannot publish.
             if (kind != QLatin1String("catalogue") && kind != QLatin1String("advertising"))
                 return QStringLiteral("След --publish посочете catalogue или advertising.");
             if (!publishRun())
                 return QStringLiteral("Тази програма не може да публикува.");
             c.advertising = kind == QLatin1String("advertising");
             return chooseRun(c, QStringLiteral("--publish"), publishRun());
         },
         [](const Command &c) -> QString {
             // Runs only when --publish was given, so a missing --to is found whatever the order
             // of the options.
             if (c.publishTo.isEmpty())
                 return QStringLiteral("Посочете сървъра с --to, например --to ftp://потребител@сървър/папка.");
             return {};
         }},
        {{QStringLiteral("to")},
         QStringLiteral("АДРЕС"),
         QStringLiteral("сървърът и папката на сайта там, с --publish"),
         {},
         [](Command &c, const QString &url) -> QString {
             if (url.isEmpty())
                 return QStringLiteral("След --to посочете адреса на сървъра.");
             c.publishTo = url;
             return {};
         },
         [](const Command &c) { return publishOnly(c, QStringLiteral("--to")); }},
        {{QStringLiteral("key")},
         QStringLiteral("ФАЙЛ"),
         QStringLiteral("личен SSH ключ вместо парола, с --publish към sftp://"),
         {},
         [](Command &c, const QString &file) -> QString {
             if (file.isEmpty())
                 return QStringLiteral("След --key посочете файла с ключа.");
             c.keyFile = file;
             return {};
         },
         [](const Command &c) { return publishOnly(c, QStringLiteral("--key")); }},
        {{QStringLiteral("dry-run")},
         {},
         QStringLiteral("с --publish само показва какво би качило (+) и изтрило (-)"),
         {},
         [](Command &c, const QString &) -> QString {
             c.dryRun = true;
             return {};
         },
         [](const Command &c) { return publishOnly(c, QStringLiteral("--dry-run")); }},
        {{QStringLiteral("accept-new-key")},
         {},
         QStringLiteral("с --publish приема ключа на сървър, видян за първи път (променен ключ винаги спира)"),
         {},
         [](Command &c, const QString &) -> QString {
             c.acceptNewKey = true;
             return {};
         },
         [](const Command &c) { return publishOnly(c, QStringLiteral("--accept-new-key")); }},
        {{QStringLiteral("recover")},
         {},
         QStringLiteral("възстановява незаписаните промени, оставени от срив, и записва работната книга"),
         QStringLiteral("--recover [--site ПАПКА]"),
         [](Command &c, const QString &) -> QString {
             // The site folder is chosen when the run starts, by the same rule that --generate
             // uses.
             return chooseRun(c, QStringLiteral("--recover"), [](const Command &command, QTextStream &out, QTextStream &err) {
                 return recoverSite(
                     chooseSiteFolder(command.site, QCoreApplication::applicationDirPath(), documentsSiteFolder()).folder,
                     out, err);
             });
         },
         {}},
        {{QStringLiteral("site")},
         QStringLiteral("ПАПКА"),
         QStringLiteral("папката на сайта; без нея папката на програмата, когато съдържа Baza.xls, иначе Documents/Veltor"),
         {},
         [](Command &c, const QString &folder) -> QString {
             if (folder.isEmpty())
                 return QStringLiteral("След --site посочете папката на сайта.");
             c.site = folder;
             return {};
         },
         {}},
        {{QStringLiteral("help"), QStringLiteral("h")},
         {},
         QStringLiteral("показва помощта за командния ред"),
         {},
         [](Command &c, const QString &) -> QString {
             // parseCommandLine() returns as soon as help or version is set, so options after it
             // are not applied and no checks run: "--help --fix" shows the help.
             c.kind = Command::Kind::Help;
             return {};
         },
         {}},
        {{QStringLiteral("version"), QStringLiteral("v")},
         {},
         QStringLiteral("показва версията на програмата"),
         {},
         [](Command &c, const QString &) -> QString {
             c.kind = Command::Kind::Version;
             return {};
         },
         {}},
    };
    return options;
}

QList<UsageLine> usageLines()
{
    // The first line is the plain window form; options without a usage line are left out.
    QList<UsageLine> lines{{QStringLiteral("[--site ПАПКА]"), QStringLiteral("отваря началния прозорец")}};
    for (const CommandLineOption &o : commandLineOptions())
        if (!o.usage.isEmpty())
            lines.append({o.usage, o.help});
    return lines;
}

QList<UsageLine> optionLines()
{
    QList<UsageLine> lines;
    for (const CommandLineOption &o : commandLineOptions())
        lines.append({signature(o), o.help});
    return lines;
}

QString usageText()
{
    // Two columns as a terminal shows them: a long left side puts its help on the next line.
    constexpr int column = 40;
    auto table = [](const QString &prefix, const QList<UsageLine> &lines) {
        QString text;
        for (const UsageLine &l : lines) {
            const QString left = QStringLiteral("  ") + prefix + l.arguments;
            // A left side of up to 38 characters is padded to 40, and the help follows on the same
            // line. For example "  veltor --new-site ПАПКА" has 25 characters. A longer left side
            // ends its line, and the help starts under column 40.
            text += left.size() < column - 1 ? left.leftJustified(column) : left + u'\n' + QString(column, u' ');
            text += l.help + u'\n';
        }
        return text;
    };
    return QStringLiteral("Употреба:\n") + table(QStringLiteral("veltor "), usageLines()) +
           QStringLiteral("\nВъзможности:\n") + table({}, optionLines());
}

void setCheckRun(CommandRun run)
{
    checkRun() = std::move(run);
}

QString versionText()
{
    // VELTOR_VERSION must expand to a string literal for this concatenation to compile.
    return QStringLiteral("veltor " VELTOR_VERSION);
}

Command parseCommandLine(const QStringList &arguments)
{
    const QList<CommandLineOption> &options = commandLineOptions();
    QCommandLineParser parser;
    // "-site" reads as "--site", not as "-s -i -t -e".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Every name, short and long, maps to its table index, so "h" and "help" find the same entry.
    QHash<QString, qsizetype> byName;
    for (qsizetype i = 0; i < options.size(); ++i) {
        QCommandLineOption o(options[i].names);
        o.setValueName(options[i].valueName);
        parser.addOption(o);
        for (const QString &name : options[i].names)
            byName.insert(name, i);
    }
    // The parser takes the first element as the program name, so one is put in front.
    if (!parser.parse(QStringList{QStringLiteral("veltor")} + arguments))
        return invalid(parseProblem(parser, arguments));
    // Any plain argument, including one after "--", makes the command invalid.
    if (!parser.positionalArguments().isEmpty())
        return invalid(QStringLiteral("Излишен аргумент „%1“.").arg(parser.positionalArguments().first()));

    // In the order typed, so that the first wrong option is the one reported.
    Command c;
    // optionNames() lists an option once for each time it was found, so the nth occurrence reads
    // the nth value. "--site a --site b" leaves the site at b, while a repeated run option fails
    // in chooseRun().
    QList<qsizetype> valuesRead(options.size(), 0);
    QList<bool> given(options.size(), false);
    for (const QString &name : parser.optionNames()) {
        const qsizetype i = byName.value(name);
        const CommandLineOption &o = options[i];
        given[i] = true;
        const QString value = o.valueName.isEmpty() ? QString() : parser.values(name).value(valuesRead[i]++);
        const QString problem = o.apply(c, value);
        if (!problem.isEmpty())
            return invalid(problem);
        if (c.kind == Command::Kind::Help || c.kind == Command::Kind::Version)
            return c;
    }
    // Checks run in table order, and only for the options that were given.
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (given[i] && options[i].check) {
            const QString problem = options[i].check(c);
            if (!problem.isEmpty())
                return invalid(problem);
        }
    }
    return c;
}

// Help and version exit with 0. An invalid command prints its problem and the usage to err and
// exits with 2. A Run command returns its own code. Window has no meaning here and gives 2.
int runWithoutWindow(const Command &command, QTextStream &out, QTextStream &err)
{
    switch (command.kind) {
    case Command::Kind::Help:
        out << usageText();
        return 0;
    case Command::Kind::Version:
        out << versionText() << '\n';
        return 0;
    case Command::Kind::Invalid:
        err << command.problem << '\n' << usageText();
        return 2;
    case Command::Kind::Run:
        return command.run(command, out, err);
    case Command::Kind::Window:
        return 2;
    }
    // Reached only for a kind value outside the enumeration.
    return 2;
}

} // namespace veltor

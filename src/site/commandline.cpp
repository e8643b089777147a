#include "site/commandline.h"

#include "site/defaultsite.h"
#include "site/generatesite.h"
#include "site/sitefolder.h"
#include "variants/variant.h"
#include "workbook/error.h"

#include <QCoreApplication>
#include <QDir>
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

} // namespace

QString usageText()
{
    return QStringLiteral(
        "Употреба:\n"
        "  veltor [--site ПАПКА]                 отваря началния прозорец\n"
        "  veltor --generate catalogue|advertising [--name ИМЕ] [--site ПАПКА]\n"
        "                                        създава страницата без прозорец (по подразбиране index.html)\n"
        "  veltor --new-site ПАПКА               създава сайта по подразбиране в ПАПКА\n");
}

Command parseCommandLine(const QStringList &arguments)
{
    Command c;
    bool nameGiven = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        auto value = [&](QString &into) {
            if (i + 1 >= arguments.size())
                return false;
            into = arguments[++i];
            return true;
        };
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            c.kind = Command::Kind::Help;
            return c;
        } else if (arg == QLatin1String("--generate")) {
            QString kind;
            if (c.kind != Command::Kind::Window || !value(kind))
                return invalid(QStringLiteral("След --generate посочете catalogue или advertising."));
            if (kind == QLatin1String("catalogue"))
                c.advertising = false;
            else if (kind == QLatin1String("advertising"))
                c.advertising = true;
            else
                return invalid(QStringLiteral("Непознат вид сайт „%1“: посочете catalogue или advertising.").arg(kind));
            c.kind = Command::Kind::Generate;
        } else if (arg == QLatin1String("--new-site")) {
            if (c.kind != Command::Kind::Window || !value(c.site) || c.site.isEmpty())
                return invalid(QStringLiteral("След --new-site посочете папката на новия сайт."));
            c.kind = Command::Kind::NewSite;
        } else if (arg == QLatin1String("--site")) {
            QString site;
            if (!value(site) || site.isEmpty())
                return invalid(QStringLiteral("След --site посочете папката на сайта."));
            c.site = site;
        } else if (arg == QLatin1String("--name")) {
            if (!value(c.name))
                return invalid(QStringLiteral("След --name посочете името на страницата."));
            nameGiven = true;
        } else {
            return invalid(QStringLiteral("Непозната възможност „%1“.").arg(arg));
        }
    }
    if (nameGiven && c.kind != Command::Kind::Generate)
        return invalid(QStringLiteral("--name се използва само с --generate."));
    return c;
}

int runWithoutWindow(const Command &command, QTextStream &out, QTextStream &err)
{
    switch (command.kind) {
    case Command::Kind::Help:
        out << usageText();
        return 0;
    case Command::Kind::Invalid:
        err << command.problem << '\n' << usageText();
        return 2;
    case Command::Kind::Window:
        return 2;
    case Command::Kind::NewSite:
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
    case Command::Kind::Generate:
        try {
            const Variant &variant = command.advertising ? Variant::advertising() : Variant::catalogue();
            // The same site folder as the window would use, but never made here: generating
            // the sample site nobody has seen yet would only hide a wrong folder.
            const QString site =
                chooseSiteFolder(command.site, QCoreApplication::applicationDirPath(), documentsSiteFolder()).folder;
            QString message = generateSite(site, variant, command.name);
            message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            out << message << '\n';
            return 0;
        } catch (const WorkbookError &e) {
            err << e.description() << '\n';
            return 1;
        }
    }
    return 2;
}

} // namespace veltor

/*
 * Assembles the roff source of the manual page from the command line's own tables. The synopsis
 * and description lists come from usageLines, and the options section comes from
 * commandLineOptions through optionHeading; the remaining sections are literal text. Each piece of
 * text taken from those tables, and the version, passes through roff so that it prints as written.
 */
#include "site/manpage.h"

#include "site/commandline.h"

#include <QStringList>

namespace veltor {

namespace {

// Text as roff prints it: backslashes and dashes literal, no line read as a request.
QString roff(const QString &text)
{
    QString s = text;
    // Backslashes are escaped before dashes; the other order would turn the "\-" inserted for a
    // dash into "\e-". Example: "--site" becomes "\-\-site".
    s.replace(u'\\', QLatin1String("\\e"));
    s.replace(u'-', QLatin1String("\\-"));
    QStringList lines = s.split(u'\n');
    for (QString &line : lines)
        if (line.startsWith(u'.') || line.startsWith(u'\''))
            line.prepend(QLatin1String("\\&"));
    return lines.join(u'\n');
}

// Example: the names "-h" and "--help" give "\fB\-h\fR, \fB\-\-help\fR", and a value name follows
// in italics after a space.
QString optionHeading(const CommandLineOption &option)
{
    QStringList names;
    for (const QString &name : typedNames(option))
        names << QStringLiteral("\\fB") + roff(name) + QStringLiteral("\\fR");
    QString heading = names.join(QStringLiteral(", "));
    if (!option.valueName.isEmpty())
        heading += QStringLiteral(" \\fI") + roff(option.valueName) + QStringLiteral("\\fR");
    return heading;
}

} // namespace

QString manPage()
{
    // The version fills the fourth field of the .TH header, and the date field is left empty.
    QString page = QStringLiteral(".\\\" -*- coding: UTF-8 -*-\n"
                                  ".TH VELTOR 1 \"\" \"%1\" \"Велтор\"\n"
                                  ".SH ИМЕ\n"
                                  "veltor \\- сайт от каталога в работната книга Baza.xls\n"
                                  ".SH ОБЗОР\n")
                       .arg(roff(versionText()));
    // Each usage line appears twice: here after ".B veltor" with a ".br" break for the synopsis,
    // and again below as a ".TP" item with its help.
    for (const UsageLine &line : usageLines())
        page += QStringLiteral(".B veltor\n") + roff(line.arguments) + QStringLiteral("\n.br\n");
    page += QStringLiteral(
        ".SH ОПИСАНИЕ\n"
        "Велтор пази каталога на продавача в работната книга Baza.xls, редактира го в прозорец на български "
        "и създава от него една статична HTML страница в Windows\\-1251 с папката със снимките до нея, "
        "готови за качване на сървъра.\n"
        ".PP\n");
    for (const UsageLine &line : usageLines())
        page += QStringLiteral(".TP\n.B veltor ") + roff(line.arguments) + u'\n' + roff(line.help) + u'\n';
    page += QStringLiteral(".SH ВЪЗМОЖНОСТИ\n");
    for (const CommandLineOption &option : commandLineOptions())
        page += QStringLiteral(".TP\n") + optionHeading(option) + u'\n' + roff(option.help) + u'\n';
    page += QStringLiteral(
        ".SH ПАПКА НА САЙТА\n"
        "Baza.xls, папките със снимки Kartini и KartiniReklama и създадената страница са в папката на сайта: "
        "папката от \\fB\\-\\-site\\fR; без нея папката на програмата, когато съдържа Baza.xls; иначе "
        "\\fIDocuments/Veltor\\fR в папката с документи на потребителя, където първото отваряне на прозореца "
        "създава сайта по подразбиране.\n"
        ".SH ИЗХОДЕН КОД\n"
        ".TP\n.B 0\nготово\n"
        ".TP\n.B 1\nнеуспех; съобщението е на стандартната грешка\n"
        ".TP\n.B 2\nгрешен команден ред\n"
        ".SH ФАЙЛОВЕ\n"
        ".TP\n.I Baza.xls\nработната книга с двата каталога и настройките на страниците\n"
        ".TP\n.IR Kartini \", \" KartiniReklama\nснимките на каталожния и на рекламния сайт\n");
    return page;
}

} // namespace veltor

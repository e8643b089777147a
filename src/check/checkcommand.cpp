/*
 * Checks a catalogue or advertising site from the command line. It first finds the site folder and
 * its workbook, and optionally restores the fixed pictures' originals. It then checks the site
 * against the web settings' limits and prints the findings. With fix, it repairs what it can and
 * prints a second check, which decides the exit code. Any WorkbookError along the way becomes exit
 * code 2 with a message on err.
 */
#include "check/checkcommand.h"

#include "check/sitecheck.h"
#include "check/sitefix.h"
#include "site/commandline.h"
#include "site/sitefolder.h"
#include "site/websettings.h"
#include "variants/variant.h"
#include "workbook/error.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace veltor {

namespace {

// Information, and any value outside the three cases, prints as СВЕДЕНИЕ.
QString severityWord(Finding::Severity s)
{
    switch (s) {
    case Finding::Severity::Error:
        return QStringLiteral("ГРЕШКА");
    case Finding::Severity::Warning:
        return QStringLiteral("ВНИМАНИЕ");
    case Finding::Severity::Information:
        break;
    }
    return QStringLiteral("СВЕДЕНИЕ");
}

void print(const CheckReport &report, QTextStream &out)
{
    // Counts are indexed by the severity's integer value and printed in the order errors,
    // warnings, information.
    int counts[3] = {};
    for (const Finding &f : report.findings) {
        ++counts[int(f.severity)];
        out << '[' << severityWord(f.severity) << "] " << f.subject() << ": " << f.what << ' ' << f.todo << '\n';
    }
    if (!report.needsFixing())
        out << QStringLiteral("Няма какво да се поправя.") << '\n';
    else
        out << QStringLiteral("Намерени: грешки %1, предупреждения %2, сведения %3.")
                   .arg(counts[0]).arg(counts[1]).arg(counts[2])
            << '\n';
}

} // namespace

int runCheckCommand(const CheckOptions &options, QTextStream &out, QTextStream &err)
{
    try {
        const Variant &variant = options.advertising ? Variant::advertising() : Variant::catalogue();
        // The folder is chosen from --site, the program's folder and the documents site folder;
        // only the chosen folder is kept.
        const QString site =
            chooseSiteFolder(options.site, QCoreApplication::applicationDirPath(), documentsSiteFolder()).folder;
        const QString workbookPath = findWorkbookFile(site);
        if (workbookPath.isEmpty())
            throw WorkbookError(QStringLiteral("В папката „%1“ няма работна книга Baza.xls. Посочете папката на сайта с --site.")
                                    .arg(QDir::toNativeSeparators(QDir(site).absolutePath())));
        const WebSettings web = WebSettings::load(site);
        // Restoring runs before the check, so the report describes the restored pictures.
        if (options.undoFix) {
            const RestoreResult restored = restoreOriginals(variant, site);
            out << QStringLiteral("Върнати оригинали: %1.").arg(restored.restored) << '\n';
            for (const QString &s : restored.skipped)
                out << s << '\n';
        }
        const auto workbook = Workbook::open(workbookPath, Workbook::OpenMode::ReadOnly);
        CheckReport report = checkSite(*workbook, variant, site, web.limits);
        print(report, out);
        if (options.fix) {
            // The fix works from the first report. The same open workbook is then checked again,
            // and that second report sets the exit code.
            const FixResult fixed = fixSite(report, variant, site, web.limits, options.moveOrphans);
            out << fixed.summary() << '\n';
            report = checkSite(*workbook, variant, site, web.limits);
            out << QStringLiteral("След поправката:") << '\n';
            print(report, out);
        }
        return report.needsFixing() ? 1 : 0;
    } catch (const WorkbookError &e) {
        err << QStringLiteral("Сайтът не може да бъде проверен: ") << e.description() << '\n';
        return 2;
    }
}

int runCheck(const Command &command, QTextStream &out, QTextStream &err)
{
    // The braces fill CheckOptions in its field order: advertising, site, fix, moveOrphans,
    // undoFix.
    return runCheckCommand({command.advertising, command.site, command.fix, command.moveOrphans, command.undoFix}, out, err);
}

} // namespace veltor

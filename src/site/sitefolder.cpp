/*
 * Works out which folder a run uses and, on a first start in the documents folder, fills that
 * folder with the default site. chooseSiteFolder decides from its three arguments alone, using
 * findWorkbookFile to test each candidate for a workbook. prepareSiteFolder supplies the program's
 * own folder and documentsSiteFolder, then acts on the makeDefaultSite flag.
 */
#include "site/sitefolder.h"

#include "site/defaultsite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veltor {

QString findWorkbookFile(const QString &folder)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(WorkbookFileName);
    // The exact spelling is tried first, so the usual case needs no directory listing.
    if (QFileInfo(exact).isFile())
        return exact;
    // A workbook copied from Windows may be spelled "baza.xls" or "BAZA.XLS".
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    // When several spellings exist side by side, the first one in the listing's order wins.
    for (const QString &name : names)
        if (name.compare(WorkbookFileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return QString();
}

SiteFolderChoice chooseSiteFolder(const QString &siteOption, const QString &programFolder,
                                  const QString &documentsFolder)
{
    // The option wins even when that folder holds no workbook, and makeDefaultSite stays false for
    // it; StartWindow::start offers to make the site there instead.
    if (!siteOption.isEmpty())
        return {QDir(siteOption).absolutePath(), false};
    if (!programFolder.isEmpty() && !findWorkbookFile(programFolder).isEmpty())
        return {QDir(programFolder).absolutePath(), false};
    const QString documents = QDir(documentsFolder).absolutePath();
    // The default site is requested only when the documents folder still has no workbook in any
    // letter case, as on a first start.
    return {documents, findWorkbookFile(documents).isEmpty()};
}

QString documentsSiteFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A platform without a documents location falls back to the home folder, giving ~/Veltor.
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/Veltor");
}

QString prepareSiteFolder(const QString &siteOption)
{
    const SiteFolderChoice choice =
        chooseSiteFolder(siteOption, QCoreApplication::applicationDirPath(), documentsSiteFolder());
    if (choice.makeDefaultSite)
        createDefaultSite(choice.folder);
    return choice.folder;
}

} // namespace veltor

#pragma once

#include <QLatin1String>
#include <QString>

namespace veltor {

// The site folder: where Baza.xls, the picture folders and the generated page live (the
// "program's folder" of the original desktop program).

inline constexpr QLatin1String WorkbookFileName("Baza.xls");

// The path of the folder's workbook, found in any letter case; empty when there is none.
QString findWorkbookFile(const QString &folder);

struct SiteFolderChoice {
    QString folder;
    bool makeDefaultSite = false; // the folder has no workbook yet and gets the default site
};

// Which folder a run works on: `--site DIR` when given; else the program's own folder when
// it holds Baza.xls (a portable install); else `documentsFolder`, made from the default
// site on first start.
SiteFolderChoice chooseSiteFolder(const QString &siteOption, const QString &programFolder,
                                  const QString &documentsFolder);

// The folder in the user's documents: Documents/Veltor.
QString documentsSiteFolder();

// chooseSiteFolder for this program, with the default site made when the choice asks for
// it. Throws WorkbookError when the default site cannot be made.
QString prepareSiteFolder(const QString &siteOption);

} // namespace veltor

#include "site/generatesite.h"

#include "generator/finalmessage.h"
#include "generator/page.h"
#include "generator/pagewriter.h"
#include "generator/refresh.h"
#include "site/sitefolder.h"
#include "variants/variant.h"
#include "workbook/error.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QDir>

namespace veltor {

QString generateSite(const QString &siteFolder, const Variant &variant, const QString &name)
{
    pagePath(siteFolder, name); // a refused name fails before anything is read
    const QString workbookPath = findWorkbookFile(siteFolder);
    if (workbookPath.isEmpty())
        throw WorkbookError(QStringLiteral("В папката „%1“ няма работна книга Baza.xls. Посочете папката на сайта "
                                           "с --site или създайте нов сайт с --new-site.")
                                .arg(QDir::toNativeSeparators(QDir(siteFolder).absolutePath())));

    const auto workbook = Workbook::open(workbookPath);
    generatePage(*workbook, siteFolder, variant, name);
    workbook->save();
    return finalMessageText(variant, name);
}

QString generatePage(Workbook &workbook, const QString &siteFolder, const Variant &variant, const QString &name)
{
    pagePath(siteFolder, name);
    Sheet &catalogue = workbook.sheet(variant.catalogueSheet);
    Sheet &settings = workbook.sheet(variant.settingsSheet);
    PictureFolder pictures(QDir(siteFolder).filePath(variant.pictureFolder));
    refreshMarkup(catalogue, variant, pictures, true);
    clearWorkCells(settings);
    const QString page = ZAPIHI_INDEX(workbook, variant, layoutCheckFromSettings(settings));
    return writePage(siteFolder, name, page);
}

} // namespace veltor

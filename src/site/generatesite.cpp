#include "site/generatesite.h"

#include "generator/finalmessage.h"
#include "generator/generate.h"
#include "generator/page.h"
#include "generator/pagewriter.h"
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
    PictureFolder pictures(QDir(siteFolder).filePath(variant.pictureFolder));
    bool cellsChanged = false;
    const QByteArray page = composeSite(*workbook, variant, pictures, siteFolder, name,
                                        layoutCheckFromSettings(workbook->sheet(variant.settingsSheet)), {},
                                        &cellsChanged);
    // The workbook first: a crash before the page is written leaves the old page beside a
    // workbook from which the next run makes the new one. A run that found every cell as
    // it would write it leaves the file as it is.
    if (workbook->isModified())
        workbook->save();
    GenerationOutcome outcome;
    outcome.cellsChanged = cellsChanged;
    writePageBytes(siteFolder, name, page, &outcome.pageSame);
    return finalMessageText(variant, name, outcome);
}

QString generatePage(Workbook &workbook, const QString &siteFolder, const Variant &variant, const QString &name)
{
    pagePath(siteFolder, name);
    PictureFolder pictures(QDir(siteFolder).filePath(variant.pictureFolder));
    return generateSite(workbook, variant, pictures, siteFolder, name,
                        layoutCheckFromSettings(workbook.sheet(variant.settingsSheet)));
}

} // namespace veltor

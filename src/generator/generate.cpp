#include "generator/generate.h"

#include "generator/page.h"
#include "generator/pagewriter.h"
#include "generator/refresh.h"
#include "variants/variant.h"
#include "workbook/workbook.h"

namespace veltor {

QString generateSite(Workbook &workbook, const Variant &variant, PictureFolder &pictures,
                     const QString &siteFolder, const QString &name, bool layoutChecked,
                     const std::function<void()> &eachObject)
{
    pagePath(siteFolder, name); // refuses a bad name while nothing has changed yet
    refreshMarkup(workbook.sheet(variant.catalogueSheet), variant, pictures, true, eachObject);
    clearWorkCells(workbook.sheet(variant.settingsSheet));
    const QString page = ZAPIHI_INDEX(workbook, variant, layoutChecked);
    return writePage(siteFolder, name, page);
}

} // namespace veltor

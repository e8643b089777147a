#include "generator/generate.h"

#include "generator/page.h"
#include "generator/pagewriter.h"
#include "generator/refresh.h"
#include "variants/variant.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

namespace veltor {

QString composeSite(Workbook &workbook, const Variant &variant, PictureFolder &pictures,
                    const QString &siteFolder, const QString &name, bool layoutChecked,
                    const std::function<void()> &eachObject)
{
    pagePath(siteFolder, name); // refuses a bad name while nothing has changed yet
    pictures.checkListable();
    refreshMarkup(workbook.sheet(variant.catalogueSheet), variant, pictures, true, eachObject);
    clearWorkCells(workbook.sheet(variant.settingsSheet));
    return ZAPIHI_INDEX(workbook, variant, layoutChecked);
}

QString generateSite(Workbook &workbook, const Variant &variant, PictureFolder &pictures,
                     const QString &siteFolder, const QString &name, bool layoutChecked,
                     const std::function<void()> &eachObject)
{
    return writePage(siteFolder, name, composeSite(workbook, variant, pictures, siteFolder, name, layoutChecked, eachObject));
}

} // namespace veltor

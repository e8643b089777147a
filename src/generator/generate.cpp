/*
 * Runs one generation. composeSite checks the page name, refreshes the catalogue's markup cells,
 * clears the work cells and composes the encoded page, and reports whether any cell changed.
 * generateSite then writes those bytes and fills the outcome from both flags. The name check comes
 * first, so a refused name throws before the workbook is touched.
 */
#include "generator/generate.h"

#include "generator/page.h"
#include "generator/pagewriter.h"
#include "generator/refresh.h"
#include "variants/variant.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QFileInfo>
#include <algorithm>

namespace veltor {

QByteArray composeSite(Workbook &workbook, const Variant &variant, PictureFolder &pictures,
                       const QString &siteFolder, const QString &name, bool layoutChecked,
                       const std::function<void()> &eachObject, bool *cellsChanged)
{
    const QString path = pagePath(siteFolder, name); // refuses a bad name while nothing has changed yet
    pictures.checkListable();
    bool changed = refreshMarkup(workbook.sheet(variant.catalogueSheet), variant, pictures, true, eachObject) > 0;
    // The clear is the left operand, so a true result from the refresh can never short-circuit it
    // away.
    changed = clearWorkCells(workbook.sheet(variant.settingsSheet)) || changed;
    bool workCellsChanged = false;
    // The previous page's size is a good guess of the new one's; some other large file of
    // that name is not worth its room.
    const qsizetype expected = qsizetype(std::min<qint64>(QFileInfo(path).size(), qint64(256) << 20));
    QByteArray page = composePage(workbook, variant, layoutChecked, expected, &workCellsChanged, eachObject);
    if (cellsChanged)
        *cellsChanged = changed || workCellsChanged;
    return page;
}

QString generateSite(Workbook &workbook, const Variant &variant, PictureFolder &pictures,
                     const QString &siteFolder, const QString &name, bool layoutChecked,
                     const std::function<void()> &eachObject, GenerationOutcome *outcome)
{
    bool cellsChanged = false;
    const QByteArray page = composeSite(workbook, variant, pictures, siteFolder, name, layoutChecked, eachObject,
                                        &cellsChanged);
    if (eachObject)
        eachObject();
    bool pageSame = false;
    const QString path = writePageBytes(siteFolder, name, page, &pageSame);
    if (outcome)
        *outcome = {cellsChanged, pageSame};
    return path;
}

} // namespace veltor

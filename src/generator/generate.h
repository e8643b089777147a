#pragma once

#include "generator/finalmessage.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace veltor {

class PictureFolder;
class Workbook;
struct Variant;

// One generation run after the name has been asked, as the "СЪЗДАВА HTML" button and the
// generation without a window do it: a name that cannot name the page is refused before
// any cell changes; then the markup cells are refreshed (objects without a slot-1 picture
// get the placeholder, as selecting them in the editor does), the work cells cleared,
// the page composed and written to siteFolder + "/" + name + ".html" (a page file that
// already holds the same bytes is left as it is). `layoutChecked` is the state of Check1
// (see layoutCheckFromSettings). Returns the page's path; throws WorkbookError with a
// Bulgarian description, and then the old page is kept.
// `eachObject`, when given, runs once per object the refresh rebuilds, once per type
// while the page is composed and once before it is written. `outcome`, when given, tells what the run changed.
QString generateSite(Workbook &workbook, const Variant &variant, PictureFolder &pictures,
                     const QString &siteFolder, const QString &name, bool layoutChecked,
                     const std::function<void()> &eachObject = {}, GenerationOutcome *outcome = nullptr);

// The same up to the page's bytes in Windows-1251, which are returned and not written: for
// a caller that saves the workbook before it writes the page. `cellsChanged`, when given,
// tells whether a cell of the workbook changed.
QByteArray composeSite(Workbook &workbook, const Variant &variant, PictureFolder &pictures,
                       const QString &siteFolder, const QString &name, bool layoutChecked,
                       const std::function<void()> &eachObject = {}, bool *cellsChanged = nullptr);

} // namespace veltor

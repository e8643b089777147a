#pragma once

#include <QString>

namespace veltor {

struct Variant;

// Generation without a window, the same as the editor's "СЪЗДАВА HTML": open the site's
// Baza.xls, refresh the markup cells (an object without a first picture gets the
// placeholder, as selecting it in the editor does), run ZAPIHI_INDEX with the layout check
// box as A24 of the site's own settings sheet sets it, save the workbook and write
// `name`.html beside it. Returns the final message's text (CR LF line breaks).
// Throws WorkbookError with a Bulgarian description; a refused page name or a folder
// without Baza.xls fails before anything is read or written.
QString generateSite(const QString &siteFolder, const Variant &variant, const QString &name);

class Workbook;
// The run over a workbook already open: the refresh, ZAPIHI_INDEX and the page written
// into `siteFolder`; the caller saves the workbook. Returns the page's path.
QString generatePage(Workbook &workbook, const QString &siteFolder, const Variant &variant, const QString &name);

} // namespace veltor

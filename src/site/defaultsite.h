#pragma once

#include <QString>
#include <memory>

namespace veltor {

class Workbook;

// The default site: what a first start puts into an empty site folder.

// The default workbook: the four sheets, the page's template blocks with the prefix and
// suffix cells, the style rows, the background, and a few sample types and objects in
// both catalogues (their markup cells already composed). No file yet.
std::unique_ptr<Workbook> defaultWorkbook();

// Makes the default site in `folder` (created when missing): Kartini and KartiniReklama
// with the placeholder, header picture, link picture, sound and the samples' pictures,
// then Baza.xls. Picture files that are already there are kept. Refuses, with a
// WorkbookError in Bulgarian, a folder that already holds a Baza.xls in any letter case,
// and writes nothing then. Baza.xls is written last, so a failed run leaves no workbook
// and can simply be run again.
void createDefaultSite(const QString &folder);

// The embedded template block of the page, LF turned into CR LF, without the file's last
// line break ("A1", "A8-column", ...). Empty when there is no such block.
QString templateBlock(const QString &name);

} // namespace veltor

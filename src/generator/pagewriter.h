#pragma once

#include <QByteArray>
#include <QString>

namespace veltor {

// The page in Windows-1251, as the browser of a Bulgarian user expects it: no byte-order
// mark, line breaks as they stand. A character the code page lacks (Bulgarian "ѝ", an
// emoji) is written as an HTML numeric character reference, one per code point, so the
// browser still shows it; a lone surrogate, which is no character, becomes U+FFFD's.
QByteArray encodeWindows1251(const QString &page);

// Why `name` cannot name the page file (the user's answer, ".html" not yet added), as a
// Bulgarian sentence; empty text when it can. Refused: a name empty after trimming, path
// separators "/" and "\", "..", control characters, the characters Windows forbids in
// file names (< > : " | ? *), the device names of Windows (CON, PRN, AUX, NUL, COM1-COM9,
// LPT1-LPT9, also before a dot), and a name over 200 bytes in UTF-8 with ".html".
QString pageNameProblem(const QString &name);

// The page's file name: name + ".html", or the name as it stands when it already ends in
// ".html" (any letter case), so that "index.html" is not made "index.html.html".
QString pageFileName(const QString &name);

// siteFolder + "/" + pageFileName(name); throws WorkbookError with the problem when the name
// is refused.
QString pagePath(const QString &siteFolder, const QString &name);

// Writes the page beside the picture folder. The file is replaced atomically: a failed
// run leaves the previous page as it was and no half-written file. Throws WorkbookError
// (refused name, or the write's own reason) and writes nothing then. Returns the path.
QString writePage(const QString &siteFolder, const QString &name, const QString &page);
// The same for a page already in Windows-1251. A page file that already holds exactly
// these bytes is left as it is; `unchanged`, when given, tells whether it did.
QString writePageBytes(const QString &siteFolder, const QString &name, const QByteArray &bytes,
                       bool *unchanged = nullptr);

} // namespace veltor

#pragma once

#include <QByteArray>

namespace veltor::xls {

// Takes the BIFF8 "Workbook" stream out of a compound file (OLE2). Throws WorkbookError
// when the bytes are not a compound file, hold no Excel 97-2003 workbook, hold an older
// one ("Book"), or an encrypted package, or when the stream cannot be read whole.
QByteArray readWorkbookStream(const QByteArray &file);

} // namespace veltor::xls

#pragma once

#include <QByteArray>

namespace veltor {
class Workbook;
}

namespace veltor::xls {

// Reads an Excel 97-2003 workbook (BIFF8 in a compound file) into `into`, which must be
// empty. Throws WorkbookError with a clear description for anything it cannot read safely.
void readWorkbook(const QByteArray &file, Workbook &into);

// Writes the workbook as a compound file. A workbook that was read keeps every record the
// engine does not own; a new one gets a minimal set of records of its own.
QByteArray writeWorkbook(const Workbook &workbook);

} // namespace veltor::xls

#pragma once

#include <QByteArray>

class QIODevice;

namespace veltor {
class Workbook;
}

namespace veltor::xls {

// Reads an Excel 97-2003 workbook (BIFF8 in a compound file) into `into`, which must be
// empty. Throws WorkbookError with a clear description for anything it cannot read safely
// (not a compound file, no "Workbook" stream, encrypted, BIFF5 or older, damaged).
// Every worksheet becomes a Sheet, in BOUNDSHEET order; chart, macro and dialog sheets
// stay in the Source only. Each cell keeps its XF index; blank cells with a format are
// kept as formatted empty cells. An error value (#N/A, #DIV/0!, ...) reads as an error
// Value with its code; the formatting runs of a rich-text cell (RSTRING) are not kept,
// its text is. The file's bytes are let go as soon as the workbook stream is out of them.
void readWorkbook(QByteArray file, Workbook &into);

// Writes the workbook as a compound file. A workbook that was read keeps every record the
// engine does not own; a new one gets a minimal set of records of its own.
QByteArray writeWorkbook(const Workbook &workbook);
// The same into a device that can seek (the file being saved), never whole in memory.
void writeWorkbook(const Workbook &workbook, QIODevice &device);

} // namespace veltor::xls

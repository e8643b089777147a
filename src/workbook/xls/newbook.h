#pragma once

#include "workbook/xls/source.h"

#include <QStringList>

// The records of a workbook made from nothing. They take the same path through the writer
// as the records of a file that was read: the writer adds the string table and the cells
// and fills in the stream positions.
namespace veltor::xls {

// Globals (fonts, the built-in formats and styles, one BOUNDSHEET and one EXTERNSHEET entry
// per sheet) and an empty substream per sheet; the first sheet is the selected one.
Source newWorkbookSource(const QStringList &sheetNames);
// An empty worksheet substream.
QList<Record> newSheetRecords(bool selected);
Record boundSheetRecord(const QString &name);
// Throws WorkbookError for a name the file format or the other programs refuse.
void checkSheetName(const QString &name);

} // namespace veltor::xls

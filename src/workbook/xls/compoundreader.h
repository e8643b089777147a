#pragma once

#include "workbook/xls/source.h"

#include <QByteArray>
#include <vector>

namespace veltor::xls {

// What a compound file (OLE2) holds for a workbook: the BIFF8 "Workbook" stream, and every
// other stream and storage with the root's class id, to be written back as they were.
struct CompoundContents {
    QByteArray workbookStream;
    std::vector<CompoundEntry> otherStreams;
    QByteArray rootClassId;
    // Some other stream could not be read: the cells can be, but a save would lose it.
    bool otherStreamsDamaged = false;
};

// Throws WorkbookError when the bytes are not a compound file, hold no Excel 97-2003
// workbook, hold an older one ("Book"), or an encrypted package, or when the workbook
// stream cannot be read whole.
CompoundContents readCompoundFile(const QByteArray &file);

// Only the workbook stream of the above.
QByteArray readWorkbookStream(const QByteArray &file);

} // namespace veltor::xls

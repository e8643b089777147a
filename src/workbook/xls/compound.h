#pragma once

#include "workbook/xls/biff.h"
#include "workbook/xls/source.h"

#include <QByteArray>
#include <functional>

class QIODevice;

namespace veltor::xls {

// Builds a compound file whose "Workbook" stream `writeStream` writes, straight into the
// file's sectors. With the `source` of a read workbook, every other stream and storage it
// held (document properties and the like) is written back unchanged, with the class ids.
// The file goes into `device`, which must be able to seek. Throws WorkbookError.
void writeCompoundFile(const std::function<void(StreamWriter &)> &writeStream, const Source *source,
                       QIODevice &device);

} // namespace veltor::xls

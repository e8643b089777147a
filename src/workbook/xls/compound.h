#pragma once

#include "workbook/xls/biff.h"
#include "workbook/xls/source.h"

#include <QByteArray>
#include <functional>

namespace veltor::xls {

// Builds a compound file whose "Workbook" stream `writeStream` writes, straight into the
// file's sectors. With the `source` of a read workbook, every other stream and storage it
// held (document properties and the like) is written back unchanged, with the class ids.
// `use` gets the file's bytes, which live only during that call. Throws WorkbookError.
void writeCompoundFile(const std::function<void(StreamWriter &)> &writeStream, const Source *source,
                       const std::function<void(const QByteArray &)> &use);

} // namespace veltor::xls

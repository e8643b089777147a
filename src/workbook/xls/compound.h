#pragma once

#include "workbook/xls/source.h"

#include <QByteArray>

namespace veltor::xls {

// Builds a compound file holding `workbookStream` as its "Workbook" stream. With the
// `source` of a read workbook, every other stream and storage it held (document properties
// and the like) is written back unchanged, with the class ids. Throws WorkbookError.
QByteArray writeCompoundFile(QByteArray workbookStream, const Source *source = nullptr);

} // namespace veltor::xls

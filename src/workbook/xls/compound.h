#pragma once

#include <QByteArray>

namespace veltor::xls {

// Builds a compound file holding `workbookStream` as its "Workbook" stream. With an
// `original` compound file, every other stream and storage of it (document properties and
// the like) is copied over unchanged, with the class ids. Throws WorkbookError.
QByteArray writeCompoundFile(QByteArray workbookStream, const QByteArray &original = {});

} // namespace veltor::xls

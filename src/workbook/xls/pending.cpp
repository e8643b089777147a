// Placeholder until the BIFF8 codec lands; replaced by reader.cpp and writer.cpp.
#include "workbook/xls/xls.h"
#include "workbook/error.h"
namespace veltor::xls {
void readWorkbook(const QByteArray &, Workbook &) { throw WorkbookError(QStringLiteral("Четенето на .xls още не е налично.")); }
QByteArray writeWorkbook(const Workbook &) { throw WorkbookError(QStringLiteral("Записът на .xls още не е наличен.")); }
}

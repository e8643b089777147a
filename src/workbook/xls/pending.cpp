// Placeholder until the BIFF8 reader lands.
#include "workbook/xls/xls.h"
#include "workbook/error.h"
namespace veltor::xls {
void readWorkbook(const QByteArray &, Workbook &) { throw WorkbookError(QStringLiteral("Четенето на .xls още не е налично.")); }
}

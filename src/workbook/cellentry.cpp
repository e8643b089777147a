/*
 * Turns the text typed into a cell into a Value, and writes a Value to a sheet only after refusing
 * text longer than xls::MaxCellTextLength, so a refused write leaves the cell as it was.
 */
#include "workbook/cellentry.h"

#include "workbook/address.h"
#include "workbook/error.h"
#include "workbook/sheet.h"
#include "workbook/xls/biff.h"

#include <QLocale>

namespace veltor {

Value typedValue(const QString &text)
{
    if (text.isEmpty())
        return Value();
    // Only the exact upper-case words count; "true" or "False" stays text.
    if (text == QLatin1String("TRUE") || text == QLatin1String("FALSE"))
        return Value::logical(text == QLatin1String("TRUE"));
    // An error cell's text typed back is that error again, not a text that looks like one.
    for (const quint8 code : {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A, 0x2B})
        if (text == Value::errorText(code))
            return Value::error(code);
    bool ok = false;
    const double d = text.toDouble(&ok);
    // The number must print back exactly as typed: "012" parses to 12 but prints as "12", so it
    // stays text.
    if (ok && Value::numberText(d) == text)
        return Value(d);
    return Value(text);
}

void enterValue(Sheet &sheet, int row, int column, const Value &value)
{
    // The length counted is QString::size(), in UTF-16 units; the check runs before setValue, so
    // nothing is written when it throws.
    if (value.type() == Value::Type::Text && value.text().size() > xls::MaxCellTextLength)
        throw WorkbookError(QStringLiteral("Текстът за клетка %1 на лист „%2“ е дълъг %3 знака, а другите "
                                           "програми за таблици приемат най-много %4 знака в клетка и биха "
                                           "го отрязали. Съкратете текста; клетката остава непроменена.")
                                .arg(formatA1(row, column), sheet.name(),
                                     QLocale(QLocale::Bulgarian).toString(value.text().size()),
                                     QLocale(QLocale::Bulgarian).toString(xls::MaxCellTextLength)));
    sheet.setValue(row, column, value);
}

} // namespace veltor

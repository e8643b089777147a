/*
 * Turns a cell value into the text callers see and compares two values. Numbers print with fifteen
 * significant digits, errors map from their file code to the usual names, and equality compares
 * the type first, then the text or the stored double.
 */
#include "workbook/value.h"

#include <cmath>

namespace veltor {

QString Value::numberText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("#NUM!");
    // The comparison also catches -0.0, which therefore prints "0" and not "-0".
    if (d == 0)
        return QStringLiteral("0");
    // Fifteen significant digits, as spreadsheets show them; QString::number ignores the locale.
    QString s = QString::number(d, 'g', 15);
    // 'g' drops trailing zeros: 0.1 + 0.2 gives "0.3", 1e20 gives "1e+20".
    return s;
}

QString Value::errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case DivisionByZero: return QStringLiteral("#DIV/0!");
    case WrongType: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2B: return QStringLiteral("#GETTING_DATA"); // newer programs, while external data loads
    // Every other code, NotAvailable (0x2A) among them, shows as "#N/A".
    default: return QStringLiteral("#N/A");
    }
}

QString Value::toText() const
{
    switch (m_type) {
    case Type::Empty: return QString();
    case Type::Text: return m_text;
    case Type::Number: return numberText(m_number);
    case Type::Logical: return m_number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Error: return errorText(errorCode());
    }
    return QString();
}

bool Value::operator==(const Value &o) const
{
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case Type::Empty: return true;
    // Text compares exactly, case included.
    case Type::Text: return m_text == o.m_text;
    case Type::Number:
    case Type::Logical:
    // Numbers, logicals and error codes all sit in the double, so 0 equals -0 and NaN equals
    // nothing, itself included.
    case Type::Error: return m_number == o.m_number;
    }
    return false;
}

} // namespace veltor

/*
 * Converts a cell value to a number, a whole number or a logical. All three go through cellNumber,
 * which throws EditorFailure for a text that is not a number and for an error value.
 */
#include "editor/cellvalues.h"

#include "editor/failure.h"

#include <cmath>

namespace veltor {

namespace {
[[noreturn]] void notANumber(const QString &text)
{
    throw EditorFailure(QStringLiteral("Стойността „%1“ не е число.").arg(text));
}
} // namespace

double cellNumber(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Empty: return 0;
    case Value::Type::Number:
    // A true logical gives -1 and false gives 0; a number is returned as it is.
    case Value::Type::Logical: return v.type() == Value::Type::Logical ? (v.logicalValue() ? -1 : 0) : v.number();
    case Value::Type::Text: {
        const QString t = v.text().trimmed();
        // Only an empty text counts as 0. A text of spaces trims to nothing, which fails the parse
        // below.
        if (t.isEmpty() && v.text().isEmpty())
            return 0;
        bool ok = false;
        double d = t.toDouble(&ok);
        if (!ok) {
            QString comma = t;
            // A decimal comma is tried when the plain parse fails, so "3,5" gives 3.5.
            d = comma.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        }
        if (!ok)
            notANumber(v.text());
        return d;
    }
    case Value::Type::Error:
        notANumber(v.toText());
    }
    return 0;
}

int cellIntegerPart(const Value &v)
{
    return int(std::floor(cellNumber(v)));
}

long cellWholeNumber(const Value &v)
{
    return std::lround(cellNumber(v));
}

bool cellLogical(const Value &v)
{
    if (v.type() == Value::Type::Text) {
        const QString t = v.text().trimmed();
        if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return cellNumber(v) != 0;
}

} // namespace veltor

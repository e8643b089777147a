/*
 * Maps each coordinate name to its optional field, and reads the field as a number, as a label
 * caption or as its short name.
 */
#include "editor/coordinates.h"

#include "editor/failure.h"

namespace veltor {

std::optional<int> &Coordinates::operator[](Name n)
{
    switch (n) {
    case KT: return typeColumn;
    case RT: return typeRow;
    case KO: return objectColumn;
    case RO: return objectRow;
    // The slot names are consecutive in the enum, so KS3 - KS1 gives index 2.
    case KS1: case KS2: case KS3: case KS4: return slotColumns[size_t(n - KS1)];
    case RS1: case RS2: case RS3: case RS4: return slotRows[size_t(n - RS1)];
    case KI: return textColumn;
    case RI: return textRow;
    }
    // This is reached only for a value outside the enum's names.
    throw EditorFailure(QStringLiteral("Няма координата с номер %1.").arg(int(n)));
}

int Coordinates::value(Name n) const
{
    const std::optional<int> &v = (*this)[n];
    if (!v)
        throw EditorFailure(QStringLiteral("Няма избран тип или обект: етикетът %1 е празен.").arg(name(n)));
    return *v;
}

QString Coordinates::caption(Name n) const
{
    const std::optional<int> &v = (*this)[n];
    return v ? QString::number(*v) : QString();
}

QString Coordinates::name(Name n)
{
    // The names are listed in enum order, so each is found by the enum's value.
    static const char *const names[Count] = {"KT", "RT", "KO", "RO", "KS1", "KS2", "KS3",
                                             "KS4", "RS1", "RS2", "RS3", "RS4", "KI", "RI"};
    return QString::fromLatin1(names[n]);
}

} // namespace veltor

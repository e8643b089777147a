/*
 * Builds the two Variant records from one function, where every field picks its advertising or
 * catalogue value. catalogue() and advertising() each build their record once, on the first call,
 * and then always return that same object.
 */
#include "variants/variant.h"

namespace veltor {

namespace {
Variant make(Variant::Kind kind)
{
    // Every field below chooses on this one flag, so the two records cannot mix values.
    const bool ad = kind == Variant::Kind::Advertising;
    const QString folder = ad ? QStringLiteral("KartiniReklama") : QStringLiteral("Kartini");
    return Variant{
        kind,
        ad ? QStringLiteral("ВЕЛТОР НА РЕКЛАМЕН САЙТ") : QStringLiteral("ВЕЛТОР НА САЙТ С АКТИВНИ ЛИНКОВЕ"),
        ad ? QStringLiteral("TABLICA1") : QStringLiteral("TABLICA"),
        ad ? QStringLiteral("SABIRANE1") : QStringLiteral("SABIRANE"),
        ad ? QStringLiteral("SABIRANE") : QStringLiteral("SABIRANE1"),
        folder,
        ad ? QStringLiteral("KillKartiniReklamaTip") : QStringLiteral("KillKartiniTip"),
        QStringLiteral("ПЪТ ДО СЪРВАР С ДИРЕКТОРИЯТА     ") + folder + QLatin1Char('/'),
        QStringLiteral("Позволява разполагане на index.html и папката ") + folder + QStringLiteral(" на различни места."),
        QStringLiteral("Попълва се само, ако папката ") + folder + QStringLiteral(" е разположена на друг СЪРВАР !"),
        ad ? QStringLiteral("GIF Изображение|*.gif") : QStringLiteral("GIF Изображение|*.gif|"),
        !ad,
        ad,
    };
}
} // namespace

const Variant &Variant::catalogue()
{
    // A function-local static is initialised once, and the language makes that initialisation
    // thread-safe.
    static const Variant v = make(Kind::Catalogue);
    return v;
}

const Variant &Variant::advertising()
{
    static const Variant v = make(Kind::Advertising);
    return v;
}

} // namespace veltor

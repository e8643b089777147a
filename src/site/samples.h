#pragma once

// The sample catalogues of the default site. Header-only on purpose: the site builder
// (core, QtCore only) writes them into the workbook and the build-time picture tool
// (QtGui) draws their pictures, and neither may link the other.

#include <array>
#include <span>
#include <string_view>

namespace veltor::site {

// What the picture tool draws on an object's pictures.
enum class Motif { Table, RoundTable, Chair, Stool, Bench, Cake, Tart, Baklava, Eclair };

struct SampleObject {
    std::u16string_view name;
    std::u16string_view pictureText; // shown with the picture; CR LF separates lines
    std::u16string_view mainText;
    std::u16string_view linkServer;  // catalogue site only
    std::u16string_view linkFile;
    int pictureCount;                // slots 1..pictureCount have a picture
    int hue;                         // 0..359, the picture's background
    Motif motif;
};

struct SampleType {
    std::u16string_view name;
    std::span<const SampleObject> objects;
};

struct SampleSite {
    std::u16string_view title;
    std::u16string_view subtitle;    // drawn on the header picture
    std::u16string_view frontText;   // settings A19
    std::u16string_view typeText;    // settings A12
    std::u16string_view otherSite;   // settings C11: the link to the other site
    std::u16string_view otherSiteHint; // settings E11
    std::span<const SampleType> types;
};

inline constexpr std::array<SampleObject, 2> CatalogueTables{{
    {u"Маса „Родопа“",
     u"Масивен дъб\r\n160 на 90 см\r\n890 лв.",
     u"Трапезна маса от масивен дъб, покрита с натурално масло и восък. Събира шестима на "
     u"вечеря, а при нужда и осем.\r\nИзработваме я по ваш размер за 3 седмици.",
     u"https://www.example.com/katalog/", u"masa-rodopa.html", 2, 28, Motif::Table},
    {u"Кръгла маса „Вита“",
     u"Ясен и лак на водна основа\r\nдиаметър 110 см\r\n640 лв.",
     u"Кръгла маса на един крак, удобна за кухня и малка трапезария. Плотът е от ясен с "
     u"видима шарка на дървото.",
     u"https://www.example.com/katalog/", u"masa-vita.html", 3, 200, Motif::RoundTable},
}};

inline constexpr std::array<SampleObject, 3> CatalogueChairs{{
    {u"Стол „Бор“",
     u"Бор и лен\r\n145 лв.",
     u"Лек стол с тапицирана седалка от лен. Подходящ за трапезария и кабинет; предлагаме го "
     u"в четири цвята.",
     u"https://www.example.com/katalog/", u"stol-bor.html", 2, 140, Motif::Chair},
    {u"Табуретка „Мелник“",
     u"Бук\r\nвисочина 65 см\r\n89 лв.",
     u"Бар табуретка от бук с поставка за краката. Стабилна, лесна за почистване.",
     u"https://www.example.com/katalog/", u"taburetka-melnik.html", 1, 330, Motif::Stool},
    {u"Пейка „Странджа“",
     u"Орех\r\n140 см\r\n420 лв.",
     u"Пейка от орех за антре или за трапезната маса. Всеки брой е с неповторима шарка.",
     u"https://www.example.com/katalog/", u"peika-strandzha.html", 2, 45, Motif::Bench},
}};

inline constexpr std::array<SampleType, 2> CatalogueTypes{{
    {u"Маси", CatalogueTables},
    {u"Столове и пейки", CatalogueChairs},
}};

inline constexpr std::array<SampleObject, 2> AdvertisingCakes{{
    {u"Шоколадова торта",
     u"Белгийски шоколад\r\n12 парчета\r\n54 лв.",
     u"Три блата с какао, крем ганаш и малини. Поръчайте до 17 ч. и я вземете на следващия ден.",
     u"", u"", 2, 12, Motif::Cake},
    {u"Тарт с горски плодове",
     u"Маслено тесто\r\nсезонни плодове\r\n38 лв.",
     u"Хрупкава основа, ванилов крем и пресни горски плодове. Най-хубав е в деня на покупката.",
     u"", u"", 2, 300, Motif::Tart},
}};

inline constexpr std::array<SampleObject, 2> AdvertisingPastries{{
    {u"Баклава с орехи",
     u"Домашни кори\r\n1 кг – 26 лв.",
     u"Точена баклава с орехи и сироп с лимон, по рецепта на нашите баби.",
     u"", u"", 2, 38, Motif::Baklava},
    {u"Еклери",
     u"Кутия от 6 броя\r\n15 лв.",
     u"Еклери с ванилов крем и шоколадова глазура, приготвени тази сутрин.",
     u"", u"", 1, 260, Motif::Eclair},
}};

inline constexpr std::array<SampleType, 2> AdvertisingTypes{{
    {u"Торти", AdvertisingCakes},
    {u"Сладкиши", AdvertisingPastries},
}};

inline constexpr SampleSite CatalogueSite{
    u"Работилница „Дъбова маса“",
    u"Мебели от масивно дърво по ваш размер",
    u"Добре дошли!\r\nПравим маси, столове и пейки от масивно дърво в собствена работилница.\r\n"
    u"Изберете вид мебел от менюто, а после модел от списъка.",
    u"Изберете модел от списъка, за да видите снимките и описанието му.",
    u"reklama.html",
    u"Разгледайте и сладкарницата ни",
    CatalogueTypes,
};

inline constexpr SampleSite AdvertisingSite{
    u"Сладкарница „Захарно петле“",
    u"Торти и сладкиши всеки ден",
    u"Добре дошли в сладкарница „Захарно петле“!\r\nПечем всяка сутрин, без консерванти.\r\n"
    u"Изберете от менюто какво ви се хапва.",
    u"Изберете сладкиш от списъка, за да видите снимките и цената му.",
    u"index.html",
    u"Разгледайте и мебелите ни",
    AdvertisingTypes,
};

inline const SampleSite &sampleSite(bool advertising)
{
    return advertising ? AdvertisingSite : CatalogueSite;
}

// The first column of the type block at list position i (0-based): the samples fill the
// blocks from the left without gaps.
inline constexpr int sampleTypeColumn(int index) { return 6 * index + 1; }

} // namespace veltor::site

#pragma once

#include <QString>
#include <array>
#include <optional>

namespace veltor {

// Where the editor stands in the catalogue sheet, as sheet rows and columns: the selected
// type's name cell, the selected object's name cell, its four picture slots (a slot's
// picture file is named row_column) and its main text (the picture text is one column to
// its left). A coordinate is empty until a type or object is chosen; the window's procedures
// know them by their short names, which are also the names of the hidden labels that show
// them.
struct Coordinates {
    enum Name { KT, RT, KO, RO, KS1, KS2, KS3, KS4, RS1, RS2, RS3, RS4, KI, RI };
    static constexpr int Count = RI + 1;
    static constexpr std::array<Name, 4> SlotColumns{KS1, KS2, KS3, KS4};
    static constexpr std::array<Name, 4> SlotRows{RS1, RS2, RS3, RS4};

    std::optional<int> typeColumn, typeRow;     // KT, RT
    std::optional<int> objectColumn, objectRow; // KO, RO
    std::array<std::optional<int>, 4> slotColumns, slotRows; // KS1-KS4, RS1-RS4
    std::optional<int> textColumn, textRow;     // KI, RI

    std::optional<int> &operator[](Name n);
    const std::optional<int> &operator[](Name n) const { return const_cast<Coordinates &>(*this)[n]; }
    // The number; EditorFailure naming the coordinate when it is empty (no type or object
    // selected), so that the statement reading it fails.
    int value(Name n) const;
    // As its label shows it: the decimal number, or nothing.
    QString caption(Name n) const;
    static QString name(Name n);
};

} // namespace veltor

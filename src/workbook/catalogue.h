#pragma once

#include "workbook/address.h"
#include "workbook/sheet.h"

#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

namespace veltor {

// Cells of a settings sheet (SABIRANE, SABIRANE1). Read and write them with
// Sheet::value / text / setValue, which take a CellAddress.
namespace settings {

inline constexpr CellAddress ServerPath{1, 2};           // B1: put before picture-folder references
inline constexpr CellAddress SiteTitle{2, 1};            // A2
inline constexpr CellAddress SiteTitleCopy{13, 1};       // A13: written together with A2
inline constexpr CellAddress TypeText{12, 1};            // A12: text of every menu button
inline constexpr CellAddress FrontPageText{19, 1};       // A19: under the header picture
inline constexpr CellAddress LinkPictureExtension{21, 1}; // A21: "tranzit." + this
inline constexpr CellAddress BackgroundHex{22, 1};       // A22: RRGGBB or "black"
inline constexpr CellAddress BackgroundColour{23, 1};    // A23: colour number 0xBBGGRR
inline constexpr CellAddress PictureTextLayout{24, 1};   // A24: 1 wide column, 0 over the picture
inline constexpr CellAddress TypeCount{4, 2};            // B4: read only, bounds the generator
inline constexpr CellAddress LinkBlock{11, 1};           // A11: rebuilt from B11 C11 D11 E11
inline constexpr CellAddress LinkBefore{11, 2};          // B11: read only
inline constexpr CellAddress LinkAddress{11, 3};         // C11: target of the link to another site
inline constexpr CellAddress LinkAfter{11, 4};           // D11: read only
inline constexpr CellAddress LinkHint{11, 5};            // E11: mouse-over text of the link

// Template blocks of the page; the workbook brings them, nothing writes them.
inline constexpr CellAddress TemplateA1{1, 1};
inline constexpr CellAddress TemplateA3{3, 1};
inline constexpr CellAddress TemplateA5{5, 1};
inline constexpr CellAddress LayoutBlock{8, 1}; // A8: one variant in each settings sheet
inline constexpr CellAddress MenuBlock{14, 1};        // A14, styled by row 14
inline constexpr CellAddress PictureTextBlock{16, 1}; // A16, styled by row 16
inline constexpr CellAddress MainTextBlock{18, 1};    // A18, styled by row 18
inline constexpr CellAddress TemplateA20{20, 1};

// A block the generator rebuilds one line per type: prefix, number, suffix.
struct NumberedBlock {
    CellAddress block;
    CellAddress prefix;
    CellAddress suffix;
};
inline constexpr NumberedBlock LayerStyles{{4, 1}, {4, 3}, {4, 4}}; // A4 with C4, D4
inline constexpr std::array<NumberedBlock, 4> NumberedBlocks{{
    {{6, 1}, {6, 3}, {6, 4}},    // A6 with C6, D6
    {{7, 1}, {7, 3}, {7, 4}},    // A7
    {{9, 1}, {9, 3}, {9, 4}},    // A9
    {{10, 1}, {10, 3}, {10, 4}}, // A10
}};
// The generator's work cells: A4, A6, A7, A9, A10, A15 and A17.
inline constexpr std::array<CellAddress, 7> WorkCells{{{4, 1}, {6, 1}, {7, 1}, {9, 1}, {10, 1}, {15, 1}, {17, 1}}};
// Of those, emptied before every generation: A15, A17 (A4, A6, A7, A9 and A10 are rebuilt whole).
inline constexpr std::array<CellAddress, 2> ClearedWorkCells{{{15, 1}, {17, 1}}};

// A font and a colour, kept in columns B to G of one settings row.
struct Style {
    QString fontName;     // B
    double fontSize = 0;  // C: points in the editor (integer part), pixels in the page
    bool bold = false;    // D: a true logical, or the text "true" in any letter case
    bool italic = false;  // E: likewise
    qint64 colourNumber = 0; // F: 0xBBGGRR
    QString colourHex;    // G: RRGGBB, no "#"
};

class StyleRow {
public:
    constexpr explicit StyleRow(int row) : m_row(row) {}
    constexpr int row() const { return m_row; }

    constexpr CellAddress fontName() const { return {m_row, 2}; }
    constexpr CellAddress fontSize() const { return {m_row, 3}; }
    constexpr CellAddress bold() const { return {m_row, 4}; }
    constexpr CellAddress italic() const { return {m_row, 5}; }
    constexpr CellAddress colourNumber() const { return {m_row, 6}; }
    constexpr CellAddress colourHex() const { return {m_row, 7}; }

    Style read(const Sheet &settings) const;
    // The font dialog writes B to E, the colour dialog F and G.
    void writeFont(Sheet &settings, const QString &name, double size, bool bold, bool italic) const;
    void writeColour(Sheet &settings, qint64 colourNumber, const QString &colourHex) const;

private:
    int m_row;
};

inline constexpr StyleRow TitleStyle{12};       // TextZaglavie, page block A11
inline constexpr StyleRow ObjectListStyle{14};  // ListObekt, A14 and the object links
inline constexpr StyleRow PictureTextStyle{16}; // Text2, A16
inline constexpr StyleRow MainTextStyle{18};    // Text, A18

} // namespace settings

// The catalogue sheet (TABLICA, TABLICA1): one type per block of six columns starting at
// column 6k+1; row 1 the type's layer markup, row 2 its name, rows 3 to 1500 its objects.
namespace catalogue {

inline constexpr int BlockWidth = 6;
inline constexpr int LayerRow = 1;
inline constexpr int NameRow = 2;
inline constexpr int FirstObjectRow = 3;
inline constexpr int LastObjectRow = 1500;
inline constexpr int MaxObjects = LastObjectRow - FirstObjectRow + 1; // 1498
// Types are listed from every column that can start a block's name cell.
inline constexpr int LastTypeColumn = 255;
// A new type only gets a block whose six columns fit into the sheet: the block at column
// 253 would lose its picture text and main text (columns 257 and 258), so 42 blocks.
inline constexpr int MaxTypes = Sheet::MaxColumns / BlockWidth; // 42

// Column offsets of an object's fields from the block's first column c.
enum Field : int {
    ObjectName = 0,     // c
    LinkLine = 1,       // c+1: the object's link markup line
    LinkServerPath = 2, // c+2
    LinkFileName = 3,   // c+3
    PictureText = 4,    // c+4: text over the picture
    MainText = 5,       // c+5
};

// Block k (0-based) starts at column 6k+1.
constexpr int blockColumn(int blockIndex) { return blockIndex * BlockWidth + 1; }
// The list position a type gets in block starting at `column`, (c-1)/6 + 1, when every
// block to its left is in use.
constexpr int blockPosition(int column) { return (column - 1) / BlockWidth + 1; }
// The row of the object at a 0-based list index; a new object goes to objectRow(count).
constexpr int objectRow(int listIndex) { return listIndex + FirstObjectRow; }

// The editor's table from type-list position (1-based) to the first column of the
// type's block. Position 0 and unset positions hold 0.
class ColumnMap {
public:
    static constexpr int Size = 257; // positions 0 to 256

    int column(int position) const;
    void set(int position, int column); // ignored outside 1..256
    void clear() { m_columns.fill(0); }

private:
    std::array<int, Size> m_columns{};
};

struct TypeListing {
    QStringList names; // the type list, left to right
    ColumnMap columns; // list position -> first column
};

// Every non-empty cell of row 2 from column 1 to 255, not only block starts: a name that
// stands in another column is listed with that column.
TypeListing listTypes(const Sheet &catalogue);

// The first block whose name cell is empty, among the 42 that fit; nothing when all are in use.
std::optional<int> freeBlockColumn(const Sheet &catalogue);

// The texts of `column` from `firstRow` down to `lastRow`, stopping at the first empty cell.
QStringList columnRun(const Sheet &sheet, int column, int firstRow, int lastRow);
// Object names of the type at `column`: rows 3 to 1500, up to the first empty name.
inline QStringList listObjects(const Sheet &catalogue, int column)
{
    return columnRun(catalogue, column, FirstObjectRow, LastObjectRow);
}

// Typed double quotes are stored as two backquotes (type name, picture text, main text).
QString cleanQuotes(const QString &text);

inline constexpr QStringView PlaceholderObjectText = u"Пак сработи БЪГ";
// Writes the placeholder into A3 when that cell is empty; true when it wrote.
bool ensurePlaceholderObject(Sheet &catalogue);

} // namespace catalogue

} // namespace veltor

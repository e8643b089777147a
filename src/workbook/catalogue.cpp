/*
 * Reads and writes the two sheet layouts: the style rows of a settings sheet, and the catalogue
 * sheet's type blocks and object lists. Every access goes through Sheet's text, value and
 * setValue, addressed with the constants and column helpers of the header.
 */
#include "workbook/catalogue.h"

#include <cmath>

namespace veltor {

namespace settings {

namespace {
// D and E count as set when they read "TRUE" in any letter case, as the page generator
// reads them; a logical TRUE reads that way too.
bool flag(const Value &v)
{
    // "true" or "True" count as set; "1", "yes" and an empty cell do not.
    return v.toText().toUpper() == QLatin1String("TRUE");
}

double number(const Value &v)
{
    // Text is trimmed and parsed; text that is not a number reads as 0.
    return v.type() == Value::Type::Number ? v.number() : v.toText().trimmed().toDouble();
}
} // namespace

Style StyleRow::read(const Sheet &settings) const
{
    Style s;
    s.fontName = settings.text(fontName());
    s.fontSize = number(settings.value(fontSize()));
    s.bold = flag(settings.value(bold()));
    s.italic = flag(settings.value(italic()));
    // Rounded to the nearest integer, halves away from zero: 255.5 becomes 256.
    s.colourNumber = qint64(std::llround(number(settings.value(colourNumber()))));
    s.colourHex = settings.text(colourHex());
    return s;
}

void StyleRow::writeFont(Sheet &settings, const QString &name, double size, bool isBold, bool isItalic) const
{
    settings.setValue(fontName(), Value(name));
    settings.setValue(fontSize(), Value(size));
    // The flags are written as logicals, which flag() reads back as TRUE.
    settings.setValue(bold(), Value::logical(isBold));
    settings.setValue(italic(), Value::logical(isItalic));
}

void StyleRow::writeColour(Sheet &settings, qint64 number, const QString &hex) const
{
    // Stored as a double, which holds every 0xBBGGRR value exactly.
    settings.setValue(colourNumber(), Value(double(number)));
    settings.setValue(colourHex(), Value(hex));
}

} // namespace settings

namespace catalogue {

int ColumnMap::column(int position) const
{
    // Positions out of range read as 0, the same as unset ones.
    return position >= 0 && position < Size ? m_columns[position] : 0;
}

void ColumnMap::set(int position, int column)
{
    // Position 0 can never be set, so it always reads 0.
    if (position >= 1 && position < Size)
        m_columns[position] = column;
}

TypeListing listTypes(const Sheet &catalogue)
{
    TypeListing listing;
    // Every column is scanned, not only the block starts at 6k+1.
    for (int column = 1; column <= LastTypeColumn; ++column) {
        QString name = catalogue.text(NameRow, column);
        if (name.isEmpty())
            continue;
        listing.names.append(std::move(name));
        // The position is the list size after the append. For example, names in columns 1, 7 and
        // 19 get positions 1, 2 and 3. At most 255 names fit, so every position lands in the map.
        listing.columns.set(int(listing.names.size()), column);
    }
    return listing;
}

std::optional<int> freeBlockColumn(const Sheet &catalogue)
{
    // Blocks 0 to 41 start at columns 1, 7, up to 247.
    for (int block = 0; block < MaxTypes; ++block) {
        const int column = blockColumn(block);
        if (catalogue.text(NameRow, column).isEmpty())
            return column;
    }
    return std::nullopt;
}

QStringList columnRun(const Sheet &sheet, int column, int firstRow, int lastRow)
{
    QStringList texts;
    for (int row = firstRow; row <= lastRow; ++row) {
        QString text = sheet.text(row, column);
        // The run ends at the first empty cell, even if later rows hold text; lastRow before
        // firstRow gives an empty list.
        if (text.isEmpty())
            break;
        texts.append(std::move(text));
    }
    return texts;
}

QString cleanQuotes(const QString &text)
{
    QString cleaned = text;
    // Each " becomes two backquotes, as in a"b to a``b; backquotes already present are left alone.
    cleaned.replace(QLatin1Char('"'), QLatin1String("``"));
    return cleaned;
}

bool ensurePlaceholderObject(Sheet &catalogue)
{
    // Only A3 is tested; a filled A3 is left untouched and the result is false.
    if (!catalogue.text(FirstObjectRow, 1).isEmpty())
        return false;
    catalogue.setValue(FirstObjectRow, 1, Value(PlaceholderObjectText.toString()));
    return true;
}

} // namespace catalogue

} // namespace veltor

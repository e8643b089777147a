#include "generator/page.h"

#include "generator/composition.h"
#include "variants/variant.h"
#include "workbook/workbook.h"

namespace veltor {

namespace {

constexpr int BlockWidth = 6;
constexpr int BlockCount = 43; // first columns 1, 7, ..., 253
constexpr int TypeNameRow = 2;
constexpr int FirstObjectRow = 3;

QString cell(const Sheet &sheet, const char *address)
{
    return sheet.range(QString::fromLatin1(address)).toText();
}

StyleRow styleRow(const Sheet &settings, int row)
{
    return StyleRow{settings.text(row, 2), settings.text(row, 3), settings.text(row, 4), settings.text(row, 5),
                    settings.text(row, 7)};
}

// The stored link lines of the objects the editor lists, in row order.
QStringList objectLines(const Sheet &catalogue, int column)
{
    QStringList lines;
    for (int row = FirstObjectRow; row <= LastPageObjectRow; ++row) {
        if (catalogue.value(row, column).isEmpty())
            break;
        const QString line = catalogue.text(row, column + 1);
        if (line.isEmpty())
            break;
        lines << line;
    }
    return lines;
}

} // namespace

QList<int> usedTypeBlocks(const Sheet &catalogue)
{
    QList<int> columns;
    for (int k = 0; k < BlockCount; ++k) {
        const int column = BlockWidth * k + 1;
        if (!catalogue.value(TypeNameRow, column).isEmpty())
            columns << column;
    }
    return columns;
}

bool layoutCheckFromSettings(const Sheet &ownSettings)
{
    return cell(ownSettings, "A24").trimmed() == QStringLiteral("1");
}

void clearWorkCells(Sheet &settings)
{
    for (const char *address : {"A4", "A6", "A7", "A9", "A10", "A15", "A17"})
        settings.setRange(QString::fromLatin1(address), Value(QString()));
}

QString ZAPIHI_INDEX(Workbook &workbook, const Variant &variant, bool layoutChecked)
{
    Sheet &settings = workbook.sheet(variant.settingsSheet);
    const Sheet &catalogue = workbook.sheet(variant.catalogueSheet);
    const Sheet &layoutSheet =
        workbook.sheet(layoutChecked ? Variant::catalogue().settingsSheet : Variant::advertising().settingsSheet);

    const QList<int> blocks = usedTypeBlocks(catalogue);
    const int typeCount = int(blocks.size());

    const QString a4 = layerStyleBlock(typeCount, cell(settings, "C4"), cell(settings, "D4"));
    settings.setRange(QStringLiteral("A4"), Value(a4));
    const char *numbered[][3] = {{"A6", "C6", "D6"}, {"A7", "C7", "D7"}, {"A9", "C9", "D9"}, {"A10", "C10", "D10"}};
    for (const auto &cells : numbered)
        settings.setRange(QString::fromLatin1(cells[0]),
                          Value(numberedBlock(typeCount, cell(settings, cells[1]), cell(settings, cells[2]))));
    const QString a11 = linkToOtherSiteBlock(cell(settings, "B11"), cell(settings, "C11"), cell(settings, "D11"),
                                             cell(settings, "E11"));
    settings.setRange(QStringLiteral("A11"), Value(a11));

    QString layers;
    for (int n = 1; n <= typeCount; ++n) {
        const int column = blocks.at(n - 1);
        layers += layerBlockEntry(catalogue.text(1, column), objectLines(catalogue, column));
    }
    QString menu;
    const QString typeText = cell(settings, "A12");
    for (int n = 1; n <= typeCount; ++n) {
        const int column = blocks.at(n - 1);
        menu += crlf() + menuButtonLine(variant, n, column, catalogue.text(TypeNameRow, column), typeText);
    }

    PagePieces pieces;
    pieces.a1 = cell(settings, "A1");
    pieces.a2 = cell(settings, "A2");
    pieces.a3 = cell(settings, "A3");
    pieces.a4 = a4;
    pieces.a5 = cell(settings, "A5");
    pieces.a6 = cell(settings, "A6");
    pieces.a7 = cell(settings, "A7");
    pieces.a8 = cell(layoutSheet, "A8");
    pieces.a9 = cell(settings, "A9");
    pieces.a10 = cell(settings, "A10");
    pieces.a11 = applyStyle(a11, 12, styleRow(settings, 12));
    pieces.a13 = cell(settings, "A13");
    pieces.a14 = applyStyle(cell(settings, "A14"), 14, styleRow(settings, 14));
    pieces.layers = colourLinks(std::move(layers), cell(settings, "G14"));
    pieces.a16 = applyStyle(cell(settings, "A16"), 16, styleRow(settings, 16));
    pieces.menu = std::move(menu);
    pieces.a18 = applyStyle(cell(settings, "A18"), 18, styleRow(settings, 18));
    pieces.a19 = cell(settings, "A19");
    pieces.a20 = cell(settings, "A20");
    QString page = joinPage(pieces);
    pieces = PagePieces(); // the pieces are as large as the page: let them go first
    return finishPage(std::move(page), variant, cell(settings, "B1"), cell(settings, "A22"));
}

} // namespace veltor

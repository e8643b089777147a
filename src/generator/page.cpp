#include "generator/page.h"

#include "generator/composition.h"
#include "variants/variant.h"
#include "workbook/catalogue.h"
#include "workbook/workbook.h"

namespace veltor {

namespace {

// Every block that a workbook may hold a type in, also the one at column 253 that the
// editor no longer gives to new types.
constexpr int ReadableBlocks = 43;

// The stored link lines of the objects the editor lists, in row order.
QStringList objectLines(const Sheet &sheet, int column)
{
    QStringList lines;
    for (int row = catalogue::FirstObjectRow; row <= LastPageObjectRow; ++row) {
        if (sheet.value(row, column + catalogue::ObjectName).isEmpty())
            break;
        QString line = sheet.text(row, column + catalogue::LinkLine);
        if (line.isEmpty())
            break;
        lines << std::move(line);
    }
    return lines;
}

QString styled(const Sheet &s, CellAddress block, settings::StyleRow row)
{
    return applyStyle(s.text(block), row.row(), row.read(s));
}

} // namespace

QList<int> usedTypeBlocks(const Sheet &sheet)
{
    QList<int> columns;
    for (int k = 0; k < ReadableBlocks; ++k) {
        const int column = catalogue::blockColumn(k);
        if (!sheet.value(catalogue::NameRow, column).isEmpty())
            columns << column;
    }
    return columns;
}

bool layoutCheckFromSettings(const Sheet &ownSettings)
{
    return ownSettings.text(settings::PictureTextLayout).trimmed() == QStringLiteral("1");
}

void clearWorkCells(Sheet &s)
{
    for (const CellAddress cell : settings::ClearedWorkCells) {
        // An empty cell stays as it is: the saved file keeps no empty text, and writing one
        // would mark the workbook modified on every run.
        if (!s.value(cell).isEmpty())
            s.setValue(cell, Value(QString()));
    }
}

QString ZAPIHI_INDEX(Workbook &workbook, const Variant &variant, bool layoutChecked)
{
    Sheet &s = workbook.sheet(variant.settingsSheet);
    const Sheet &types = workbook.sheet(variant.catalogueSheet);
    const Sheet &layoutSheet =
        workbook.sheet(layoutChecked ? Variant::catalogue().settingsSheet : Variant::advertising().settingsSheet);

    const QList<int> blocks = usedTypeBlocks(types);
    const int typeCount = int(blocks.size());

    const auto &a4 = settings::LayerStyles;
    s.setValue(a4.block, Value(layerStyleBlock(typeCount, s.text(a4.prefix), s.text(a4.suffix))));
    for (const settings::NumberedBlock &b : settings::NumberedBlocks)
        s.setValue(b.block, Value(numberedBlock(typeCount, s.text(b.prefix), s.text(b.suffix))));
    s.setValue(settings::LinkBlock, Value(linkToOtherSiteBlock(s.text(settings::LinkBefore), s.text(settings::LinkAddress),
                                                              s.text(settings::LinkAfter), s.text(settings::LinkHint),
                                                              s.text(settings::LinkPictureExtension))));

    QString layers;
    for (const int column : blocks)
        layers += layerBlockEntry(types.text(catalogue::LayerRow, column), objectLines(types, column));
    QString menu;
    const QString typeText = s.text(settings::TypeText);
    for (int n = 1; n <= typeCount; ++n) {
        const int column = blocks.at(n - 1);
        menu += crlf() + menuButtonLine(variant, n, column, types.text(catalogue::NameRow, column), typeText);
    }

    PagePieces pieces;
    pieces.a1 = s.text(settings::TemplateA1);
    pieces.a2 = s.text(settings::SiteTitle);
    pieces.a3 = s.text(settings::TemplateA3);
    pieces.a4 = s.text(a4.block);
    pieces.a5 = s.text(settings::TemplateA5);
    pieces.a6 = s.text(settings::NumberedBlocks[0].block);
    pieces.a7 = s.text(settings::NumberedBlocks[1].block);
    pieces.a8 = layoutSheet.text(settings::LayoutBlock);
    pieces.a9 = s.text(settings::NumberedBlocks[2].block);
    pieces.a10 = s.text(settings::NumberedBlocks[3].block);
    pieces.a11 = styled(s, settings::LinkBlock, settings::TitleStyle);
    pieces.a13 = s.text(settings::SiteTitleCopy);
    pieces.a14 = styled(s, settings::MenuBlock, settings::ObjectListStyle);
    pieces.layers = colourLinks(std::move(layers), s.text(settings::ObjectListStyle.colourHex()));
    pieces.a16 = styled(s, settings::PictureTextBlock, settings::PictureTextStyle);
    pieces.menu = std::move(menu);
    pieces.a18 = styled(s, settings::MainTextBlock, settings::MainTextStyle);
    pieces.a19 = s.text(settings::FrontPageText);
    pieces.a20 = s.text(settings::TemplateA20);
    QString page = joinPage(pieces);
    pieces = PagePieces(); // the pieces are as large as the page: let them go first
    return finishPage(std::move(page), variant, s.text(settings::ServerPath), s.text(settings::BackgroundHex));
}

} // namespace veltor

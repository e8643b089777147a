#include "generator/page.h"

#include "generator/composition.h"
#include "generator/refresh.h"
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

bool clearWorkCells(Sheet &s)
{
    bool changed = false;
    for (const CellAddress cell : settings::ClearedWorkCells) {
        // An empty cell stays as it is: the saved file keeps no empty text, and writing one
        // would mark the workbook modified on every run.
        if (!s.value(cell).isEmpty()) {
            s.setValue(cell, Value(QString()));
            changed = true;
        }
    }
    return changed;
}

namespace {

// What ZAPIHI_INDEX takes from the sheets, after it has rebuilt the work cells: every
// piece of the page but the layers block, which is the size of the page and is left to
// the caller to join or to stream.
struct Composition {
    PagePieces pieces;
    const Sheet *types = nullptr;
    QList<int> blocks;
    QString linkColour;
    QList<Substitution> substitutions;
    bool changed = false; // a work cell changed
};

Composition compose(Workbook &workbook, const Variant &variant, bool layoutChecked)
{
    Sheet &s = workbook.sheet(variant.settingsSheet);
    const Sheet &types = workbook.sheet(variant.catalogueSheet);
    const Sheet &layoutSheet =
        workbook.sheet(layoutChecked ? Variant::catalogue().settingsSheet : Variant::advertising().settingsSheet);

    Composition c;
    c.types = &types;
    c.blocks = usedTypeBlocks(types);
    const int typeCount = int(c.blocks.size());

    const auto &a4 = settings::LayerStyles;
    const auto write = [&](CellAddress a, const QString &text) {
        c.changed = writeCell(s, a.row, a.column, Value(text)) || c.changed;
    };
    write(a4.block, layerStyleBlock(typeCount, s.text(a4.prefix), s.text(a4.suffix)));
    for (const settings::NumberedBlock &b : settings::NumberedBlocks)
        write(b.block, numberedBlock(typeCount, s.text(b.prefix), s.text(b.suffix)));
    write(settings::LinkBlock, linkToOtherSiteBlock(s.text(settings::LinkBefore), s.text(settings::LinkAddress),
                                                    s.text(settings::LinkAfter), s.text(settings::LinkHint),
                                                    s.text(settings::LinkPictureExtension)));

    QString menu;
    const QString typeText = s.text(settings::TypeText);
    for (int n = 1; n <= typeCount; ++n) {
        const int column = c.blocks.at(n - 1);
        menu += crlf() + menuButtonLine(variant, n, column, types.text(catalogue::NameRow, column), typeText);
    }

    PagePieces &pieces = c.pieces;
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
    pieces.a16 = styled(s, settings::PictureTextBlock, settings::PictureTextStyle);
    pieces.menu = std::move(menu);
    pieces.a18 = styled(s, settings::MainTextBlock, settings::MainTextStyle);
    pieces.a19 = s.text(settings::FrontPageText);
    pieces.a20 = s.text(settings::TemplateA20);
    c.linkColour = s.text(settings::ObjectListStyle.colourHex());
    c.substitutions = pageSubstitutions(variant, s.text(settings::ServerPath), s.text(settings::BackgroundHex));
    return c;
}

// Appends a stored object line with its line breaks as backslash and n, as layerBlockEntry
// writes it, without a copy of the line when it has none.
void appendObjectLine(PageEncoder &page, const QString &line)
{
    if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
        page.append(replaceLineBreaks(line, QStringLiteral("\\n")));
    else
        page.append(line);
}

} // namespace

QString ZAPIHI_INDEX(Workbook &workbook, const Variant &variant, bool layoutChecked)
{
    Composition c = compose(workbook, variant, layoutChecked);
    QString layers;
    for (const int column : std::as_const(c.blocks))
        layers += layerBlockEntry(c.types->text(catalogue::LayerRow, column), objectLines(*c.types, column));
    c.pieces.layers = colourLinks(std::move(layers), c.linkColour);
    QString page = joinPage(c.pieces);
    c.pieces = PagePieces(); // the pieces are as large as the page: let them go first
    for (const Substitution &s : std::as_const(c.substitutions))
        page.replace(s.from, s.to);
    return page;
}

QByteArray composePage(Workbook &workbook, const Variant &variant, bool layoutChecked, qsizetype expectedSize,
                       bool *changedCells, const std::function<void()> &eachType)
{
    const Composition c = compose(workbook, variant, layoutChecked);
    if (changedCells)
        *changedCells = c.changed;
    const PagePieces &p = c.pieces;
    PageEncoder page(c.substitutions, expectedSize);
    for (const QString *piece : {&p.a1, &p.a2, &p.a3, &p.a4, &p.a5, &p.a6, &p.a7, &p.a8, &p.a9, &p.a10, &p.a11,
                                 &p.a13, &p.a14}) {
        page.append(*piece);
        page.append(crlf());
    }
    // The object list's colour applies to the layers block alone.
    page.setSubstitutions(QList<Substitution>{linkColour(c.linkColour)} + c.substitutions);
    const Sheet &types = *c.types;
    const QString lineStart = crlf();
    for (const int column : c.blocks) {
        page.append(lineStart);
        page.append(types.text(catalogue::LayerRow, column));
        page.append(lineStart);
        for (int row = catalogue::FirstObjectRow; row <= LastPageObjectRow; ++row) {
            const Cell *name = types.cell(row, column + catalogue::ObjectName);
            if (!name || name->value.isEmpty())
                break;
            const Cell *line = types.cell(row, column + catalogue::LinkLine);
            if (!line || line->value.isEmpty())
                break;
            page.append(lineStart);
            appendObjectLine(page, line->value.type() == Value::Type::Text ? line->value.text() : line->value.toText());
        }
        page.append(lineStart);
        page.append(layerClosing());
        if (eachType)
            eachType();
    }
    page.append(crlf());
    page.setSubstitutions(c.substitutions);
    for (const QString *piece : {&p.a16, &p.menu, &p.a18, &p.a19}) {
        page.append(*piece);
        page.append(crlf());
    }
    page.append(p.a20);
    return page.take();
}

} // namespace veltor

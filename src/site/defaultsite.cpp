/*
 * Builds the default site: it copies the embedded picture folders into the site folder and writes
 * a new four-sheet workbook whose catalogue and settings sheets are filled from the sample sites.
 * defaultWorkbook handles the catalogue variant first and then the advertising variant. For each
 * one, fillCatalogue writes the names, texts and optional links, then refreshes the markup against
 * the picture files the samples imply. fillSettings then writes the template blocks, the numbered
 * prefix and suffix lines, the type-count formula, the style rows and the background.
 * createDefaultSite refuses a folder that already holds a workbook, copies both picture folders
 * and saves the workbook last.
 */
#include "site/defaultsite.h"

#include "generator/composition.h"
#include "generator/refresh.h"
#include "site/samples.h"
#include "site/sitefolder.h"
#include "variants/variant.h"
#include "workbook/catalogue.h"
#include "workbook/error.h"
#include "workbook/safefile.h"
#include "workbook/workbook.h"
#include "workbook/xls/formula.h"
#include "workbook/xls/xls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

// Resources live in a static library: register them before the first use.
static void initSiteResources()
{
    // Both resource sets are needed: site holds the template blocks read from :/site/page/, and
    // siteart holds the picture folders listed under :/siteart/.
    Q_INIT_RESOURCE(site);
    Q_INIT_RESOURCE(siteart);
}

namespace veltor {

namespace {

// A u16string_view need not end in a terminator, so the length is passed explicitly rather than
// read up to a null.
QString u16(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// The sheets in workbook order; B4's formula names the catalogue sheet by this position.
const QStringList SheetNames{QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1"),
                             QStringLiteral("SABIRANE1")};

// One style row's values before writing; the RRGGBB colour string is stored by writeStyle both as
// text and, through colourNumber, as a number.
struct Look {
    QString font;
    double size;
    bool bold;
    bool italic;
    QString colour; // RRGGBB
};

// 0xBBGGRR, as the editor's controls take their colours.
qint64 colourNumber(const QString &rrggbb)
{
    // Example: "6B3A24" parses to 0x6B3A24; the low byte 0x24 moves to the top, 0x3A stays in the
    // middle and 0x6B moves to the bottom, giving 0x243A6B. Text that does not parse as hex gives
    // 0.
    const uint rgb = rrggbb.toUInt(nullptr, 16);
    return qint64(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// Each style row holds the colour twice, as the number and as the RRGGBB text, and both come from
// one Look, so the two cells always agree.
void writeStyle(Sheet &settings, const settings::StyleRow &row, const Look &look)
{
    settings.setValue(row.fontName().row, row.fontName().column, Value(look.font));
    settings.setValue(row.fontSize().row, row.fontSize().column, Value(look.size));
    settings.setValue(row.bold().row, row.bold().column, Value::logical(look.bold));
    settings.setValue(row.italic().row, row.italic().column, Value::logical(look.italic));
    settings.setValue(row.colourNumber().row, row.colourNumber().column, Value(double(colourNumber(look.colour))));
    settings.setValue(row.colourHex().row, row.colourHex().column, Value(look.colour));
}

void put(Sheet &sheet, const CellAddress &at, const Value &value)
{
    sheet.setValue(at.row, at.column, value);
}

// catalogueSheetIndex is the catalogue sheet's position in SheetNames, which the B4 formula refers
// to; typeCount is the value stored with that formula.
void fillSettings(Sheet &settings, const Variant &variant, int catalogueSheetIndex, int typeCount)
{
    const site::SampleSite &sample = site::sampleSite(variant.isAdvertising());
    // The template blocks name the catalogue folder; the advertising site keeps its own.
    auto block = [&](const char *name) {
        // A block missing from the resources comes back empty, so its cell is written empty
        // instead of failing.
        QString text = templateBlock(QString::fromLatin1(name));
        // Only the advertising variant rewrites the catalogue folder prefix inside the blocks; the
        // catalogue variant keeps the blocks as embedded.
        if (variant.isAdvertising())
            text.replace(QStringLiteral("Kartini/"), variant.pageFolderPrefix());
        return Value(text);
    };
    using namespace settings;
    put(settings, TemplateA1, block("A1"));
    put(settings, SiteTitle, Value(u16(sample.title)));
    put(settings, TemplateA3, block("A3"));
    put(settings, TemplateA5, block("A5"));
    // Both sheets hold one variant of A8 each; either site's generator picks the sheet by
    // the layout check box: SABIRANE for the column under the title, SABIRANE1 for the
    // text over the picture.
    put(settings, LayoutBlock, block(variant.isAdvertising() ? "A8-over" : "A8-column"));
    put(settings, TypeText, Value(u16(sample.typeText)));
    put(settings, SiteTitleCopy, Value(u16(sample.title)));
    put(settings, MenuBlock, block("A14"));
    put(settings, PictureTextBlock, block("A16"));
    put(settings, MainTextBlock, block("A18"));
    put(settings, FrontPageText, Value(u16(sample.frontText)));
    put(settings, TemplateA20, block("A20"));

    put(settings, LinkBefore, block("B11"));
    put(settings, LinkAddress, Value(u16(sample.otherSite)));
    put(settings, LinkAfter, block("D11"));
    put(settings, LinkHint, Value(u16(sample.otherSiteHint)));

    // The numbered lines: layer styles, then the page script's tables of layers, buttons,
    // visited buttons and object counts.
    const auto numbered = [&](const NumberedBlock &b, const char *prefix, const char *suffix) {
        // Only the text before and after each number is stored here; for LayerStyles these are
        // "#centerLayer" and " {overflow: auto; display: none;}", and no number is written between
        // them.
        put(settings, b.prefix, Value(QString::fromLatin1(prefix)));
        put(settings, b.suffix, Value(QString::fromLatin1(suffix)));
    };
    numbered(LayerStyles, "#centerLayer", " {overflow: auto; display: none;}");
    numbered(NumberedBlocks[0], "SLOEVE.push(\"centerLayer", "\");");
    numbered(NumberedBlocks[1], "BUTONI.push(\"menu", "\");");
    numbered(NumberedBlocks[2], "POSETENI[\"menu", "\"] = false;");
    numbered(NumberedBlocks[3], "BROI[\"centerLayer", "\"] = 0;");

    // B4 follows the catalogue as the user edits it in a spreadsheet program; the
    // generator counts the used blocks itself anyway.
    Cell &count = settings.cellForWrite(TypeCount.row, TypeCount.column);
    // The formula counts the non-empty cells in the catalogue's name row on the sheet at
    // catalogueSheetIndex. The value is set alongside it, so the cell already holds the count, 2
    // for either sample site, without the formula being evaluated.
    count.formula = xls::countaFormula(xls::CellRange::row(catalogue::NameRow), catalogueSheetIndex);
    count.value = Value(typeCount);

    const bool ad = variant.isAdvertising();
    // Both sites use the same fonts, sizes and flags; only the colours depend on the variant.
    writeStyle(settings, TitleStyle, {QStringLiteral("Georgia"), 34, true, false, ad ? QStringLiteral("8E2453") : QStringLiteral("6B3A24")});
    writeStyle(settings, ObjectListStyle, {QStringLiteral("Verdana"), 15, false, false, ad ? QStringLiteral("4A2333") : QStringLiteral("3D2B22")});
    writeStyle(settings, PictureTextStyle, {QStringLiteral("Georgia"), 18, false, true, ad ? QStringLiteral("5B2140") : QStringLiteral("4A2C1E")});
    writeStyle(settings, MainTextStyle, {QStringLiteral("Verdana"), 15, false, false, ad ? QStringLiteral("33262B") : QStringLiteral("2E2622")});

    // The background is written both as RRGGBB text and as the editor's number, in the same way as
    // the style colours.
    const QString background = ad ? QStringLiteral("FBF1F4") : QStringLiteral("F4EEE6");
    put(settings, LinkPictureExtension, Value(QStringLiteral("gif")));
    put(settings, BackgroundHex, Value(background));
    put(settings, BackgroundColour, Value(double(colourNumber(background))));
    put(settings, PictureTextLayout, Value(0));
    // B1, the server path, stays empty: the page refers to its pictures relatively.
}

// Type t fills a block of columns starting at sampleTypeColumn(t), which is 1 for the first type
// and 7 for the second. Object o goes on row catalogue::objectRow(o), with its fields at fixed
// offsets from the block's first column.
void fillCatalogue(Sheet &catalogue, const Variant &variant)
{
    const site::SampleSite &sample = site::sampleSite(variant.isAdvertising());
    QSet<QString> pictures;
    for (int t = 0; t < int(sample.types.size()); ++t) {
        const site::SampleType &type = sample.types[size_t(t)];
        const int c = site::sampleTypeColumn(t);
        catalogue.setValue(catalogue::NameRow, c, Value(u16(type.name)));
        for (int o = 0; o < int(type.objects.size()); ++o) {
            const site::SampleObject &object = type.objects[size_t(o)];
            const int r = catalogue::objectRow(o);
            catalogue.setValue(r, c + catalogue::ObjectName, Value(u16(object.name)));
            // Link columns are written only for variants with object links; for other variants
            // those cells stay empty.
            if (variant.hasObjectLinks) {
                catalogue.setValue(r, c + catalogue::LinkServerPath, Value(u16(object.linkServer)));
                catalogue.setValue(r, c + catalogue::LinkFileName, Value(u16(object.linkFile)));
            }
            catalogue.setValue(r, c + catalogue::PictureText, Value(u16(object.pictureText)));
            catalogue.setValue(r, c + catalogue::MainText, Value(u16(object.mainText)));
            // Collects the picture names the samples imply, as row_column.JPG with column c +
            // slot. Example: an object in the first type (c = 1) with 2 pictures on row r gives
            // r_2.JPG and r_3.JPG; refreshMarkup is told that exactly these files exist.
            for (int slot = 1; slot <= object.pictureCount; ++slot)
                pictures.insert(QStringLiteral("%1_%2.JPG").arg(r).arg(c + slot));
        }
    }
    // The markup cells as the editor leaves them, so that the workbook is complete before
    // anything is generated.
    refreshMarkup(catalogue, variant, [&](const QString &file) { return pictures.contains(file); });
}

// Copies the embedded files of one picture folder, keeping files already there.
void copyPictureFolder(const QString &siteFolder, const QString &pictureFolder)
{
    // The target folder is made first, and its failure throws before any file is read.
    const QString target = siteFolder + QLatin1Char('/') + pictureFolder;
    if (!QDir().mkpath(target))
        throw WorkbookError(QStringLiteral("Папката „%1“ не може да бъде създадена.").arg(QDir::toNativeSeparators(target)));
    QDirIterator it(QStringLiteral(":/siteart/") + pictureFolder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString to = target + QLatin1Char('/') + it.fileName();
        // An existing file of the same name is skipped, so pictures already in the folder survive
        // a rerun.
        if (QFileInfo::exists(to))
            continue;
        QFile from(it.filePath());
        if (!from.open(QIODevice::ReadOnly))
            throw WorkbookError(QStringLiteral("Вграденият файл „%1“ не може да бъде прочетен.").arg(it.fileName()));
        writeFileAtomically(to, from.readAll(), false);
    }
}

} // namespace

// One final line break is dropped, then any CR LF is reduced to LF before LF becomes CR LF, so
// existing CR LF pairs are not doubled. Example: "a\r\nb\n" becomes "a\r\nb" and never "a\r\r\nb".
QString templateBlock(const QString &name)
{
    initSiteResources();
    QFile f(QStringLiteral(":/site/page/") + name + QStringLiteral(".html"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

std::unique_ptr<Workbook> defaultWorkbook()
{
    auto wb = Workbook::createNew(SheetNames);
    // The catalogue variant is filled before the advertising one; each writes only its own
    // catalogue and settings sheets.
    for (const Variant *variant : {&Variant::catalogue(), &Variant::advertising()}) {
        Sheet &catalogue = wb->sheet(variant->catalogueSheet);
        fillCatalogue(catalogue, *variant);
        fillSettings(wb->sheet(variant->settingsSheet), *variant, int(SheetNames.indexOf(variant->catalogueSheet)),
                     int(site::sampleSite(variant->isAdvertising()).types.size()));
    }
    return wb;
}

void createDefaultSite(const QString &folder)
{
    initSiteResources();
    // This check comes before any folder is made, so a refused call creates and writes nothing.
    if (!findWorkbookFile(folder).isEmpty())
        throw WorkbookError(QStringLiteral("Папката „%1“ вече съдържа Baza.xls. Сайтът по подразбиране се "
                                           "създава само в папка без работна книга; съществуващата не е променена.")
                                .arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkpath(folder))
        throw WorkbookError(QStringLiteral("Папката „%1“ не може да бъде създадена.").arg(QDir::toNativeSeparators(folder)));
    // Pictures are copied before the workbook exists, so a failure here leaves no Baza.xls for the
    // check above to refuse on the next run.
    for (const Variant *variant : {&Variant::catalogue(), &Variant::advertising()})
        copyPictureFolder(folder, variant->pictureFolder);
    const auto wb = defaultWorkbook();
    // The workbook is built only after both picture folders are in place and is written under the
    // fixed WorkbookFileName.
    wb->saveCopyAs(QDir(folder).filePath(WorkbookFileName));
}

} // namespace veltor

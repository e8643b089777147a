#include "generator/refresh.h"

#include "generator/composition.h"
#include "generator/page.h"
#include "variants/variant.h"
#include "workbook/catalogue.h"
#include "workbook/picturefolder.h"

namespace veltor {

namespace {

// "3_2.JPG" into a reused buffer, as PictureFolder::objectPictureFile spells it.
void setPictureFile(QString &out, int row, int column)
{
    out.resize(0);
    out.append(QString::number(row));
    out.append(QLatin1Char('_'));
    out.append(QString::number(column));
    out.append(QLatin1StringView(".JPG"));
}

} // namespace

bool writeCell(Sheet &sheet, int row, int column, const Value &value)
{
    // Sheet::setValue ignores the same write; the question here is whether it will.
    const Cell *old = sheet.cell(row, column);
    if (old ? !old->formula && old->value == value : value.type() == Value::Type::Empty)
        return false;
    sheet.setValue(row, column, value);
    return true;
}

int refreshMarkup(Sheet &sheet, const Variant &variant, const PictureExists &pictureExists,
                  const std::function<void(int row, int column)> &beforeObject)
{
    using namespace catalogue;
    int changed = 0;
    const QString prefix = variant.pageFolderPrefix();
    const QString sound = variant.soundReference();
    // Reused for every object: the slots' file names and page references, and the line.
    QString files[4];
    QString references[4];
    QString line;
    const QList<int> blocks = usedTypeBlocks(sheet);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const int c = blocks.at(i);
        changed += writeCell(sheet, LayerRow, c, Value(layerMarkup(int(i) + 1)));
        for (int r = FirstObjectRow; r <= LastObjectRow; ++r) {
            const Cell *nameCell = sheet.cell(r, c + ObjectName);
            if (!nameCell || nameCell->value.isEmpty())
                break;
            if (beforeObject)
                beforeObject(r, c);
            ObjectFields object;
            object.row = r;
            object.column = c;
            object.name = sheet.text(r, c + ObjectName);
            if (variant.hasObjectLinks) {
                object.linkServerPath = sheet.text(r, c + LinkServerPath);
                object.linkFileName = sheet.text(r, c + LinkFileName);
            }
            object.pictureText = sheet.text(r, c + PictureText);
            object.mainText = sheet.text(r, c + MainText);
            for (int slot = 0; slot < 4; ++slot) {
                setPictureFile(files[slot], r, c + 1 + slot);
                references[slot].resize(0);
                references[slot].append(prefix);
                references[slot].append(files[slot]);
            }
            // Slot 1 is never looked up (every listed object gets a first picture); a missing
            // slot 2 or 3 shows slot 1, a missing slot 4 what slot 2 shows.
            const QString &p1 = references[0];
            const QString &p2 = pictureExists(files[1]) ? references[1] : p1;
            const QString &p3 = pictureExists(files[2]) ? references[2] : p1;
            const QString &p4 = pictureExists(files[3]) ? references[3] : p2;
            line.resize(0);
            appendObjectLinkLine(line, variant, object, {p1, p2, p3, p4, sound});
            const Cell *old = sheet.cell(r, c + LinkLine);
            if (old && !old->formula && old->value.type() == Value::Type::Text && old->value.text() == line)
                continue;
            // The cell keeps this buffer; the next line gets a fresh one.
            sheet.setValue(r, c + LinkLine, Value(line));
            ++changed;
        }
    }
    return changed;
}

int refreshMarkup(Sheet &sheet, const Variant &variant, PictureFolder &pictures, bool copyPlaceholder,
                  const std::function<void()> &eachObject)
{
    const PictureFolder::Pass pass(pictures);
    const QString placeholder = copyPlaceholder ? pictures.find(picturefiles::Placeholder.toString()) : QString();
    QString slot1;
    auto beforeObject = [&](int row, int column) {
        if (eachObject)
            eachObject();
        if (placeholder.isEmpty())
            return;
        setPictureFile(slot1, row, column + 1);
        if (!pictures.containsFile(slot1))
            pictures.copyInto(placeholder, slot1); // within the pass a failed copy stops the generation
    };
    return refreshMarkup(
        sheet, variant, [&](const QString &fileName) { return pictures.containsFile(fileName); },
        placeholder.isEmpty() && !eachObject ? std::function<void(int, int)>() : beforeObject);
}

} // namespace veltor

#include "generator/refresh.h"

#include "generator/composition.h"
#include "generator/page.h"
#include "variants/variant.h"
#include "workbook/catalogue.h"
#include "workbook/picturefolder.h"

namespace veltor {

void refreshMarkup(Sheet &sheet, const Variant &variant, const PictureExists &pictureExists,
                   const std::function<void(int row, int column)> &beforeObject)
{
    using namespace catalogue;
    const QList<int> blocks = usedTypeBlocks(sheet);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const int c = blocks.at(i);
        sheet.setValue(LayerRow, c, Value(layerMarkup(int(i) + 1)));
        for (int r = FirstObjectRow; r <= LastObjectRow; ++r) {
            const QList<Value> cells = sheet.rowValues(r, c, c + MainText);
            if (cells.at(ObjectName).isEmpty())
                break;
            if (beforeObject)
                beforeObject(r, c);
            ObjectFields object;
            object.row = r;
            object.column = c;
            object.name = cells.at(ObjectName).toText();
            if (variant.hasObjectLinks) {
                object.linkServerPath = cells.at(LinkServerPath).toText();
                object.linkFileName = cells.at(LinkFileName).toText();
            }
            object.pictureText = cells.at(PictureText).toText();
            object.mainText = cells.at(MainText).toText();
            const SlotReferences pictures =
                slotReferences(variant, r, c, pictureExists(PictureFolder::objectPictureFile(r, c + 2)),
                               pictureExists(PictureFolder::objectPictureFile(r, c + 3)), pictureExists(PictureFolder::objectPictureFile(r, c + 4)));
            sheet.setValue(r, c + LinkLine, Value(objectLinkLine(variant, object, pictures)));
        }
    }
}

void refreshMarkup(Sheet &sheet, const Variant &variant, PictureFolder &pictures, bool copyPlaceholder,
                   const std::function<void()> &eachObject)
{
    const PictureFolder::Pass pass(pictures);
    const QString placeholder = copyPlaceholder ? pictures.find(picturefiles::Placeholder.toString()) : QString();
    auto beforeObject = [&](int row, int column) {
        if (eachObject)
            eachObject();
        if (placeholder.isEmpty())
            return;
        const QString slot1 = PictureFolder::objectPictureFile(row, column + 1);
        if (!pictures.exists(slot1))
            pictures.copyInto(placeholder, slot1); // silent, as every copy into the folder
    };
    refreshMarkup(
        sheet, variant, [&](const QString &fileName) { return pictures.exists(fileName); },
        placeholder.isEmpty() && !eachObject ? std::function<void(int, int)>() : beforeObject);
}

} // namespace veltor

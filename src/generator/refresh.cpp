#include "generator/refresh.h"

#include "generator/composition.h"
#include "generator/page.h"
#include "variants/variant.h"
#include "workbook/catalogue.h"

namespace veltor {

namespace {

QString slotFileName(int row, int column)
{
    return QString::number(row) + QLatin1Char('_') + QString::number(column) + QStringLiteral(".JPG");
}

} // namespace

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
                slotReferences(variant, r, c, pictureExists(slotFileName(r, c + 2)),
                               pictureExists(slotFileName(r, c + 3)), pictureExists(slotFileName(r, c + 4)));
            sheet.setValue(r, c + LinkLine, Value(objectLinkLine(variant, object, pictures)));
        }
    }
}

} // namespace veltor

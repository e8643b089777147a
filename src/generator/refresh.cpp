#include "generator/refresh.h"

#include "generator/composition.h"
#include "generator/page.h"
#include "variants/variant.h"
#include "workbook/sheet.h"

namespace veltor {

namespace {

constexpr int LastObjectRow = 1500;

QString slotFileName(int row, int column)
{
    return QString::number(row) + QLatin1Char('_') + QString::number(column) + QStringLiteral(".JPG");
}

} // namespace

void refreshMarkup(Sheet &catalogue, const Variant &variant, const PictureExists &pictureExists,
                   const std::function<void(int row, int column)> &beforeObject)
{
    const QList<int> blocks = usedTypeBlocks(catalogue);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const int c = blocks.at(i);
        catalogue.setValue(1, c, Value(layerMarkup(int(i) + 1)));
        for (int r = 3; r <= LastObjectRow; ++r) {
            const QList<Value> cells = catalogue.rowValues(r, c, c + 5);
            if (cells.at(0).isEmpty())
                break;
            if (beforeObject)
                beforeObject(r, c);
            ObjectFields object;
            object.row = r;
            object.column = c;
            object.name = cells.at(0).toText();
            if (variant.hasObjectLinks) {
                object.linkServerPath = cells.at(2).toText();
                object.linkFileName = cells.at(3).toText();
            }
            object.pictureText = cells.at(4).toText();
            object.mainText = cells.at(5).toText();
            const SlotReferences pictures =
                slotReferences(variant, r, c, pictureExists(slotFileName(r, c + 2)),
                               pictureExists(slotFileName(r, c + 3)), pictureExists(slotFileName(r, c + 4)));
            catalogue.setValue(r, c + 1, Value(objectLinkLine(variant, object, pictures)));
        }
    }
}

} // namespace veltor

/*
 * Runs the shared markup refresh against a real picture folder. When a placeholder is wanted and
 * its path is not empty, each listed object without a slot-1 JPG gets a copy before its pictures
 * are checked.
 */
#include "generator/refresh.h"

#include "workbook/picturefolder.h"

namespace veltor {

void refreshMarkup(Sheet &catalogue, const Variant &variant, PictureFolder &pictures, bool copyPlaceholder)
{
    const QString placeholder = copyPlaceholder ? pictures.find(QStringLiteral("P.jpg")) : QString();
    auto givePlaceholder = [&](int row, int column) {
        const QString slot1 = PictureFolder::pictureName(row, column + 1) + QStringLiteral(".JPG");
        if (!pictures.exists(slot1))
            pictures.copyInto(placeholder, slot1); // silent, as every copy into the folder
    };
    refreshMarkup(
        catalogue, variant, [&](const QString &fileName) { return pictures.exists(fileName); },
        placeholder.isEmpty() ? std::function<void(int, int)>() : givePlaceholder);
}

} // namespace veltor

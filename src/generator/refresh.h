#pragma once

#include <QString>
#include <functional>

namespace veltor {

class PictureFolder;
class Sheet;
class Value;
struct Variant;

// Writes `value` into the cell unless the cell already holds it (Sheet::setValue leaves
// the workbook unmodified then); true when the cell changed.
bool writeCell(Sheet &sheet, int row, int column, const Value &value);

// Whether the picture folder holds a file of this name ("3_2.JPG"), in any letter case.
using PictureExists = std::function<bool(const QString &fileName)>;

// The refresh before generation, shared by the editor's walk and the generation without a
// window. Every used type block gets its layer markup in row 1, numbered by its position
// among the used blocks (its place in the type list and on the page); every object the
// editor lists (rows 3 to 1500, down to the first empty name) gets its link markup line
// rebuilt in column c+1 from its cells and from which of its picture files exist. Every
// line is rebuilt, also where the name did not change.
// `beforeObject`, when given, runs for each listed object (row, block column) before its
// pictures are looked at. Returns how many cells changed: none when every line already
// stood as it is rebuilt.
int refreshMarkup(Sheet &catalogue, const Variant &variant, const PictureExists &pictureExists,
                  const std::function<void(int row, int column)> &beforeObject = {});

// The same over the site's picture folder. With `copyPlaceholder`, an object without a
// slot-1 picture gets a copy of the placeholder P.jpg there first, as selecting it in the
// editor does, so that the page's first picture of every object exists. `eachObject`, when
// given, runs once per listed object (the window shows progress and handles events there).
int refreshMarkup(Sheet &catalogue, const Variant &variant, PictureFolder &pictures, bool copyPlaceholder,
                  const std::function<void()> &eachObject = {});

} // namespace veltor

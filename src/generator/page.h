#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace veltor {

class Sheet;
class Workbook;
struct Variant;

// First columns of the used type blocks (row 2 of the block's first column not empty),
// left to right. The page numbers its types in this order: free blocks between used ones
// take no number.
QList<int> usedTypeBlocks(const Sheet &catalogue);

// The page reads object lines down to this row.
inline constexpr int LastPageObjectRow = 1000;

// The layout check box Check1 as the editor's loading sets it: ticked when A24 of the
// site's own settings sheet holds 1.
bool layoutCheckFromSettings(const Sheet &ownSettings);

// Empties the generator's work cells before a run: A15 and A17. A4, A6, A7, A9 and A10 are
// not emptied first: ZAPIHI_INDEX writes their whole text at once, so a run that rebuilds
// them as they were leaves the workbook unmodified (and then it is not saved again).
// True when one of them held something.
bool clearWorkCells(Sheet &settings);

// Composes the page of the variant's site from its settings and catalogue sheets and
// returns its text; the page writer writes it. Rebuilds the work cells A4, A6, A7, A9, A10
// and A11 of the settings sheet. A8 comes from SABIRANE when `layoutChecked` (Check1) is
// set and from SABIRANE1 when it is clear, in both editors. The types are the used type
// blocks, counted here (B4 is not trusted); each type's objects are read down to the first
// empty name or link line, at most to row 1000, so that the page shows the objects the
// editor lists. Throws WorkbookError when a sheet is missing.
QString ZAPIHI_INDEX(Workbook &workbook, const Variant &variant, bool layoutChecked);

// The same page already in Windows-1251, as encodeWindows1251(ZAPIHI_INDEX(...)) gives it,
// composed and encoded in one pass without the page's text at full size. `expectedSize`
// is room to reserve for the bytes (the previous page's size, for example). `changedCells`,
// when given, tells whether a work cell changed; `eachType`, when given, runs after each
// type's layer (a window handles its events there).
QByteArray composePage(Workbook &workbook, const Variant &variant, bool layoutChecked, qsizetype expectedSize = 0,
                       bool *changedCells = nullptr, const std::function<void()> &eachType = {});

} // namespace veltor

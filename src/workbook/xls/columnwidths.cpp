#include "workbook/xls/columnwidths.h"

#include "workbook/workbook.h"
#include "workbook/xls/biff.h"

namespace veltor::xls {

namespace {
constexpr quint16 ColInfo = 0x007D, StandardWidth = 0x0099;
constexpr quint16 HiddenColumn = 0x0001;
} // namespace

ColumnWidths storedColumnWidths(const Workbook &workbook, const QString &sheetName)
{
    ColumnWidths widths;
    const auto &source = workbook.source();
    if (!source)
        return widths;
    for (const SheetSource &sheet : source->sheets) {
        if (sheet.name.compare(sheetName, Qt::CaseInsensitive) != 0)
            continue;
        int depth = 0;
        bool haveStandard = false;
        for (const Record &r : sheet.records) {
            depth += r.type == rt::Bof ? 1 : r.type == rt::Eof ? -1 : 0;
            if (depth != 1) // an embedded chart's records are not the sheet's
                continue;
            if (r.type == rt::Dimensions || isCellTableRecord(r.type))
                break; // the widths come before the cells

            if (r.type == StandardWidth && r.data.size() >= 2) {
                widths.standard = readU16(r.data, 0);
                haveStandard = true;
            } else if (r.type == rt::DefColWidth && r.data.size() >= 2 && !haveStandard) {
                // Counted in characters, without the cell margins the standard width includes.
                widths.standard = readU16(r.data, 0) * 256;
            } else if (r.type == ColInfo && r.data.size() >= 10) {
                const int first = readU16(r.data, 0), last = readU16(r.data, 2);
                const int width = (readU16(r.data, 8) & HiddenColumn) ? 0 : readU16(r.data, 4);
                // The format allows 256 columns; a last column of 256 is a known writer habit.
                for (int c = first; c <= std::min(last, 255); ++c)
                    widths.columns.insert(c + 1, width);
            }
        }
        break;
    }
    return widths;
}

} // namespace veltor::xls

#include "workbook/xls/formula.h"

#include "workbook/error.h"
#include "workbook/xls/biff.h"

namespace veltor::xls {

namespace {

// Token ids; the class bits pick reference (0x20) or value (0x40) operands.
constexpr quint8 tRefV = 0x44, tArea = 0x25, tRef3dV = 0x5A, tArea3d = 0x3B, tFuncVarV = 0x42;
constexpr quint16 FuncSum = 4, FuncCounta = 169;
// Formulas we write are recalculated by the program that opens the file.
constexpr quint16 AlwaysCalc = 0x0001;

void checkCell(int row, int column)
{
    if (row < 1 || row > Sheet::MaxRows || column < 1 || column > Sheet::MaxColumns)
        throw WorkbookError(QStringLiteral("Формулата сочи клетка ред %1, колона %2, която е извън листа.")
                                .arg(row).arg(column));
}

// Column field of a reference: relative row and column, as typed in a spreadsheet.
quint16 relativeColumn(int column)
{
    return quint16((column - 1) | 0xC000);
}

QByteArray area(const CellRange &r, int sheet)
{
    checkCell(r.firstRow, r.firstColumn);
    checkCell(r.lastRow, r.lastColumn);
    ByteWriter w;
    if (sheet == SameSheet)
        w.u8(tArea);
    else
        w.u8(tArea3d).u16(quint16(sheet));
    return w.u16(quint16(r.firstRow - 1)).u16(quint16(r.lastRow - 1))
        .u16(relativeColumn(r.firstColumn)).u16(relativeColumn(r.lastColumn));
}

std::shared_ptr<const Formula> make(const QByteArray &rgce)
{
    auto f = std::make_shared<Formula>();
    f->tokens = ByteWriter().u16(quint16(rgce.size())).bytes(rgce);
    f->options = AlwaysCalc;
    return f;
}

std::shared_ptr<const Formula> function(quint16 id, const CellRange &range, int sheet)
{
    return make(ByteWriter().bytes(area(range, sheet)).u8(tFuncVarV).u8(1).u16(id));
}

} // namespace

std::shared_ptr<const Formula> referenceFormula(int row, int column, int sheet)
{
    checkCell(row, column);
    ByteWriter w;
    if (sheet == SameSheet)
        w.u8(tRefV);
    else
        w.u8(tRef3dV).u16(quint16(sheet));
    return make(w.u16(quint16(row - 1)).u16(relativeColumn(column)));
}

std::shared_ptr<const Formula> sumFormula(const CellRange &range, int sheet)
{
    return function(FuncSum, range, sheet);
}

std::shared_ptr<const Formula> countaFormula(const CellRange &range, int sheet)
{
    return function(FuncCounta, range, sheet);
}

} // namespace veltor::xls

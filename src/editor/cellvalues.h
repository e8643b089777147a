#pragma once

#include "workbook/value.h"

namespace veltor {

// How the editor turns a cell into a number, an integer or a logical, the way the original
// conversions did: an empty cell is 0 or false, a number is itself, a text must spell a
// number (or TRUE/FALSE for a logical); anything else throws EditorFailure.
double cellNumber(const Value &v);
// The integer part (rounded towards minus infinity), as a font size is taken.
int cellIntegerPart(const Value &v);
// Rounded to the nearest whole number, as a colour number is taken.
long cellWholeNumber(const Value &v);
bool cellLogical(const Value &v);

} // namespace veltor

#pragma once

#include <QString>

namespace veltor {

// A1 addresses: "B12" is row 12, column 2. Rows and columns count from 1.
struct CellAddress {
    int row = 0;
    int column = 0;
};

// Throws WorkbookError for text that is not an A1 address.
CellAddress parseA1(const QString &address);
QString formatA1(int row, int column);
QString columnLetters(int column);

} // namespace veltor

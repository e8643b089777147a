/*
 * Converts between A1 text and 1-based row and column numbers. The column letters are read in
 * bijective base 26, where A is 1 and Z is 26.
 */
#include "workbook/address.h"

#include "workbook/error.h"

namespace veltor {

CellAddress parseA1(const QString &address)
{
    // Normalising first means "$b$12 " parses the same as "B12".
    const QString a = address.trimmed().toUpper().remove(QLatin1Char('$'));
    int i = 0;
    qint64 column = 0;
    // At most four letters are read; a fifth letter is not a digit, so it fails the check below.
    while (i < a.size() && a[i] >= QLatin1Char('A') && a[i] <= QLatin1Char('Z') && i < 4) {
        column = column * 26 + (a[i].unicode() - 'A' + 1);
        ++i;
    }
    qint64 row = 0;
    const int digitsStart = i;
    // At most eight digits, so the row fits an int; a ninth digit is left unread and fails the end
    // check.
    while (i < a.size() && a[i].isDigit() && i - digitsStart < 8) {
        row = row * 10 + a[i].digitValue();
        ++i;
    }
    // For example, "12" has no column, "B" no digits, "B1X" trailing text and "B0" row 0: each one
    // throws.
    if (column == 0 || i == digitsStart || i != a.size() || row < 1)
        throw WorkbookError(QStringLiteral("Невалиден адрес на клетка: „%1“.").arg(address));
    return {int(row), int(column)};
}

QString columnLetters(int column)
{
    QString s;
    while (column > 0) {
        // For example, 28: rem 1 gives B, column becomes 1; rem 0 gives A, column becomes 0: "AB".
        // A column of 0 or less gives an empty string.
        const int rem = (column - 1) % 26;
        s.prepend(QChar(u'A' + rem));
        column = (column - 1) / 26;
    }
    return s;
}

QString formatA1(int row, int column)
{
    return columnLetters(column) + QString::number(row);
}

} // namespace veltor

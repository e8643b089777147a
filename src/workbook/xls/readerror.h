#pragma once

#include "workbook/error.h"

#include <QString>

// The reasons a workbook file cannot be read safely, worded once for the whole reader.
namespace veltor::xls {

// `where` says what is wrong and where, as the second half of a sentence.
inline WorkbookError damaged(const QString &where)
{
    return WorkbookError(QStringLiteral("Файлът е повреден: %1.").arg(where));
}

inline WorkbookError encrypted()
{
    return WorkbookError(QStringLiteral("Работната книга е защитена с парола (шифрована) и не може да бъде прочетена. "
                                        "Премахнете паролата в Excel и я запишете отново."));
}

inline WorkbookError olderVersion()
{
    return WorkbookError(QStringLiteral("Работната книга е записана в стара версия на Excel (5.0/95 или по-стара). "
                                        "Запишете я в Excel като „Работна книга на Excel 97–2003“ (.xls)."));
}

// "запис 0x00FD на позиция 1234 в листа „TABLICA“": a record named in a message.
inline QString recordPlace(quint16 type, qsizetype offset, const QString &area)
{
    return QStringLiteral("запис 0x%1 на позиция %2 в %3")
        .arg(QStringLiteral("%1").arg(type, 4, 16, QLatin1Char('0')).toUpper()).arg(offset).arg(area);
}

} // namespace veltor::xls

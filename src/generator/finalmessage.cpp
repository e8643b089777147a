#include "generator/finalmessage.h"

#include "generator/composition.h"
#include "generator/pagewriter.h"
#include "variants/variant.h"

namespace veltor {

QString finalMessageTitle()
{
    return QStringLiteral("СВЪРШЕНА РАБОТА!");
}

QString finalMessageText(const Variant &variant, const QString &fileName)
{
    return QStringLiteral("ВАШИЯТ  САЙТ  БЕ  УСПЕШНО  СЪЗДАДЕН !") + crlf() + crlf() + variant.uploadFolderLine()
        + crlf() + QStringLiteral("            и файла:  ''") + pageFileName(fileName) + QStringLiteral("''.");
}

} // namespace veltor

/*
 * Builds the end-of-run title and text: the variant's upload-folder line, the page file name, and
 * a note picked from the run's outcome.
 */
#include "generator/finalmessage.h"

#include "generator/composition.h"
#include "generator/pagewriter.h"
#include "variants/variant.h"

namespace veltor {

QString finalMessageTitle()
{
    return QStringLiteral("СВЪРШЕНА РАБОТА!");
}

QString finalMessageText(const Variant &variant, const QString &fileName, const GenerationOutcome &outcome)
{
    QString text = QStringLiteral("ВАШИЯТ  САЙТ  БЕ  УСПЕШНО  СЪЗДАДЕН !") + crlf() + crlf() + variant.uploadFolderLine()
        + crlf() + QStringLiteral("            и файла:  ''") + pageFileName(fileName) + QStringLiteral("''.");
    // A page found identical adds a note, the longer one when no cell changed either; a rewritten
    // page adds none.
    if (outcome.pageSame && !outcome.cellsChanged)
        text += crlf() + crlf()
            + QStringLiteral("Няма промени след последното създаване: страницата е същата, а работната книга "
                             "не е променена.");
    else if (outcome.pageSame)
        text += crlf() + crlf() + QStringLiteral("Страницата е същата като досега.");
    return text;
}

} // namespace veltor

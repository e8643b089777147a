/*
 * Turns the user's answer into the page's file name and path, and writes the Windows-1251 bytes
 * there. pageNameProblem checks the name in a fixed order and returns the first Bulgarian reason.
 * pagePath throws that reason as a WorkbookError. writePageBytes calls pagePath before touching
 * the disk, skips a file that already holds the same bytes, and otherwise replaces the file
 * through writeFileAtomically, adding a note to any failure.
 */
#include "generator/pagewriter.h"

#include "generator/pageencoder.h"
#include "workbook/error.h"
#include "workbook/safefile.h"

#include <QDir>
#include <QFile>

namespace veltor {

namespace {

// Only the part before the first dot counts, trimmed and upper-cased: "com3.txt" gives "COM3",
// four letters ending in 1 to 9, so it is refused; "COM0" and "COM10" pass.
bool isReservedDeviceName(const QString &name)
{
    // Windows ignores what follows the first dot and trailing spaces when it checks these.
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(QStringLiteral("COM")) || base.startsWith(QStringLiteral("LPT")))
        && base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
}

} // namespace

QByteArray encodeWindows1251(const QString &page)
{
    QByteArray out;
    // Room for one byte per UTF-16 unit, plus a sixteenth for the longer references of characters
    // the code page lacks.
    out.reserve(page.size() + page.size() / 16);
    appendWindows1251(out, page);
    return out;
}

QString pageFileName(const QString &name)
{
    return name.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".html");
}

QString pageNameProblem(const QString &name)
{
    // Built before the checks so that each message can quote the name as it will be saved.
    const QString file = QStringLiteral("„") + pageFileName(name) + QStringLiteral("“");
    if (name.trimmed().isEmpty())
        return QStringLiteral("Моля въведете име за файла: празно име не може да бъде име на страницата.");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("Името %1 съдържа „/“ или „\\“. Страницата се записва само в папката на сайта: "
                              "въведете име без папки.").arg(file);
    if (name.contains(QStringLiteral("..")))
        return QStringLiteral("Името %1 съдържа „..“. Въведете име без две поредни точки.").arg(file);
    for (const QChar ch : name) {
        // Refuses C0 controls, DEL and the C1 range 0x80 to 0x9F.
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || (ch.unicode() >= 0x80 && ch.unicode() < 0xA0))
            return QStringLiteral("Името на файла съдържа управляващ знак (например нов ред или табулация). "
                                  "Въведете име само с видими знаци.");
    }
    for (const QChar ch : QStringLiteral("<>:\"|?*")) {
        if (name.contains(ch))
            return QStringLiteral("Името %1 съдържа знака „%2“, който не е позволен в имената на файлове. "
                                  "Не използвайте знаците < > : \" | ? *.").arg(file, ch);
    }
    // Runs after the character checks, so a lone surrogate, which none of them catches, still gets
    // its own message.
    if (!name.isValidUtf16())
        return QStringLiteral("Името на файла съдържа непълен знак. Въведете името отново.");
    if (isReservedDeviceName(name))
        return QStringLiteral("Името %1 е запазено за устройство в Windows и не може да бъде име на файл. "
                              "Изберете друго име.").arg(file);
    // The limit counts UTF-8 bytes including the extension, so "index" counts as 10 bytes.
    if (pageFileName(name).toUtf8().size() > 200)
        return QStringLiteral("Името %1 е твърде дълго: позволени са до 200 байта заедно с „.html“.").arg(file);
    return QString();
}

QString pagePath(const QString &siteFolder, const QString &name)
{
    const QString problem = pageNameProblem(name);
    if (!problem.isEmpty())
        throw WorkbookError(QStringLiteral("Страницата не е записана. ") + problem);
    return QDir(siteFolder).filePath(pageFileName(name));
}

QString writePage(const QString &siteFolder, const QString &name, const QString &page)
{
    return writePageBytes(siteFolder, name, encodeWindows1251(page));
}

QString writePageBytes(const QString &siteFolder, const QString &name, const QByteArray &bytes, bool *unchanged)
{
    const QString path = pagePath(siteFolder, name);
    if (unchanged)
        *unchanged = false;
    // Sizes are compared first, so a file of another size is never read; a missing file fails the
    // open even against empty bytes.
    if (QFile old(path); old.size() == bytes.size() && old.open(QIODevice::ReadOnly) && old.readAll() == bytes) {
        if (unchanged)
            *unchanged = true;
        return path;
    }
    try {
        // Any WorkbookError is rethrown with a prefix saying that the earlier page, if there was
        // one, is unchanged.
        writeFileAtomically(path, bytes, false);
    } catch (const WorkbookError &e) {
        throw WorkbookError(QStringLiteral("Страницата не е записана; ако е имало предишна, тя е непроменена. ")
                            + e.description());
    }
    return path;
}

} // namespace veltor

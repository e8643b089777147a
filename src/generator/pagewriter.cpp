#include "generator/pagewriter.h"

#include "workbook/error.h"
#include "workbook/safefile.h"

#include <QDir>

namespace veltor {

namespace {

// Windows-1251 bytes 0x80 to 0xBF; the unassigned 0x98 stands for U+0098, as browsers
// read it. Bytes 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr char16_t UpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// The byte for a character of the code page, or 0 when the code page lacks it.
unsigned char byteFor(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<unsigned char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (UpperHalf[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

void appendReference(QByteArray &out, char32_t cp)
{
    out += "&#";
    out += QByteArray::number(quint32(cp));
    out += ';';
}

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
    out.reserve(page.size() + page.size() / 16);
    const qsizetype size = page.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = page.at(i).unicode();
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        char32_t cp = u;
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(page.at(i + 1).unicode())) {
            cp = QChar::surrogateToUcs4(u, page.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            cp = 0xFFFD;
        }
        if (const unsigned char b = byteFor(cp))
            out += char(b);
        else
            appendReference(out, cp);
    }
    return out;
}

QString pageFileName(const QString &name)
{
    return name.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".html");
}

QString pageNameProblem(const QString &name)
{
    const QString file = QStringLiteral("„") + pageFileName(name) + QStringLiteral("“");
    if (name.trimmed().isEmpty())
        return QStringLiteral("Моля въведете име за файла: празно име не може да бъде име на страницата.");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("Името %1 съдържа „/“ или „\\“. Страницата се записва само в папката на сайта: "
                              "въведете име без папки.").arg(file);
    if (name.contains(QStringLiteral("..")))
        return QStringLiteral("Името %1 съдържа „..“. Въведете име без две поредни точки.").arg(file);
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || (ch.unicode() >= 0x80 && ch.unicode() < 0xA0))
            return QStringLiteral("Името на файла съдържа управляващ знак (например нов ред или табулация). "
                                  "Въведете име само с видими знаци.");
    }
    for (const QChar ch : QStringLiteral("<>:\"|?*")) {
        if (name.contains(ch))
            return QStringLiteral("Името %1 съдържа знака „%2“, който не е позволен в имената на файлове. "
                                  "Не използвайте знаците < > : \" | ? *.").arg(file, ch);
    }
    if (!name.isValidUtf16())
        return QStringLiteral("Името на файла съдържа непълен знак. Въведете името отново.");
    if (isReservedDeviceName(name))
        return QStringLiteral("Името %1 е запазено за устройство в Windows и не може да бъде име на файл. "
                              "Изберете друго име.").arg(file);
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
    const QString path = pagePath(siteFolder, name);
    const QByteArray bytes = encodeWindows1251(page);
    try {
        writeFileAtomically(path, bytes, false);
    } catch (const WorkbookError &e) {
        throw WorkbookError(QStringLiteral("Страницата не е записана; ако е имало предишна, тя е непроменена. ")
                            + e.description());
    }
    return path;
}

} // namespace veltor

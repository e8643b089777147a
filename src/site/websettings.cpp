/*
 * Reads and writes the site's picture settings as INI keys of the "pictures" group, in the
 * settings file of the site folder. load starts from the WebSettings defaults and replaces each
 * one only with a stored value that is readable and in range. save writes every key back and
 * reports a failed write.
 */
#include "site/websettings.h"

#include "workbook/error.h"

#include <QDir>
#include <QSettings>

namespace veltor {

namespace {
QString settingsPath(const QString &siteFolder)
{
    return QDir(siteFolder).filePath(QString::fromUtf16(WebSettingsFileName));
}
} // namespace

WebSettings WebSettings::load(const QString &siteFolder)
{
    WebSettings s;
    QSettings file(settingsPath(siteFolder), QSettings::IniFormat);
    bool ok = false;
    // A missing or non-numeric key leaves ok false, so the default stays; sides outside 16 to
    // 20000 pixels are ignored the same way.
    const int side = file.value(QStringLiteral("pictures/longestSide")).toInt(&ok);
    if (ok && side >= 16 && side <= 20000)
        s.limits.longestSide = side;
    const qint64 kb = file.value(QStringLiteral("pictures/maxKilobytes")).toLongLong(&ok);
    // The file holds kilobytes, so 500 becomes 512000 bytes.
    if (ok && kb >= 10 && kb <= 100000)
        s.limits.maxBytes = kb * 1024;
    const QVariant onImport = file.value(QStringLiteral("pictures/prepareOnImport"));
    // isValid separates a missing key, which keeps the default true, from a stored false.
    if (onImport.isValid())
        s.prepareOnImport = onImport.toBool();
    return s;
}

void WebSettings::save(const QString &siteFolder) const
{
    QSettings file(settingsPath(siteFolder), QSettings::IniFormat);
    file.setValue(QStringLiteral("pictures/longestSide"), limits.longestSide);
    // Integer division: a byte limit that is not a whole number of kilobytes is written rounded
    // down.
    file.setValue(QStringLiteral("pictures/maxKilobytes"), limits.maxBytes / 1024);
    file.setValue(QStringLiteral("pictures/prepareOnImport"), prepareOnImport);
    // sync forces the write now, so status() below reflects a write error before save returns.
    file.sync();
    if (file.status() != QSettings::NoError)
        throw WorkbookError(QStringLiteral("Настройките на сайта не можаха да бъдат записани във файла „%1“.")
                                .arg(QDir::toNativeSeparators(settingsPath(siteFolder))));
}

} // namespace veltor

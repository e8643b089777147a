/*
 * Names and stores a site's publishing settings. Each file is named from the variant's name inside
 * a hidden folder within the site folder. The settings are one JSON object holding the
 * destination's fields and a map from server identity to accepted key. `load` falls back to
 * defaults when the file is missing or unreadable. `save` writes through QSaveFile, so a write
 * that fails leaves the previous file in place.
 */
#include "publish/settings.h"

#include "variants/variant.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace veltor::publish {

QString variantName(const Variant &variant)
{
    // This name appears in every file name below, e.g. "catalogue.json" and
    // "catalogue-manifest.json".
    return variant.isAdvertising() ? QStringLiteral("advertising") : QStringLiteral("catalogue");
}

QString keyIdentity(const Destination &d)
{
    // The host is lower-cased and the effective port used, so letter case in the host does not
    // create a second identity for the same server.
    return protocolName(d.protocol == Protocol::Ftps ? Protocol::Ftps : d.protocol) + QStringLiteral("://")
        + d.host.toLower() + QLatin1Char(':') + QString::number(d.effectivePort());
}

QString settingsFolder(const QString &siteFolder)
{
    // Every settings and manifest file for all variants lives in this one hidden subfolder of the
    // site folder.
    return QDir(siteFolder).filePath(QStringLiteral(".veltor-publish"));
}

QString localManifestFile(const QString &siteFolder, const Variant &variant)
{
    return QDir(settingsFolder(siteFolder)).filePath(variantName(variant) + QStringLiteral("-manifest.json"));
}

static QString settingsFile(const QString &siteFolder, const Variant &variant)
{
    return QDir(settingsFolder(siteFolder)).filePath(variantName(variant) + QStringLiteral(".json"));
}

PublishSettings PublishSettings::load(const QString &siteFolder, const Variant &variant)
{
    PublishSettings s;
    QFile file(settingsFile(siteFolder, variant));
    // A missing or unreadable file gives default settings with no accepted keys.
    if (!file.open(QIODevice::ReadOnly))
        return s;
    // Text that is not a JSON object gives an empty object, so every field below reads as empty or
    // zero.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QString protocol = root.value(QStringLiteral("protocol")).toString();
    // Any other value, including a missing "protocol", reads as plain FTP.
    s.destination.protocol = protocol == QLatin1String("sftp") ? Protocol::Sftp
        : protocol == QLatin1String("ftps")                     ? Protocol::Ftps
                                                                : Protocol::Ftp;
    s.destination.host = root.value(QStringLiteral("host")).toString();
    // A missing port reads as 0.
    s.destination.port = root.value(QStringLiteral("port")).toInt();
    s.destination.user = root.value(QStringLiteral("user")).toString();
    s.destination.folder = root.value(QStringLiteral("folder")).toString();
    s.destination.keyFile = root.value(QStringLiteral("keyFile")).toString();
    const QJsonObject keys = root.value(QStringLiteral("acceptedKeys")).toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        s.acceptedKeys.insert(it.key(), it.value().toString());
    return s;
}

bool PublishSettings::save(const QString &siteFolder, const Variant &variant) const
{
    QJsonObject keys;
    for (auto it = acceptedKeys.begin(); it != acceptedKeys.end(); ++it)
        keys.insert(it.key(), it.value());
    const QJsonObject root{{QStringLiteral("protocol"), protocolName(destination.protocol)},
                           {QStringLiteral("host"), destination.host},
                           {QStringLiteral("port"), destination.port},
                           {QStringLiteral("user"), destination.user},
                           {QStringLiteral("folder"), destination.folder},
                           {QStringLiteral("keyFile"), destination.keyFile},
                           {QStringLiteral("acceptedKeys"), keys}};
    // Creates the hidden folder on the first save; mkpath also succeeds when it already exists.
    if (!QDir().mkpath(settingsFolder(siteFolder)))
        return false;
    // QSaveFile writes to a temporary file and replaces the settings file only on commit.
    QSaveFile file(settingsFile(siteFolder, variant));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson());
    // commit returns false if any write failed, and then the old file stays.
    return file.commit();
}

} // namespace veltor::publish

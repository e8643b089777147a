#pragma once

#include "publish/destination.h"

#include <QMap>
#include <QString>

namespace veltor {
struct Variant;
}

namespace veltor::publish {

// A site's publishing settings, one per editor, kept in a hidden folder beside the workbook.
// No password is ever written here: it stays in the desktop's keyring.
struct PublishSettings {
    Destination destination;
    QMap<QString, QString> acceptedKeys; // server identity (keyIdentity) -> accepted key

    static PublishSettings load(const QString &siteFolder, const Variant &variant);
    // Returns false when the file cannot be written.
    bool save(const QString &siteFolder, const Variant &variant) const;
};

// "catalogue" or "advertising": names the variant's files and its command-line word.
QString variantName(const Variant &variant);
// protocol://host:port: keys are accepted per server, not per folder.
QString keyIdentity(const Destination &destination);
QString settingsFolder(const QString &siteFolder);
QString localManifestFile(const QString &siteFolder, const Variant &variant);

} // namespace veltor::publish

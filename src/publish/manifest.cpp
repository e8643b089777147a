#include "publish/manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace veltor::publish {

namespace {
constexpr int Version = 1;
}

QByteArray Manifest::toJson(bool withTimes) const
{
    QJsonArray list;
    for (const auto &[path, entry] : files) {
        QJsonObject file{{QStringLiteral("path"), path},
                         {QStringLiteral("size"), double(entry.size)},
                         {QStringLiteral("sha256"), QString::fromLatin1(entry.hash)}};
        if (withTimes)
            file.insert(QStringLiteral("modified"), double(entry.modified));
        list.append(file);
    }
    const QJsonObject root{{QStringLiteral("veltor-manifest"), Version},
                           {QStringLiteral("destination"), destination},
                           {QStringLiteral("written"), double(written)},
                           {QStringLiteral("files"), list}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

Manifest Manifest::fromJson(const QByteArray &json, bool *ok)
{
    Manifest m;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    const QJsonObject root = doc.object();
    const bool ours = error.error == QJsonParseError::NoError && root.value(QStringLiteral("veltor-manifest")).toInt() == Version;
    if (ok)
        *ok = ours;
    if (!ours)
        return m;
    m.destination = root.value(QStringLiteral("destination")).toString();
    m.written = qint64(root.value(QStringLiteral("written")).toDouble());
    for (const QJsonValue &value : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QStringLiteral("path")).toString();
        // A path that climbs out of the remote folder is never ours to touch.
        if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            continue;
        ManifestEntry entry;
        entry.size = qint64(file.value(QStringLiteral("size")).toDouble());
        entry.hash = file.value(QStringLiteral("sha256")).toString().toLatin1();
        entry.modified = qint64(file.value(QStringLiteral("modified")).toDouble());
        m.files[path] = entry;
    }
    return m;
}

} // namespace veltor::publish

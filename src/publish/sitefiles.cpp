#include "publish/sitefiles.h"

#include "publish/curlfailure.h"
#include "variants/variant.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace veltor::publish {

namespace {

QByteArray hashFile(const QString &path, QByteArray *contents)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TransportError(Failure::Local, failureMessage(Failure::Local, QString(), path, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (contents) {
        *contents = file.readAll();
        hash.addData(*contents);
    } else if (!hash.addData(&file)) {
        throw TransportError(Failure::Local, failureMessage(Failure::Local, QString(), path, file.errorString()));
    }
    return hash.result().toHex();
}

LocalFile describe(const QFileInfo &info, const QString &remote, const Manifest &known)
{
    LocalFile f;
    f.source = info.filePath();
    f.size = info.size();
    f.modified = info.lastModified().toMSecsSinceEpoch();
    const auto was = known.files.find(remote);
    if (was != known.files.end() && was->second.size == f.size && was->second.modified == f.modified
        && !was->second.hash.isEmpty())
        f.hash = was->second.hash;
    return f;
}

} // namespace

std::map<QString, LocalFile> collectSiteFiles(const QString &siteFolder, const Variant &variant,
                                              const Manifest &known)
{
    std::map<QString, LocalFile> files;
    const QDir site(siteFolder);
    const QByteArray reference = variant.pageFolderPrefix().toLatin1();

    // Pages: a page belongs to this site when it refers to the site's picture folder.
    for (const QFileInfo &info : site.entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.htm")},
                                                    QDir::Files | QDir::Readable, QDir::Name)) {
        LocalFile f = describe(info, info.fileName(), known);
        f.page = true;
        if (f.hash.isEmpty()) {
            QByteArray contents;
            f.hash = hashFile(f.source, &contents);
            if (!contents.contains(reference))
                continue;
        }
        files[info.fileName()] = f;
    }

    // The picture folder, found in any letter case, goes up under the name the page uses.
    QString folder;
    for (const QString &name : site.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.compare(variant.pictureFolder, Qt::CaseInsensitive) == 0)
            folder = site.filePath(name);
    if (folder.isEmpty())
        return files;
    const QDir pictures(folder);
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = pictures.relativeFilePath(info.filePath());
        if (relative.startsWith(QLatin1Char('.')) || relative.contains(QLatin1String("/.")))
            continue;
        const QString remote = variant.pictureFolder + QLatin1Char('/') + relative;
        LocalFile f = describe(info, remote, known);
        if (f.hash.isEmpty())
            f.hash = hashFile(f.source, nullptr);
        files[remote] = f;
    }
    return files;
}

} // namespace veltor::publish

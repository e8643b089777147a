#include "publish/sitefiles.h"

#include "publish/curlfailure.h"
#include "variants/variant.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <filesystem>
#include <vector>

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

// The manifest's entries by path, hashed: 80,000 names that share their beginning make the
// sorted map's comparisons the slowest part of a publish with nothing to send.
using Known = QHash<QString, const ManifestEntry *>;

// Reuses the hash of a file whose size and time match what the manifest recorded.
void reuseHash(LocalFile &f, const QString &remote, const Known &known)
{
    const ManifestEntry *was = known.value(remote);
    if (was && was->size == f.size && was->modified == f.modified && !was->hash.isEmpty())
        f.hash = was->hash;
}

// The file's time as a plain number, only ever compared with itself on this computer:
// std::filesystem reads it without the local-time conversions of QDateTime, which cost more
// than the walk itself on a folder of 80,000 pictures.
qint64 modifiedTime(const std::filesystem::directory_entry &entry, std::error_code &error)
{
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(entry.last_write_time(error).time_since_epoch()).count());
}

QString fromPath(const std::filesystem::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

std::filesystem::path toPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

std::map<QString, LocalFile> collectSiteFiles(const QString &siteFolder, const Variant &variant,
                                              const Manifest &manifest)
{
    std::map<QString, LocalFile> files;
    Known known;
    known.reserve(qsizetype(manifest.files.size()));
    for (const auto &[path, entry] : manifest.files)
        known.insert(path, &entry);
    const QDir site(siteFolder);
    const QByteArray reference = variant.pageFolderPrefix().toLatin1();

    // Pages: a page belongs to this site when it refers to the site's picture folder.
    for (const QFileInfo &info : site.entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.htm")},
                                                    QDir::Files | QDir::Readable, QDir::Name)) {
        std::error_code error;
        const std::filesystem::directory_entry entry(toPath(info.filePath()), error);
        LocalFile f;
        f.source = info.filePath();
        f.size = info.size();
        f.modified = modifiedTime(entry, error);
        f.page = true;
        reuseHash(f, info.fileName(), known);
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
    namespace fs = std::filesystem;
    std::error_code error;
    const QString prefix = variant.pictureFolder + QLatin1Char('/');
    const qsizetype skip = fromPath(toPath(folder)).size() + 1;
    // The folder's order is the disk's: sorted once at the end, the map is filled without a search.
    std::vector<std::pair<QString, LocalFile>> found;
    for (auto it = fs::recursive_directory_iterator(toPath(folder), error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::directory_entry &entry = *it;
        // Hidden files and folders (the editor's own) are not part of the site.
        if (fromPath(entry.path().filename()).startsWith(QLatin1Char('.'))) {
            if (entry.is_directory(error))
                it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(error))
            continue;
        LocalFile f;
        f.source = fromPath(entry.path());
        f.size = qint64(entry.file_size(error));
        f.modified = modifiedTime(entry, error);
        if (error)
            throw TransportError(Failure::Local, failureMessage(Failure::Local, QString(), f.source,
                                                                QString::fromStdString(error.message())));
        QString relative = f.source.mid(skip);
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString remote = prefix + relative;
        reuseHash(f, remote, known);
        if (f.hash.isEmpty())
            f.hash = hashFile(f.source, nullptr);
        found.emplace_back(remote, std::move(f));
    }
    if (error)
        throw TransportError(Failure::Local, failureMessage(Failure::Local, QString(), folder,
                                                            QString::fromStdString(error.message())));
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    auto next = found.empty() ? files.end() : files.lower_bound(found.front().first);
    for (auto &[remote, f] : found)
        next = std::next(files.emplace_hint(next, std::move(remote), std::move(f)));
    return files;
}

} // namespace veltor::publish

#pragma once

#include "pictures/webpicture.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace veltor {

// A file as a folder listing sees it: what tells that it has not changed.
struct FileStamp {
    qint64 size = 0;
    qint64 modified = 0; // ticks of the file system's clock, only compared with each other

    bool operator==(const FileStamp &) const = default;
};

struct ListedFile {
    QString name;
    FileStamp stamp;
};

// The plain files of a folder with their stamps, in one pass: on Windows the listing itself
// carries them, elsewhere it costs a look at each file but no opening. Nothing when the
// folder is not there; throws WorkbookError when it is there and cannot be listed.
std::optional<QList<ListedFile>> listFilesWithStamps(const QString &folder);

// The facts of a picture folder's files from the last check, kept in the site folder
// (PictureFactsCacheFolder) so that checking an unchanged site opens no picture. An entry
// counts only while the file has the name, size and modification time it was recorded
// with. It is a hint and nothing more: a missing, damaged or unwritable cache costs time,
// never a finding.
class PictureFactsCache {
public:
    // The cache of the site's picture folder `pictureFolder` ("Kartini"); empty when there
    // is none or it cannot be read.
    static PictureFactsCache load(const QString &siteFolder, const QString &pictureFolder);

    // The recorded facts of `name` when its stamp is still the recorded one. Asked in the
    // order of the last check, the answers come without a search. The answer stays valid
    // until the next remember().
    const PictureFacts *find(const QString &name, FileStamp stamp);

    // Facts just read from a file of the folder.
    void remember(const QString &name, FileStamp stamp, const PictureFacts &facts);

    // Writes what was found or remembered since loading, in the order asked, in place of the
    // old cache, unless that is just what the old cache holds. A file changed within the
    // last few seconds is left out: a change in the same tick of the file system's clock,
    // of the same size, would go unseen. Failures are ignored.
    void save();

private:
    struct Entry {
        QString name;
        FileStamp stamp;
        PictureFacts facts;
    };
    qsizetype indexOf(const QString &name);

    QString m_path;
    QList<Entry> m_entries;        // as loaded, then what was remembered
    qsizetype m_loaded = 0;        // entries from the file
    QHash<QString, qsizetype> m_byName; // built at the first answer out of order
    QList<qsizetype> m_asked;      // entries found or remembered, in the order asked
    bool m_inOrder = true;         // every answer so far was the next entry of the file
};

// The site folder's folder of caches: hidden, beside the picture folders, so the page never
// names it and publishing, which sends the page and the picture folders, leaves it at home.
inline constexpr char16_t PictureFactsCacheFolder[] = u".veltor-cache";

} // namespace veltor

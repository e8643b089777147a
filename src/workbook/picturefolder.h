#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

namespace veltor {

// The picture folder beside the workbook (Kartini or KartiniReklama). Pictures are named
// after the sheet coordinates of their object; lookups ignore letter case and accept both
// path separators, because the names reach us in several spellings. The folder is indexed
// once and the index kept current by our own copies and deletions, and refreshed when the
// folder changes under us, so that a folder of 170,000 files does not make a lookup slow.
class PictureFolder {
public:
    explicit PictureFolder(const QString &folderPath);

    const QString &path() const { return m_path; }

    // "3_2": row, "_", column, decimal without sign or leading zeros.
    static QString pictureName(int row, int column);
    // The file we store for a slot: folder + "/" + picture name + ".JPG".
    QString objectPicturePath(int row, int column) const;
    // "Kartini/3_2.JPG": how the page refers to a file of the folder.
    static QString pageReference(const QString &folderName, const QString &fileName);

    // The file's real path in the folder when a file of that name exists in any letter case,
    // else empty. `name` may be a bare file name or a path in any spelling of the folder.
    QString find(const QString &name) const;
    bool exists(const QString &name) const { return !find(name).isEmpty(); }

    // Silent operations: a missing source, folder or locked target leaves things as they
    // were and returns false; nothing is reported to the user.
    bool copyInto(const QString &sourcePath, const QString &targetName);
    bool remove(const QString &name);
    bool rename(const QString &fromName, const QString &toName);

private:
    static QString key(const QString &name);
    void refreshIfChanged() const;

    QString m_path;
    mutable QHash<QString, QString> m_index; // lower-case file name -> real file name
    mutable QDateTime m_indexedAt;
    mutable bool m_indexed = false;
};

// The server path substitution of the page: every picture-folder reference gets the
// server path (settings B1) in front. The catalogue site also folds "kartini/" into
// "Kartini/" first.
QString applyServerPath(const QString &page, const QString &pictureFolder, const QString &serverPath);

} // namespace veltor

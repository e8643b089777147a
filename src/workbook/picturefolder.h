#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <filesystem>
#include <functional>
#include <system_error>
#include <memory>
#include <utility>
#include <vector>

namespace veltor {

// Files of fixed name in a picture folder.
namespace picturefiles {
inline constexpr QStringView HeaderPicture = u"Osnova.JPG";
inline constexpr QStringView Placeholder = u"P.jpg";
inline constexpr QStringView Sound = u"whoosh.wav";
inline constexpr QStringView LinkPicturePrefix = u"tranzit."; // + the extension in settings A21
} // namespace picturefiles

// The picture folder beside the workbook (Kartini or KartiniReklama). Pictures are named
// after the sheet coordinates of their object; lookups ignore letter case and accept both
// path separators, because the names reach us in several spellings.
//
// A name given to this class is a bare file name ("3_2.jpg") or a path whose folder part
// names this folder in any letter case ("\kartini\3_2.jpg", "/KARTINI/3_2.JPG", or the full
// path of the folder in any case). A path into another folder names no file here, so the
// two sites never touch each other's pictures.
//
// Lookups use an index of the folder (case-folded name -> names on disk): it is built once
// by listing the folder, kept current by our own copies, removals and renames, and listed
// again when the folder's modification time shows a change made by another program. For a
// short while after a change (the file system's time stamps are coarse) every answer is
// also checked against the disk, so a file another program adds is found at once in the
// spelling asked for, and in any other spelling once that while is over.
class EditJournal;

class PictureFolder {
public:
    explicit PictureFolder(const QString &folderPath);
    ~PictureFolder();
    PictureFolder(const PictureFolder &) = delete;
    PictureFolder &operator=(const PictureFolder &) = delete;

    const QString &path() const { return m_path; }
    // The folder's own name as given, "Kartini" or "KartiniReklama".
    QString name() const;

    // "3_2": row, "_", column, decimal without sign or leading zeros.
    static QString pictureName(int row, int column);
    // "3_2.JPG": the file we store for a slot; page references use this spelling.
    static QString objectPictureFile(int row, int column);
    // The file we store for a slot: folder + "/" + objectPictureFile(row, column).
    QString objectPicturePath(int row, int column) const;
    // "Kartini/3_2.JPG": how the page refers to a file of the folder.
    static QString pageReference(const QString &folderName, const QString &fileName);

    // The file's real path in the folder when a file of that name exists in any letter
    // case, else empty.
    QString find(const QString &name) const;
    bool exists(const QString &name) const { return !find(name).isEmpty(); }
    // The same for a bare file name ("3_2.JPG"), answered from the index without making a
    // path: the refresh asks this four times for every object.
    bool containsFile(const QString &fileName) const;

    // Copies, removals and renames. Nothing to do is no failure and returns false quietly:
    // a source that is missing or no file (the placeholder a site lacks), a name that
    // points into another folder, no file to remove or rename. A system call that fails
    // is: the operation leaves the folder as it was (a removal of several spellings
    // removes what it can), returns false and reports the failure, naming the file and the
    // cause, to the failure report when one is set and no Pass is alive; otherwise it
    // throws WorkbookError with that text.
    //
    // Copies `sourcePath` into the folder as `targetName`'s file name, spelled exactly as
    // given; a file of that name in any other letter case is replaced, so that exactly
    // one remains. The source may itself lie in this folder, in any spelling. The new file
    // is on the disk before it takes the target's name.
    bool copyInto(const QString &sourcePath, const QString &targetName);
    // Removes the file of that name in every letter case; false when there was none or
    // one could not be removed.
    bool remove(const QString &name);
    // Moves a picture onto another name, replacing the target in any letter case (the
    // renumbering after an object is deleted). False, changing nothing, when `fromName`
    // does not exist.
    bool rename(const QString &fromName, const QString &toName);

    // Where failures of the operations above go while no Pass is alive (the editor, which
    // goes on with its command and shows them); without one they throw.
    void setFailureReport(std::function<void(const QString &description)> report) { m_report = std::move(report); }

    // Throws WorkbookError naming the cause when the folder exists but cannot be listed (no
    // rights, a disk error): what a page says about pictures would then be a guess. A
    // missing folder is no failure; it holds no pictures. A listing made during a Pass
    // that fails throws the same way.
    void checkListable() const;

    // Diagnostics for the benchmark: how often the folder was listed.
    int listingCount() const;

    // While one is alive, lookups trust the index without reading the folder's time at each
    // one: a pass over every object (the refresh before generation) looks the folder up
    // four times per object, and a change by another program during that pass need not
    // show in it. Within a pass every failure throws, since the pass decides a page. The time is read at the first lookup of the pass; our own changes keep
    // the index current, so it is not checked against the disk meanwhile.
    class Pass {
    public:
        explicit Pass(const PictureFolder &folder);
        ~Pass();
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;

    private:
        const PictureFolder &m_folder;
    };

    // With a recording journal, every file this folder deletes or overwrites is moved into
    // the journal's aside folder instead, and every change is told to the journal first.
    void setJournal(EditJournal *journal) { m_journal = journal; }
    // The aside folder: beside this folder, in the site folder.
    QString asidePath() const;

    // The journal's own moves, told to nobody. Names are exact names on disk.
    bool hasExact(const QString &fileName) const;
    // A fresh name in the aside folder for the content of `fileName`.
    QString newAsideName(const QString &fileName) const;
    bool moveAside(const QString &fileName, const QString &asideName);
    bool takeBack(const QString &asideName, const QString &fileName);
    bool moveExact(const QString &fromName, const QString &toName);

private:
    struct Index;
    bool fileNameOf(const QString &given, QString *fileName) const;
    QString realPath(const QString &fileName) const;
    void refreshIfChanged() const;
    void noteOwnChange() const;
    void replaceVariants(const QString &fileName) const;
    EditJournal *journaling() const;
    using SetAside = std::vector<std::pair<QString, QString>>; // (name, aside name)
    std::error_code setAsideEveryVariant(const QString &fileName, const QString &except, SetAside &moved);
    void bringBack(const SetAside &moved, std::size_t mark);
    bool moveAside(const QString &fileName, const QString &asideName, std::error_code &ec);
    bool failed(const QString &description) const;

    QString m_path;
    std::filesystem::path m_fsPath;
    std::unique_ptr<Index> m_index;
    EditJournal *m_journal = nullptr;
    std::function<void(const QString &)> m_report;
};

// The server path substitution of the page: every picture-folder reference gets the
// server path (settings B1) in front, verbatim. The catalogue site ("Kartini") first folds
// "Kartini/" into "kartini/" so that both spellings end up as B1 + "Kartini/"; the
// advertising site ("KartiniReklama") prefixes "KartiniReklama/" only.
QString applyServerPath(const QString &page, const QString &pictureFolder, const QString &serverPath);
// The same as the replacements it makes, in order (from, to).
QList<std::pair<QString, QString>> serverPathReplacements(const QString &pictureFolder, const QString &serverPath);

} // namespace veltor

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QFile;
class QIODevice;
class QLockFile;

namespace veltor {

// Reads a whole file; throws WorkbookError with the reason.
QByteArray readWholeFile(const QString &path);

// Replaces `path` with `bytes` so that a crash leaves either the old or the new file:
// a temporary file in the same folder, flushed to disk, renamed over the target, then the
// folder synced. With keepBackup the previous file is kept as path + ".bak", which thus
// always holds the last version that differs from the current one; writing the content
// the file already has changes nothing. Temporary files an interrupted earlier run left
// are removed first. Every failing step throws WorkbookError naming its cause, and the
// file is then as it was (or, when only the final sync of the folder failed, new but
// reported as not confirmed).
void writeFileAtomically(const QString &path, const QByteArray &bytes, bool keepBackup);
// The same for content that `content` writes into the new file, which it may seek in to
// patch what it wrote: a large file need not be in memory whole. A failure of the disk
// is reported as such, whatever `content` made of it.
using FileContent = std::function<void(QIODevice &)>;
void writeFileAtomically(const QString &path, const FileContent &content, bool keepBackup);

// Forces what was written to an open file onto the disk (the edit journal's sync).
void syncFileToDisk(QFile &file);

// Finishes what an interrupted save of `path` with a backup left (see writeFileAtomically);
// the next save does it too, this is for a run that may not save at all.
void finishInterruptedSave(const QString &path);

// Deletes a file; a file that is not there is no failure. Throws WorkbookError naming the
// cause.
void removeFile(const QString &path);

// Writes `bytes` into a new file beside `target` (its name + a mark + random characters),
// flushed to the disk, for the caller to move into place; returns its path. On failure
// nothing is left behind, the result is empty and `*error` holds the system's error number.
QString writeFileBeside(const QString &target, const QByteArray &bytes, int *error);

// Puts the folder entries of a rename inside `folder` on the disk; 0 or the error number.
int syncFolderEntries(const QString &folder);

// Why a system call failed, as a few Bulgarian words for a message: "дискът е пълен".
// `reading` words a disk error as one of reading.
QString systemCause(int error, bool reading = false);

// Keeps a second copy of the program from editing the same workbook. The lock file holds
// the owner's process, program, computer (its name and identity) and start time, and
// appears whole or not at all; one whose owner is gone, or that is empty or unreadable, is
// taken over.
class WorkbookLock {
public:
    // Throws WorkbookError naming the reason when the workbook is in use.
    explicit WorkbookLock(const QString &workbookPath);
    ~WorkbookLock();

private:
    QString m_path;
#ifdef Q_OS_UNIX
    quint64 m_device = 0, m_inode = 0; // of our lock file, so that we remove only our own
#else
    std::unique_ptr<QLockFile> m_lock;
#endif
};

} // namespace veltor

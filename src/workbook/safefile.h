#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;
class QLockFile;

namespace veltor {

// Reads a whole file; throws WorkbookError with the reason.
QByteArray readWholeFile(const QString &path);

// Replaces `path` with `bytes` so that a crash leaves either the old or the new file:
// a temporary file in the same folder, flushed to disk, renamed over the target, then the
// folder synced. With keepBackup the previous file is kept as path + ".bak".
void writeFileAtomically(const QString &path, const QByteArray &bytes, bool keepBackup);

// Forces what was written to an open file onto the disk (the edit journal's sync).
void syncFileToDisk(QFile &file);

// Keeps a second copy of the program from editing the same workbook.
class WorkbookLock {
public:
    // Throws WorkbookError naming the reason when the workbook is in use.
    explicit WorkbookLock(const QString &workbookPath);
    ~WorkbookLock();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace veltor

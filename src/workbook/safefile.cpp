#include "workbook/safefile.h"

#include "workbook/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace veltor {

namespace {

QString fileLabel(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A rename is durable only once the folder entry is on disk.
void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

void replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    // Never fall back to writing the target in place: that is what atomicity is for.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw WorkbookError(QStringLiteral("Файлът „%1“ не може да бъде записан: %2")
                                .arg(fileLabel(path), out.errorString()));
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw WorkbookError(QStringLiteral("Грешка при запис на „%1“: %2. Предишното съдържание е запазено.")
                                .arg(fileLabel(path), out.errorString()));
}

// The previous file becomes the backup. On Unix without copying it: a second name for the
// same data, put in place by a rename, so the backup is always whole. Where links are not
// available (some file systems, other platforms) the old content is copied atomically.
void backUp(const QString &path)
{
    const QString backup = path + QStringLiteral(".bak");
#ifdef Q_OS_UNIX
    // A link to a symbolic link would show the new file; those get a copy.
    if (!QFileInfo(path).isSymLink()) {
        const QByteArray fresh = QFile::encodeName(backup + QStringLiteral(".new"));
        ::unlink(fresh.constData());
        if (::link(QFile::encodeName(path).constData(), fresh.constData()) == 0) {
            if (::rename(fresh.constData(), QFile::encodeName(backup).constData()) == 0)
                return;
            ::unlink(fresh.constData());
        }
    }
#endif
    replaceFile(backup, readWholeFile(path));
}

} // namespace

void syncFileToDisk(QFile &file)
{
    file.flush();
#ifdef Q_OS_UNIX
    ::fsync(file.handle());
#endif
}

QByteArray readWholeFile(const QString &path)
{
    QFile in(path);
    if (!in.exists())
        throw WorkbookError(QStringLiteral("Файлът „%1“ не съществува.").arg(fileLabel(path)));
    if (!in.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("Файлът „%1“ не може да бъде отворен: %2")
                                .arg(fileLabel(path), in.errorString()));
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw WorkbookError(QStringLiteral("Грешка при четене на „%1“: %2")
                                .arg(fileLabel(path), in.errorString()));
    return bytes;
}

void writeFileAtomically(const QString &path, const QByteArray &bytes, bool keepBackup)
{
    if (keepBackup && QFileInfo::exists(path))
        backUp(path);
    replaceFile(path, bytes);
    syncFolder(QFileInfo(path).absolutePath());
}

WorkbookLock::WorkbookLock(const QString &workbookPath)
    : m_lock(std::make_unique<QLockFile>(workbookPath + QStringLiteral(".lock")))
{
    // A lock left by a crashed copy is taken over: QLockFile checks whether its owner still runs.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    const QString name = QFileInfo(workbookPath).fileName();
    switch (m_lock->error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, app;
        m_lock->getLockInfo(&pid, &host, &app);
        throw WorkbookError(QStringLiteral("Работната книга „%1“ вече е отворена от друго копие на програмата "
                                           "(процес %2). Затворете го и опитайте отново.")
                                .arg(name).arg(pid));
    }
    case QLockFile::PermissionError:
        throw WorkbookError(QStringLiteral("Няма права за запис в папката на „%1“: работната книга не може да бъде редактирана.")
                                .arg(fileLabel(workbookPath)));
    default:
        throw WorkbookError(QStringLiteral("Работната книга „%1“ не може да бъде заключена за редактиране.").arg(name));
    }
}

WorkbookLock::~WorkbookLock() = default;

} // namespace veltor

// The one place that talks to the file system below Qt: on Unix every step of a save is a
// system call of its own, so that each failure is seen and named; elsewhere Qt's classes.
#include "workbook/safefile.h"

#include "workbook/error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSysInfo>
#include <QThread>
#include <QBuffer>
#include <functional>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace veltor {

namespace {

QString fileLabel(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Temporary files get this between the target's name and six random characters, so that
// the next run knows its own leftovers and never touches a file of the user's.
const QString TemporaryMark = QStringLiteral(".veltor-");

QString programName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("veltor") : name;
}

} // namespace

QString systemCause(int error, bool reading)
{
    switch (error) {
#ifdef EDQUOT
    case EDQUOT:
#endif
    case ENOSPC: return QStringLiteral("дискът е пълен");
    case EFBIG: return QStringLiteral("файлът е по-голям, отколкото дискът позволява");
    case EIO: return reading ? QStringLiteral("грешка при четене от диска") : QStringLiteral("грешка при запис на диска");
    case EACCES:
    case EPERM: return QStringLiteral("няма права");
    case EROFS: return QStringLiteral("дискът е само за четене");
    case ENOENT: return QStringLiteral("файлът или папката не съществува");
    case ENAMETOOLONG: return QStringLiteral("името е твърде дълго");
    case EISDIR: return QStringLiteral("на мястото на файла има папка");
    case ENOTDIR: return QStringLiteral("част от пътя не е папка");
    case EMFILE:
    case ENFILE: return QStringLiteral("твърде много отворени файлове");
    case ENOMEM: return QStringLiteral("няма достатъчно памет");
    default: return QStringLiteral("системна грешка %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

void syncFileToDisk(QFile &file)
{
    file.flush();
#ifdef Q_OS_UNIX
    ::fsync(file.handle());
#endif
}

#ifdef Q_OS_UNIX

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// "Файлът „Baza.xls“ не е записан: дискът е пълен. Предишното съдържание е запазено."
[[noreturn]] void failed(const QString &path, int error, bool keptOld = true)
{
    throw WorkbookError(QStringLiteral("Файлът „%1“ не е записан: %2.%3")
                            .arg(fileLabel(path), systemCause(error),
                                 keptOld ? QStringLiteral(" Предишното съдържание е запазено.") : QString()));
}

// Closes a descriptor on every path out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { if (fd >= 0) ::close(fd); }
    // Close and report: close is the last moment a network or full disk can fail a write.
    int close()
    {
        const int result = ::close(fd);
        fd = -1;
        return result;
    }
};

} // namespace

QByteArray readWholeFile(const QString &path)
{
    Descriptor in;
    in.fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        if (errno == ENOENT)
            throw WorkbookError(QStringLiteral("Файлът „%1“ не съществува.").arg(fileLabel(path)));
        throw WorkbookError(QStringLiteral("Файлът „%1“ не може да бъде отворен: %2.").arg(fileLabel(path), systemCause(errno, true)));
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw WorkbookError(QStringLiteral("Грешка при четене на „%1“: %2.").arg(fileLabel(path), systemCause(errno, true)));
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Writes what `write` puts into the descriptor into a new temporary file beside `target`,
// flushed to the disk; returns its path. On failure nothing is left behind and errno says
// why; an exception from `write` goes on, the file removed.
QString writeTemporary(const QString &target, const std::function<bool(int fd)> &write, mode_t mode)
{
    QByteArray name = native(target + TemporaryMark + QStringLiteral("XXXXXX"));
    Descriptor out;
    out.fd = ::mkstemp(name.data());
    if (out.fd < 0)
        return QString();
    const auto fail = [&] {
        const int error = errno;
        ::unlink(name.constData());
        errno = error;
        return QString();
    };
    bool written = false;
    try {
        written = ::fchmod(out.fd, mode) == 0 && write(out.fd);
    } catch (...) {
        ::unlink(name.constData());
        throw;
    }
    if (!written || ::fdatasync(out.fd) != 0 || out.close() != 0)
        return fail();
    return QFile::decodeName(name);
}

QString writeTemporary(const QString &target, const QByteArray &bytes, mode_t mode)
{
    return writeTemporary(target, [&](int fd) { return writeAll(fd, bytes); }, mode);
}

// A descriptor as a device, for content written in pieces and patched in place. The first
// failing call keeps its errno, for a message that names the cause.
class DescriptorDevice : public QIODevice {
public:
    explicit DescriptorDevice(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int failure() const { return m_failure; }
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override
    {
        if (::lseek(m_fd, off_t(pos), SEEK_SET) < 0) {
            note(errno);
            return false;
        }
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        for (qint64 done = 0; done < size;) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                note(n == 0 ? EIO : errno);
                return -1;
            }
            done += n;
        }
        return size;
    }

private:
    void note(int error)
    {
        if (!m_failure)
            m_failure = error;
    }
    int m_fd;
    int m_failure = 0;
};

// A rename is durable only once the folder entry is on disk.
int syncFolder(const QString &folder)
{
    Descriptor dir;
    dir.fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dir.fd < 0)
        return errno;
    if (::fsync(dir.fd) != 0 && errno != EINVAL) // some file systems cannot sync a folder
        return errno;
    return 0;
}

struct FileId {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    bool operator==(const FileId &o) const { return exists && o.exists && device == o.device && inode == o.inode; }
};

FileId fileId(const QString &path)
{
    struct stat st;
    FileId id;
    if (::stat(native(path).constData(), &st) == 0) {
        id = {true, st.st_dev, st.st_ino, st.st_mode};
    }
    return id;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Two files compared piece by piece: a large workbook is not read into memory whole.
bool sameContent(const QString &a, const QString &b)
{
    QFile first(a), second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    constexpr qint64 Piece = 1 << 20;
    QByteArray x(Piece, Qt::Uninitialized), y(Piece, Qt::Uninitialized);
    for (;;) {
        const qint64 n = first.read(x.data(), Piece);
        if (n < 0 || second.read(y.data(), Piece) != n || std::memcmp(x.constData(), y.constData(), size_t(n)) != 0)
            return false;
        if (n == 0)
            return true;
    }
}

// What an interrupted earlier save left: its temporary files, and a backup it made but had
// not yet put in place. The backup is finished when the save got as far as replacing the
// file (the old version is then worth keeping), dropped when it did not.
void finishInterruptedRun(const QString &target, const QString &backup)
{
    const QFileInfo info(target);
    const QStringList leftovers = info.dir().entryList({info.fileName() + TemporaryMark + QStringLiteral("??????")},
                                                       QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : leftovers)
        ::unlink(native(info.dir().filePath(name)).constData());
    if (backup.isEmpty())
        return;
    const QString pending = backup + QStringLiteral(".new");
    const FileId pendingId = fileId(pending);
    if (!pendingId.exists)
        return;
    const bool same = pendingId == fileId(target) || sameContent(pending, target);
    if (same || ::rename(native(pending).constData(), native(backup).constData()) != 0)
        ::unlink(native(pending).constData());
}

// Compared piece by piece: a large workbook is not read into memory a second time.
bool holdsBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size())
        return false;
    constexpr qsizetype Piece = 1 << 20;
    QByteArray buffer(Piece, Qt::Uninitialized);
    for (qsizetype pos = 0; pos < bytes.size(); pos += Piece) {
        const qsizetype n = std::min(Piece, bytes.size() - pos);
        if (f.read(buffer.data(), n) != n || std::memcmp(buffer.constData(), bytes.constData() + pos, size_t(n)) != 0)
            return false;
    }
    return true;
}

} // namespace

namespace {

// The file a save replaces, its backup and what was there before.
struct Replacement {
    QString target;
    QString backup;
    FileId old;
    mode_t mode = 0;
};

Replacement prepareReplacement(const QString &path, bool keepBackup)
{
    // Through a symbolic link the file it points at is replaced, and the link stays.
    const QFileInfo info(path);
    Replacement r;
    r.target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    r.backup = keepBackup ? path + QStringLiteral(".bak") : QString();
    finishInterruptedRun(r.target, r.backup);
    r.old = fileId(r.target);
    r.mode = r.old.exists ? (r.old.mode & 07777) : newFileMode();
    return r;
}

// Puts the written temporary file in the place of `path`.
void replaceWith(const QString &path, const Replacement &r, const QString &temporary, bool keepBackup)
{
    const QString &target = r.target;
    const QString &backup = r.backup;
    const FileId &old = r.old;
    const QByteArray temporaryName = native(temporary);
    const auto dropTemporary = [&](int error) {
        ::unlink(temporaryName.constData());
        failed(path, error);
    };

    // The old file gets a second name before the new one takes its place, and becomes the
    // backup only after: a crash at any point leaves the file whole and the old backup
    // (or the next run finishes the move, see finishInterruptedRun).
    const QString pending = backup + QStringLiteral(".new");
    const bool backingUp = keepBackup && old.exists;
    if (backingUp) {
        ::unlink(native(pending).constData());
        if (::link(native(target).constData(), native(pending).constData()) != 0) {
            const int error = errno;
            if (error != EPERM && error != EXDEV && error != EMLINK && error != ENOTSUP && error != ENOSYS)
                dropTemporary(error);
            // No hard links here: the backup is a copy.
            QByteArray copy;
            try {
                copy = readWholeFile(target);
            } catch (const WorkbookError &) {
                dropTemporary(errno ? errno : EIO);
            }
            const QString copied = writeTemporary(target, copy, old.mode & 07777);
            if (copied.isEmpty() || ::rename(native(copied).constData(), native(pending).constData()) != 0) {
                const int copyError = errno;
                if (!copied.isEmpty())
                    ::unlink(native(copied).constData());
                dropTemporary(copyError);
            }
        }
    }
    if (::rename(temporaryName.constData(), native(target).constData()) != 0) {
        const int error = errno;
        if (backingUp)
            ::unlink(native(pending).constData());
        dropTemporary(error);
    }
    if (backingUp && ::rename(native(pending).constData(), native(backup).constData()) != 0) {
        const int error = errno;
        ::unlink(native(pending).constData());
        throw WorkbookError(QStringLiteral("Файлът „%1“ е записан, но предишното му съдържание не е запазено в "
                                           "„%2“: %3.").arg(fileLabel(path), fileLabel(backup), systemCause(error)));
    }
    if (const int error = syncFolder(QFileInfo(target).absolutePath()))
        throw WorkbookError(QStringLiteral("Записът на „%1“ не е потвърден от диска: %2. Проверете диска и "
                                           "запишете отново.").arg(fileLabel(path), systemCause(error)));
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes, bool keepBackup)
{
    const Replacement r = prepareReplacement(path, keepBackup);
    if (r.old.exists && holdsBytes(r.target, bytes))
        return; // the backup stays the last version that differs
    const QString temporary = writeTemporary(r.target, bytes, r.mode);
    if (temporary.isEmpty())
        failed(path, errno);
    replaceWith(path, r, temporary, keepBackup);
}

void writeFileAtomically(const QString &path, const FileContent &content, bool keepBackup)
{
    const Replacement r = prepareReplacement(path, keepBackup);
    const QString temporary = writeTemporary(r.target, [&](int fd) {
        DescriptorDevice device(fd);
        try {
            content(device);
        } catch (const WorkbookError &) {
            if (!device.failure()) // a failure of the disk is told as one, below
                throw;
        }
        errno = device.failure();
        return errno == 0;
    }, r.mode);
    if (temporary.isEmpty())
        failed(path, errno);
    if (r.old.exists && sameContent(temporary, r.target)) {
        ::unlink(native(temporary).constData());
        return; // the backup stays the last version that differs
    }
    replaceWith(path, r, temporary, keepBackup);
}

void finishInterruptedSave(const QString &path)
{
    const QFileInfo info(path);
    finishInterruptedRun(info.isSymLink() && info.exists() ? info.canonicalFilePath() : path, path + QStringLiteral(".bak"));
}

void removeFile(const QString &path)
{
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        throw WorkbookError(QStringLiteral("Файлът „%1“ не може да бъде изтрит: %2.")
                                .arg(fileLabel(path), systemCause(errno)));
}

QString writeFileBeside(const QString &target, const QByteArray &bytes, int *error)
{
    const QString temporary = writeTemporary(target, bytes, newFileMode());
    if (temporary.isEmpty())
        *error = errno;
    return temporary;
}

int syncFolderEntries(const QString &folder)
{
    return syncFolder(folder);
}

namespace {

struct LockOwner {
    bool valid = false;
    qint64 pid = 0;
    QString program, host;
    QDateTime started;
    QByteArray machine;
};

// This computer's own identity, which outlives a change of its name; empty where the system
// keeps none.
QByteArray machineId()
{
    return QSysInfo::machineUniqueId().toHex();
}

// The lock file's lines: process, program, computer, start time (the first three as
// QLockFile writes them), the computer's identity.
LockOwner readOwner(const QString &lockPath)
{
    LockOwner owner;
    QFile f(lockPath);
    if (!f.open(QIODevice::ReadOnly))
        return owner;
    const QList<QByteArray> lines = f.read(4096).split('\n');
    bool ok = false;
    owner.pid = lines.value(0).trimmed().toLongLong(&ok);
    owner.valid = ok && owner.pid > 0 && lines.size() >= 3;
    owner.program = QString::fromUtf8(lines.value(1));
    owner.host = QString::fromUtf8(lines.value(2));
    owner.started = QDateTime::fromString(QString::fromUtf8(lines.value(3)), Qt::ISODate);
    owner.machine = lines.value(4).trimmed();
    if (!owner.started.isValid())
        owner.started = QFileInfo(lockPath).lastModified();
    return owner;
}

// When a process started, where the system tells (Linux); invalid elsewhere.
QDateTime processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid)), system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The fields after the program's name, which may itself hold ") ".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const qint64 ticks = fields.value(19).toLongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return {};
    for (const QByteArray &l : system.readAll().split('\n'))
        if (l.startsWith("btime "))
            return QDateTime::fromSecsSinceEpoch(l.mid(6).trimmed().toLongLong() + ticks / perSecond);
    return {};
}

// Whether the process that wrote the lock still runs: it exists, and it did not start after
// the lock was written, as a new process that got the same number would.
bool ownerRuns(const LockOwner &owner, const QString &lockPath)
{
    if (::kill(pid_t(owner.pid), 0) != 0 && errno == ESRCH)
        return false;
    const QDateTime started = processStart(owner.pid);
    const QDateTime written = QFileInfo(lockPath).lastModified();
    return !(started.isValid() && written.isValid() && started > written.addSecs(2));
}

// By its name, or by its identity when it was known by another name then.
bool onThisComputer(const LockOwner &owner)
{
    if (owner.host.isEmpty() || owner.host == QSysInfo::machineHostName())
        return true;
    const QByteArray id = machineId();
    return !id.isEmpty() && owner.machine == id;
}

// A lock on another computer cannot be checked; after this long it counts as left behind.
constexpr qint64 ForeignLockSeconds = 24 * 60 * 60;
// An empty or garbled lock may be one being written this moment; it is taken over once it
// is this old.
constexpr qint64 UnreadableLockSeconds = 2;

[[noreturn]] void lockFailed(const QString &workbookPath, int error)
{
    throw WorkbookError(QStringLiteral("Работната книга „%1“ не може да бъде заключена за редактиране: %2.")
                            .arg(fileLabel(workbookPath), systemCause(error)));
}

} // namespace

WorkbookLock::WorkbookLock(const QString &workbookPath) : m_path(workbookPath + QStringLiteral(".lock"))
{
    const QByteArray lockName = native(m_path);
    const QByteArray content = QByteArray::number(qint64(::getpid())) + '\n' + programName().toUtf8() + '\n'
                               + QSysInfo::machineHostName().toUtf8() + '\n'
                               + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n' + machineId() + '\n';
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Written whole under a temporary name, then linked into place: the lock file never
        // exists without its owner.
        const QString temporary = writeTemporary(m_path, content, 0644);
        if (temporary.isEmpty())
            lockFailed(workbookPath, errno);
        const int linked = ::link(native(temporary).constData(), lockName.constData());
        const int error = errno;
        const FileId ours = fileId(temporary);
        ::unlink(native(temporary).constData());
        if (linked == 0) {
            m_device = quint64(ours.device);
            m_inode = quint64(ours.inode);
            // Holding the lock, we know the temporaries beside it are left from killed
            // attempts (or another copy's, which will find our lock when it retries).
            finishInterruptedRun(m_path, QString());
            return;
        }
        if (error == ENOENT)
            continue; // our temporary was taken for a leftover by the copy that got the lock
        if (error != EEXIST)
            lockFailed(workbookPath, error);

        const FileId held = fileId(m_path);
        const LockOwner owner = readOwner(m_path);
        const qint64 age = QFileInfo(m_path).lastModified().secsTo(QDateTime::currentDateTime());
        bool stale;
        if (!owner.valid)
            stale = std::abs(age) >= UnreadableLockSeconds;
        else if (!onThisComputer(owner))
            stale = std::abs(age) >= ForeignLockSeconds;
        else
            stale = !ownerRuns(owner, m_path);
        if (!stale && owner.valid) {
            const QString where = onThisComputer(owner) ? QString() : QStringLiteral(" на компютъра „%1“").arg(owner.host);
            throw WorkbookError(QStringLiteral("Работната книга „%1“ вече е отворена от друго копие на програмата: "
                                               "„%2“ (процес %3%4), стартирана на %5. Затворете го и опитайте отново.")
                                    .arg(QFileInfo(workbookPath).fileName(), owner.program.isEmpty() ? programName() : owner.program)
                                    .arg(owner.pid)
                                    .arg(where, owner.started.toString(QStringLiteral("dd.MM.yyyy 'в' HH:mm:ss"))));
        }
        if (!stale) {
            QThread::msleep(100);
            continue;
        }
        // Take the stale lock out of the way under a name of our own; should another copy
        // have replaced it meanwhile, its lock goes back.
        QByteArray aside = native(m_path + TemporaryMark + QStringLiteral("XXXXXX"));
        const int fd = ::mkstemp(aside.data());
        if (fd < 0)
            lockFailed(workbookPath, errno);
        ::close(fd);
        if (::rename(lockName.constData(), aside.constData()) == 0 && !(fileId(QFile::decodeName(aside)) == held))
            ::link(aside.constData(), lockName.constData());
        ::unlink(aside.constData());
    }
    throw WorkbookError(QStringLiteral("Работната книга „%1“ не може да бъде заключена за редактиране: "
                                       "файлът „%2“ не може да бъде прочетен.")
                            .arg(fileLabel(workbookPath), fileLabel(m_path)));
}

WorkbookLock::~WorkbookLock()
{
    const FileId now = fileId(m_path);
    if (now.exists && quint64(now.device) == m_device && quint64(now.inode) == m_inode)
        ::unlink(native(m_path).constData());
}

#else // Qt's own classes, where the system calls above are not available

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
    if (QFile::exists(path)) {
        QFile current(path);
        if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size() && current.readAll() == bytes)
            return;
    }
    if (keepBackup && QFileInfo::exists(path)) {
        QSaveFile backup(path + QStringLiteral(".bak"));
        backup.setDirectWriteFallback(false);
        const QByteArray old = readWholeFile(path);
        if (!backup.open(QIODevice::WriteOnly) || backup.write(old) != old.size() || !backup.commit())
            throw WorkbookError(QStringLiteral("Файлът „%1“ не е записан: %2. Предишното съдържание е запазено.")
                                    .arg(fileLabel(path), backup.errorString()));
    }
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw WorkbookError(QStringLiteral("Файлът „%1“ не е записан: %2. Предишното съдържание е запазено.")
                                .arg(fileLabel(path), out.errorString()));
}

void writeFileAtomically(const QString &path, const FileContent &content, bool keepBackup)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    content(buffer);
    writeFileAtomically(path, buffer.data(), keepBackup);
}

void finishInterruptedSave(const QString &) {}

void removeFile(const QString &path)
{
    QFile f(path);
    if (f.exists() && !f.remove())
        throw WorkbookError(QStringLiteral("Файлът „%1“ не може да бъде изтрит: %2.").arg(fileLabel(path), f.errorString()));
}

QString writeFileBeside(const QString &target, const QByteArray &bytes, int *error)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        QFile out(target + TemporaryMark
                  + QString::number(QRandomGenerator::global()->generate() % 0x1000000, 36).rightJustified(6, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (out.exists())
                continue;
            *error = EACCES;
            return QString();
        }
        if (out.write(bytes) != bytes.size() || !out.flush()) {
            out.close();
            out.remove();
            *error = EIO;
            return QString();
        }
        out.close();
        return out.fileName();
    }
    *error = EEXIST;
    return QString();
}

int syncFolderEntries(const QString &)
{
    return 0; // the system keeps a rename's entries itself
}

WorkbookLock::WorkbookLock(const QString &workbookPath)
    : m_path(workbookPath + QStringLiteral(".lock")), m_lock(std::make_unique<QLockFile>(m_path))
{
    m_lock->setStaleLockTime(0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_lock->tryLock(0))
            return;
        qint64 pid = 0;
        QString host, app;
        if (m_lock->error() != QLockFile::LockFailedError)
            break;
        if (!m_lock->getLockInfo(&pid, &host, &app)) {
            // Empty or unreadable: no owner to wait for.
            m_lock->removeStaleLockFile();
            continue;
        }
        throw WorkbookError(QStringLiteral("Работната книга „%1“ вече е отворена от друго копие на програмата: "
                                           "„%2“ (процес %3), стартирана на %4. Затворете го и опитайте отново.")
                                .arg(QFileInfo(workbookPath).fileName(), app).arg(pid)
                                .arg(QFileInfo(m_path).lastModified().toString(QStringLiteral("dd.MM.yyyy 'в' HH:mm:ss"))));
    }
    throw WorkbookError(QStringLiteral("Работната книга „%1“ не може да бъде заключена за редактиране.").arg(fileLabel(workbookPath)));
}

WorkbookLock::~WorkbookLock() = default;

#endif

} // namespace veltor

// The workbook file is the program's whole database: saving must never lose it.
#include "workbook/error.h"
#include "workbook/safefile.h"
#include "workbook/workbook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "testfiles.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace veltor;

namespace {



// Builds a two-sheet workbook with `text` in row 1, column 1, saves it to `path` and returns it
// still open. A caller that keeps the result holds the file's lock, and `Baza.xls.lock` stays
// beside it. Callers that call `reset()` at once release the lock before the test goes on.
std::unique_ptr<Workbook> savedWorkbook(const QString &path, const QString &text)
{
    auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE")});
    wb->sheetAt(0).setValue(1, 1, Value(text));
    wb->setPath(path);
    wb->save();
    return wb;
}

// Runs veltor-cells and returns its exit code; its error output goes to `errors`.
int runCells(const QStringList &arguments, QString *errors)
{
    // The binary path comes from the `VELTOR_CELLS_BIN` macro. The wait is capped at 60 seconds.
    QProcess p;
    p.start(QStringLiteral(VELTOR_CELLS_BIN), arguments);
    p.waitForFinished(60000);
    *errors = QString::fromUtf8(p.readAllStandardError());
    // A crashed run reports -1, so it can never be taken for the exit code 1 that the refusal
    // tests expect.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Lowers the largest file this process may write, so that a write fails like on a full disk.
class FileSizeLimit {
public:
    // Only the soft limit `rlim_cur` is lowered and the hard limit is kept, so the destructor can
    // raise the soft limit back without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ stays ignored after the destructor runs; only the size limit is restored.
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of killing us
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restoring here lets the following `save()` calls in the same test write at full size again.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    // The limits found at construction, written back by the destructor.
    rlimit m_saved{};
};

} // namespace

// Each slot works in its own QTemporaryDir, so every test starts with an empty folder and its
// files are removed afterwards.
class TestSafety : public QObject {
    Q_OBJECT
private slots:
    void backupHoldsThePreviousContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        auto wb = savedWorkbook(path, QStringLiteral("първо"));
        // This is the first save, so there is no earlier file to copy.
        QVERIFY(!QFile::exists(path + QStringLiteral(".bak"))); // nothing to back up the first time
        const QByteArray first = readFile(path);
        wb->sheetAt(0).setValue(1, 1, Value(QStringLiteral("второ, по-дълго съдържание")));
        // A long text far down the sheet makes the second version clearly differ from the first in
        // content and size.
        wb->sheetAt(0).setValue(300, 2, Value(QString(5000, u'ж')));
        wb->save();
        const QByteArray second = readFile(path);
        QVERIFY(second != first);
        // The backup holds exactly the bytes of the first version, so it is a copy of the old
        // file, not of the new one.
        QCOMPARE(readFile(path + QStringLiteral(".bak")), first);
        // Saving the same content again keeps the backup the last version that differs.
        wb->save();
        // Saving unchanged content writes the same bytes again.
        QCOMPARE(readFile(path), second);
        QCOMPARE(readFile(path + QStringLiteral(".bak")), first);
        wb->sheetAt(0).setValue(2, 1, Value(QStringLiteral("трето")));
        wb->save();
        // After a real change, the backup moves on to the second version.
        QCOMPARE(readFile(path + QStringLiteral(".bak")), second);
        // No temporary files are left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("Baza.xls"), QStringLiteral("Baza.xls.bak"),
                              QStringLiteral("Baza.xls.lock")}));
    }

    void backupOfALinkedWorkbookHoldsThePreviousContent()
    {
        // The backup shares the old file's data where it can; through a symbolic link it
        // must still be the old content, not the file the link now shows.
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.xls"));
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        // Releasing the first workbook at once frees the lock on `real.xls` before the link is
        // made.
        savedWorkbook(real, QStringLiteral("първо")).reset();
        const QByteArray first = readFile(real);
        // `Baza.xls` becomes a symbolic link to `real.xls`, and every later save goes through the
        // link.
        QVERIFY(QFile::link(real, path));
        auto wb = savedWorkbook(path, QStringLiteral("второ"));
        // The backup sits beside the link's name, and its content is the old target's, not the
        // newly saved data.
        QCOMPARE(readFile(path + QStringLiteral(".bak")), first);
        QVERIFY(readFile(path) != first);
    }

    void secondOpenInTheSameProcessIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        auto holder = savedWorkbook(path, QStringLiteral("държан"));
        try {
            // The first workbook still holds the lock, so opening the same path again in this
            // process must throw.
            Workbook::open(path);
            QFAIL("a second open succeeded");
        } catch (const WorkbookError &e) {
            // The message must say the workbook is already open and must name the file.
            QVERIFY2(e.description().contains(QStringLiteral("вече е отворена")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("Baza.xls")), qPrintable(e.description()));
        }
        // A second workbook saving over the held file is refused the same way.
        auto other = Workbook::createNew({QStringLiteral("TABLICA")});
        // A fresh workbook aimed at the held path cannot save over it either, even though it never
        // opened that file.
        other->setPath(path);
        QVERIFY_THROWS_EXCEPTION(WorkbookError, other->save());
    }

    void secondProcessIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        auto holder = savedWorkbook(path, QStringLiteral("държан"));
        const QByteArray before = readFile(path);
        QString errors;
        // Runs the command-line tool to set A1 of sheet TABLICA. Exit code 1 is the refusal while
        // `holder` keeps the lock.
        QCOMPARE(runCells({QStringLiteral("set"), path, QStringLiteral("TABLICA"), QStringLiteral("A1"),
                           QStringLiteral("чужд")}, &errors),
                 1);
        // The message must say the file is already open in another copy of the program.
        QVERIFY2(errors.contains(QStringLiteral("вече е отворена от друго копие")), qPrintable(errors));
        // The refused process leaves the file byte for byte as it was.
        QCOMPARE(readFile(path), before);
        // Once the holder lets go, the other process may edit.
        holder.reset();
        // Destroying the holder removes its lock file, which is what lets another process in.
        QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    }

    void lockOfACrashedCopyIsTakenOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        savedWorkbook(path, QStringLiteral("x")).reset();
        // A lock file left by a process that no longer runs.
        QProcess gone;
        // `true` exits at once, so its process number belongs to no running process once it has
        // finished.
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        // The lock file's lines are the process number, the program name and the host name, each
        // ending in a newline.
        writeFile(path + QStringLiteral(".lock"),
                 QByteArray::number(pid) + "\nveltor\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        // The recorded owner is gone on this very host, so the lock counts as left over and is
        // taken without an exception.
        WorkbookLock lock(path); // must not throw
    }

    // `@live`, `@host` and `@machine` are replaced in the test by a running process number, this
    // host's name and this computer's identity. `ageSeconds` sets the lock's modification time
    // that many seconds back.
    void leftLocksAreTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("ageSeconds");
        QTest::newRow("empty, from a crash while it was written") << QByteArray() << 3600;
        // An empty lock that was just written must still be taken over, even though it is not old.
        QTest::newRow("empty, just now") << QByteArray() << 0;
        QTest::newRow("garbage") << QByteArray("\xff\xfe lock") << 3600;
        QTest::newRow("no process number") << QByteArray("\nveltor\n") << 3600;
        // A live process with the recorded number that started after the lock was written
        // got the number again: the owner is gone.
        QTest::newRow("process number reused") << QByteArray("@live\nveltor\n@host\n") << 3600;
        // A foreign host's process can't be checked from here, so only age decides. 30 * 86400
        // makes the lock 2,592,000 seconds old.
        QTest::newRow("another computer, a month old") << QByteArray("@live\nveltor\nother-host\n") << 30 * 86400;
        // The computer was renamed since: its identity tells it is this one, so the process is
        // checked rather than the lock waited out for a day.
        QTest::newRow("this computer under its earlier name, owner gone")
            << QByteArray("@live\nveltor\nold-name\n2026-03-01T09:15:00\n@machine\n") << 3600;
    }
    void leftLocksAreTakenOver()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, ageSeconds);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        savedWorkbook(path, QStringLiteral("x")).reset();
        QProcess live;
        // `sleep 30` supplies a process number that is alive for the whole test.
        live.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(live.waitForStarted());
        content.replace("@live", QByteArray::number(live.processId()));
        content.replace("@host", QSysInfo::machineHostName().toUtf8());
        // The row that needs this computer's identity can't be built without one, so it is skipped
        // rather than written with an empty identity.
        if (content.contains("@machine") && QSysInfo::machineUniqueId().isEmpty())
            QSKIP("this system keeps no identity of the computer");
        content.replace("@machine", QSysInfo::machineUniqueId().toHex());
        const QString lockPath = path + QStringLiteral(".lock");
        writeFile(lockPath, content);
        QFile lockFile(lockPath);
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        // Sets the lock's modification time back by `ageSeconds`. For example, 3600 makes it an
        // hour old, which also places it before `live` started.
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        lockFile.close();
        {
            // Every row must open and save without a throw, because each lock counts as left over.
            auto wb = Workbook::open(path); // must not throw
            wb->sheetAt(0).setValue(1, 1, Value(QStringLiteral("y")));
            wb->save();
            // After the takeover, the lock's first line is this process's number, ended by a
            // newline.
            QVERIFY(readFile(lockPath).startsWith(QByteArray::number(QCoreApplication::applicationPid()).append('\n')));
        }
        // The workbook was destroyed at the end of the block, and its lock went with it.
        QVERIFY(!QFile::exists(lockPath));
        // Stops the helper process so it doesn't outlive the test.
        live.kill();
        live.waitForFinished();
    }

    void heldLockNamesItsOwner_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("machine");
        // `where` is the phrase expected to name the owner's computer, "on the computer
        // „shop-pc“". It is empty when the owner is this computer, and then no computer may be
        // named.
        QTest::addColumn<QString>("where");
        const QByteArray thisMachine = QSysInfo::machineUniqueId().toHex();
        QTest::newRow("this computer") << QSysInfo::machineHostName().toUtf8() << thisMachine << QString();
        QTest::newRow("another computer") << QByteArray("shop-pc") << QByteArray("0123abcd") << QStringLiteral("на компютъра „shop-pc“");
        QTest::newRow("this computer under its earlier name") << QByteArray("old-name") << thisMachine << QString();
    }
    void heldLockNamesItsOwner()
    {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, machine);
        QFETCH(QString, where);
        // Only a row with an empty identity and a host name other than this one is skipped. For
        // example, on a system without an identity the "this computer under its earlier name" row
        // has identity empty and host "old-name", so it is skipped.
        if (machine.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
            QSKIP("this system keeps no identity of the computer");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        savedWorkbook(path, QStringLiteral("x")).reset();
        const QByteArray before = readFile(path);
        QProcess live;
        live.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(live.waitForStarted());
        // Waiting over a second puts the lock's modification time clearly after `live` started.
        // Otherwise the lock would look like a reused process number and be taken over, as in
        // leftLocksAreTakenOver.
        QTest::qWait(1100); // the lock is written after its owner started
        // The lines are process number, program name, host name, the owner's start time and the
        // computer's identity.
        writeFile(path + QStringLiteral(".lock"), QByteArray::number(live.processId()) + "\nveltor-editor\n" + host
                                                      + "\n2026-03-01T09:15:00\n"
                                                      + machine + '\n');
        QString errors;
        QCOMPARE(runCells({QStringLiteral("set"), path, QStringLiteral("TABLICA"), QStringLiteral("A1"),
                           QStringLiteral("чужд")}, &errors),
                 1);
        // The refusal must name the owning program and its process number.
        QVERIFY2(errors.contains(QStringLiteral("вече е отворена от друго копие на програмата: „veltor-editor“ (процес %1")
                                     .arg(live.processId())), qPrintable(errors));
        // The ISO time from the lock's fourth line must appear as day.month.year and time.
        QVERIFY2(errors.contains(QStringLiteral("стартирана на 01.03.2026 в 09:15:00")), qPrintable(errors));
        QVERIFY2(errors.contains(where), qPrintable(errors));
        // The message mentions a computer exactly when `where` is non-empty.
        QVERIFY2(where.isEmpty() == !errors.contains(QStringLiteral("на компютъра")), qPrintable(errors));
        QCOMPARE(readFile(path), before);
        live.kill();
        live.waitForFinished();
    }

    void failedWriteKeepsTheOldFile_data()
    {
        // A limit of 100 bytes stops even the first bytes. A limit of 12000 lets a copy of the
        // small old file through but not the grown workbook.
        QTest::addColumn<int>("limit"); // bytes this process may write to one file
        QTest::newRow("nothing fits") << 100;
        QTest::newRow("backup fits, new file does not") << 12000;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        auto wb = savedWorkbook(path, QStringLiteral("старо съдържание"));
        const QByteArray before = readFile(path);
        // Under the 12000 limit the old file itself must fit, or the row would test the same thing
        // as "nothing fits". The `limit < 1000` part exempts that row.
        QVERIFY(before.size() < limit || limit < 1000);
        // Two thousand rows of text grow the new file past 12000 bytes.
        for (int r = 1; r <= 2000; ++r)
            wb->sheetAt(0).setValue(r, 3, Value(QStringLiteral("нов ред %1").arg(r)));
        {
            // The limit holds only inside this block, and the destructor lifts it before the later
            // `save()`.
            FileSizeLimit full{rlim_t(limit)};
            QVERIFY_THROWS_EXCEPTION(WorkbookError, wb->save());
        }
        // The failed save leaves the old file exactly as it was.
        QCOMPARE(readFile(path), before);
        // Only the workbook, its lock and possibly its backup may remain; a leftover temporary
        // file fails with its name.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : left)
            QVERIFY2(name == QStringLiteral("Baza.xls") || name == QStringLiteral("Baza.xls.lock")
                         || name == QStringLiteral("Baza.xls.bak"),
                     qPrintable(name));
        // The workbook still holds the edit and saves once there is room.
        wb->save();
        // The edit survived the failure. The next save succeeds and backs up the content from
        // before the failed attempt.
        QCOMPARE(readFile(path + QStringLiteral(".bak")), before);
    }

    void readOnlyFolderKeepsTheOldFile()
    {
        // The super-user ignores folder permissions, so `save()` would succeed and the test could
        // not fail the way it needs to.
        if (geteuid() == 0)
            QSKIP("the super-user writes into read-only folders");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        auto wb = savedWorkbook(path, QStringLiteral("старо"));
        const QByteArray before = readFile(path);
        wb->sheetAt(0).setValue(1, 1, Value(QStringLiteral("ново")));
        // Only the folder loses write permission; `Baza.xls` itself stays writable.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(WorkbookError, wb->save());
        // Write permission comes back before any check, so QTemporaryDir can still delete the
        // folder even if a check fails.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(readFile(path), before);
    }

    void unreadableFileIsNeverWrittenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Semicolon-separated text, not a workbook.
        QTest::newRow("not a workbook") << QByteArray("Име;Цена\nМаса;120\n");
        QTest::newRow("empty") << QByteArray();
        QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        // The 8 header bytes followed by 504 zero bytes make 512 bytes, with nothing readable
        // after the header.
        QTest::newRow("compound header only") << header + QByteArray(504, '\0');
    }
    void unreadableFileIsNeverWrittenOver()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        writeFile(path, content);
        // Opening must fail and must not touch the file.
        QVERIFY_THROWS_EXCEPTION(WorkbookError, Workbook::open(path));
        QCOMPARE(readFile(path), content);
        QString errors;
        // The command-line tool must refuse too, with exit code 1 and some error text.
        QCOMPARE(runCells({QStringLiteral("set"), path, QStringLiteral("TABLICA"), QStringLiteral("A1"),
                           QStringLiteral("x")}, &errors),
                 1);
        QVERIFY(!errors.isEmpty());
        QCOMPARE(readFile(path), content);
        // Nothing is left beside it: no backup, no lock.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Baza.xls")});
    }
};

// Runs every slot in order under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSafety)
#include "test_safety.moc"

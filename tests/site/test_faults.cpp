// A save and a generation made to fail, and killed, at each of their system calls in turn
// (strace's fault injection), and killed at random moments: every failure is reported with
// its cause, nothing is reported as success that did not reach the disk, and every run
// leaves the old or the new workbook and page, with nothing the next run does not clean up.
#undef QT_NO_CAST_FROM_ASCII

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "testfiles.h"

namespace {

struct Run {
    int exitCode = -1; // -1: killed
    QString err;
};

Run run(const QString &program, const QStringList &arguments, const QStringList &strace = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    if (strace.isEmpty())
        p.start(program, arguments);
    else
        p.start("strace", QStringList{"-f", "-qq", "-o", "/dev/null"} + strace + QStringList{"--", program} + arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    Run r;
    r.err = QString::fromUtf8(p.readAllStandardError());
    // strace passes the child's exit status on, and dies by the child's signal.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (r.exitCode == 128 + 9 || r.exitCode == 256 + 9)
        r.exitCode = -1;
    return r;
}

// The operation under test: a save of the workbook through veltor-cells, or a generation of
// the catalogue page, which saves the workbook as well.
struct Operation {
    QString program;
    QStringList arguments;
};

struct Site {
    QTemporaryDir dir;
    QString workbook() const { return dir.filePath("Baza.xls"); }
    QString page() const { return dir.filePath("index.html"); }
    QByteArray workbookBytes() const { return readFile(workbook()); }
};

const QStringList Kept = {"Baza.xls", "Baza.xls.bak", "Kartini", "KartiniReklama", "index.html"};
// The first object's first picture, which the generation copies from the placeholder when it is missing.
const QString FirstSlot = "Kartini/3_2.JPG";

// What is in the folder besides what belongs there.
QStringList leftovers(const QString &folder)
{
    QStringList extra;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!Kept.contains(name) && name != "reklama.html")
            extra << name;
    return extra;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("strace").isEmpty())
            QFAIL("strace is needed (scripts/test installs it)");
        // strace may be refused by the system (containers without ptrace).
        const Run probe = run("true", {}, {"-e", "trace=none"});
        if (probe.exitCode != 0)
            QSKIP("strace cannot trace here");
        QVERIFY(m_template.isValid());
        const Run made = run(VELTOR_BIN, {"--new-site", m_template.filePath("site")});
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        // A page to replace, and a renamed object, so that the next generation changes both
        // the workbook and the page.
        const Run generated = run(VELTOR_BIN, {"--generate", "catalogue", "--site", m_template.filePath("site")});
        QVERIFY2(generated.exitCode == 0, qPrintable(generated.err));
        const Run renamed = run(VELTOR_CELLS_BIN, {"set", m_template.filePath("site/Baza.xls"), "TABLICA", "A3", "Преименуван"});
        QVERIFY2(renamed.exitCode == 0, qPrintable(renamed.err));
        QFile::remove(m_template.filePath("site/Baza.xls.bak"));
    }

    void failingCallsAreReported_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("cause");
        const QList<QStringList> faults = {
            {"write", "ENOSPC", "дискът е пълен"},  {"write", "EIO", "грешка при запис на диска"},
            {"fdatasync", "EIO", "грешка при запис на диска"}, {"fsync", "EIO", "грешка при запис на диска"},
            {"rename", "EACCES", "няма права"},    {"link", "EIO", "грешка при запис на диска"},
            {"openat", "EACCES", "няма права"},
        };
        for (const char *operation : {"save", "generation"})
            for (const QStringList &f : faults)
                QTest::addRow("%s, %s %s", operation, qPrintable(f[0]), qPrintable(f[1]))
                    << QString(operation) << f[0] << f[1] << f[2];
    }
    void failingCallsAreReported()
    {
        QFETCH(QString, operation);
        QFETCH(QString, call);
        QFETCH(QString, error);
        QFETCH(QString, cause);
        int failures = 0;
        for (int when = 1; when < 200; ++when) {
            Site site;
            copySite(site);
            const QByteArray workbookBefore = site.workbookBytes();
            const QByteArray backupBefore = readFile(site.workbook() + ".bak");
            const QByteArray pageBefore = readFile(site.page());
            const Operation op = operationOn(site, operation);
            // openat fails only for our files: failing the program's libraries would test the loader.
            QStringList strace{"-e", "inject=" + call + ":error=" + error + ":when=" + QString::number(when)};
            if (call == "openat")
                strace << "-P" << site.workbook() << "-P" << site.page() << "-P" << site.workbook() + ".lock";
            const Run r = run(op.program, op.arguments, strace);
            const QString where = QString("%1 #%2: ").arg(call).arg(when);
            if (r.exitCode == 0) {
                // Past the last call of that kind: nothing failed, the run did its work.
                QVERIFY2(r.err.isEmpty(), qPrintable(where + r.err));
                QVERIFY2(site.workbookBytes() != workbookBefore || operation == "generation", qPrintable(where));
                break;
            }
            ++failures;
            QVERIFY2(r.exitCode == 1, qPrintable(where + QString::number(r.exitCode) + r.err));
            QVERIFY2(r.err.contains(cause), qPrintable(where + r.err));
            // The original stays, unless the report says the new file is in place but not confirmed.
            // A generation saves the workbook before it writes the page; a page that then
            // fails leaves the old page beside the saved workbook.
            const bool replaced = site.workbookBytes() != workbookBefore;
            const bool pageFailed = operation == "generation" && r.err.startsWith("Страницата не е записана");
            if (replaced && !pageFailed)
                QVERIFY2(r.err.contains("не е потвърден") || r.err.contains("е записан, но"), qPrintable(where + r.err));
            if (!replaced)
                QCOMPARE(readFile(site.workbook() + ".bak"), backupBefore);
            if (operation == "generation" && !r.err.contains("не е потвърден"))
                QVERIFY2(readFile(site.page()) == pageBefore, qPrintable(where + "the page changed"));
            QVERIFY2(!r.err.contains("УСПЕШНО"), qPrintable(where + r.err));
            // The next run, with nothing failing, succeeds and leaves nothing behind.
            const Run again = run(op.program, op.arguments);
            QVERIFY2(again.exitCode == 0, qPrintable(where + again.err));
            QVERIFY2(leftovers(site.dir.path()).isEmpty(), qPrintable(where + ": left " + leftovers(site.dir.path()).join(", ")));
        }
        QVERIFY2(failures > 0, "no call of that kind was made");
    }

    // The check opens the folder first, the refresh lists it again: a listing that fails at
    // either stops the generation.
    void unreadablePictureFolderFailsTheGeneration_data()
    {
        QTest::addColumn<QString>("inject");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no rights") << "openat:error=EACCES:when=1" << "няма права";
        QTest::newRow("disk error") << "openat:error=EIO:when=1" << "грешка при четене от диска";
        QTest::newRow("refresh: no rights") << "openat:error=EACCES:when=2" << "няма права";
        QTest::newRow("refresh: disk error") << "openat:error=EIO:when=2" << "грешка при четене от диска";
        QTest::newRow("refresh: reading the entries") << "getdents64:error=EIO:when=3" << "грешка при четене от диска";
    }
    void unreadablePictureFolderFailsTheGeneration()
    {
        // Root reads any folder, so the refusal is injected: the page would otherwise be made
        // as if the folder held no pictures.
        QFETCH(QString, inject);
        QFETCH(QString, cause);
        Site site;
        copySite(site);
        const QByteArray workbookBefore = site.workbookBytes(), pageBefore = readFile(site.page());
        const Operation op = operationOn(site, "generation");
        const Run r = run(op.program, op.arguments, {"-P", site.dir.filePath("Kartini"), "-e", "inject=" + inject});
        QVERIFY2(r.exitCode == 1, qPrintable(QString::number(r.exitCode) + r.err));
        QVERIFY2(r.err.contains("Папката с картините") && r.err.contains(cause), qPrintable(r.err));
        QVERIFY2(!r.err.contains("УСПЕШНО"), qPrintable(r.err));
        QCOMPARE(readFile(site.page()), pageBefore);
        QCOMPARE(site.workbookBytes(), workbookBefore);
    }

    // The refresh gives an object without a first picture a copy of the placeholder; a copy
    // that fails stops the generation, which would otherwise make a page that shows a
    // picture that is not there.
    void failingPictureCopyFailsTheGeneration_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("cause");
        QTest::newRow("disk full") << "write" << "ENOSPC" << "дискът е пълен";
        QTest::newRow("not on the disk") << "fdatasync" << "EIO" << "грешка при запис на диска";
        QTest::newRow("no rights to the name") << "rename" << "EACCES" << "няма права";
    }
    void failingPictureCopyFailsTheGeneration()
    {
        QFETCH(QString, call);
        QFETCH(QString, error);
        QFETCH(QString, cause);
        bool pictureFailed = false;
        // Calls of the same kind for other files come first (the lock); each run starts afresh.
        for (int when = 1; when < 40 && !pictureFailed; ++when) {
            Site site;
            copySite(site);
            const QString slot = site.dir.filePath(FirstSlot);
            QVERIFY(QFile::remove(slot));
            const QByteArray workbookBefore = site.workbookBytes(), pageBefore = readFile(site.page());
            const Operation op = operationOn(site, "generation");
            const Run r = run(op.program, op.arguments, {"-e", "inject=" + call + ":error=" + error + ":when=" + QString::number(when)});
            const QString where = QString("%1 #%2: ").arg(call).arg(when);
            QVERIFY2(r.exitCode != 0, qPrintable(where + "the generation never failed on the picture"));
            if (!r.err.contains("Снимката"))
                continue;
            pictureFailed = true;
            QVERIFY2(r.exitCode == 1, qPrintable(where + r.err));
            QVERIFY2(r.err.contains(QDir::toNativeSeparators(slot) + "“: " + cause), qPrintable(where + r.err));
            QVERIFY2(!r.err.contains("УСПЕШНО"), qPrintable(where + r.err));
            QCOMPARE(readFile(site.page()), pageBefore);
            QCOMPARE(site.workbookBytes(), workbookBefore);
            QVERIFY(!QFile::exists(slot));
            const QStringList hidden = QDir(site.dir.filePath("Kartini")).entryList({".*"}, QDir::Files | QDir::Hidden);
            QVERIFY2(hidden.isEmpty(), qPrintable(where + hidden.join(", ")));
            // Nothing failing, the next run copies it.
            const Run again = run(op.program, op.arguments);
            QVERIFY2(again.exitCode == 0, qPrintable(where + again.err));
            QVERIFY(QFile::exists(slot));
        }
        QVERIFY(pictureFailed);
    }

    void killedRunsLeaveOldOrNew_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("call");
        for (const char *operation : {"save", "generation"})
            for (const char *call : {"write", "fdatasync", "link", "rename", "fsync", "unlink", "fchmod"})
                QTest::addRow("%s, %s", operation, call) << QString(operation) << QString(call);
    }
    void killedRunsLeaveOldOrNew()
    {
        QFETCH(QString, operation);
        QFETCH(QString, call);
        const QByteArray newWorkbook = finishedRun(operation);
        for (int when = 1; when < 200; ++when) {
            Site site;
            copySite(site);
            const Operation op = operationOn(site, operation);
            const Run r = run(op.program, op.arguments, {"-e", "inject=" + call + ":signal=KILL:when=" + QString::number(when)});
            if (r.exitCode == 0)
                break;
            checkAfterKill(site, operation, newWorkbook, QString("%1 #%2").arg(call).arg(when));
        }
    }

    void randomKills()
    {
        const int count = qEnvironmentVariableIsSet("VELTOR_RANDOM_KILLS") ? qEnvironmentVariableIntValue("VELTOR_RANDOM_KILLS") : 200;
        QRandomGenerator random(20261212);
        const QByteArray newSave = finishedRun("save"), newGeneration = finishedRun("generation");
        QElapsedTimer timer;
        for (const QString operation : {"save", "generation"}) {
            // How long a whole run takes here, so that the kills fall inside it.
            Site site;
            copySite(site);
            const Operation op = operationOn(site, operation);
            timer.start();
            QCOMPARE(run(op.program, op.arguments).exitCode, 0);
            const qint64 span = std::max<qint64>(timer.elapsed(), 20);
            for (int i = 0; i < count / 2; ++i) {
                Site s;
                copySite(s);
                const Operation o = operationOn(s, operation);
                QProcess p;
                p.start(o.program, o.arguments);
                QVERIFY(p.waitForStarted());
                QThread::msleep(random.bounded(quint32(span)));
                p.kill();
                p.waitForFinished();
                checkAfterKill(s, operation, operation == "save" ? newSave : newGeneration,
                               QString("random kill %1 of %2").arg(i).arg(operation));
            }
        }
    }

private:
    void copySite(Site &site)
    {
        const QString from = m_template.filePath("site");
        for (const QString &name : QDir(from).entryList(QDir::Files))
            QFile::copy(from + "/" + name, site.dir.filePath(name));
        for (const QString folder : {"Kartini", "KartiniReklama"}) {
            QDir().mkpath(site.dir.filePath(folder));
            for (const QString &name : QDir(from + "/" + folder).entryList(QDir::Files))
                QFile::copy(from + "/" + folder + "/" + name, site.dir.filePath(folder + "/" + name));
        }
    }

    Operation operationOn(const Site &site, const QString &operation) const
    {
        if (operation == "save")
            return {VELTOR_CELLS_BIN, {"set", site.workbook(), "TABLICA", "A3", "Нов обект"}};
        return {VELTOR_BIN, {"--generate", "catalogue", "--site", site.dir.path()}};
    }

    // The workbook as a run that is not interrupted leaves it.
    QByteArray finishedRun(const QString &operation)
    {
        Site site;
        copySite(site);
        const Operation op = operationOn(site, operation);
        const Run r = run(op.program, op.arguments);
        if (r.exitCode != 0)
            qFatal("the uninterrupted run failed: %s", qPrintable(r.err));
        return site.workbookBytes();
    }

    void checkAfterKill(Site &site, const QString &operation, const QByteArray &newWorkbook, const QString &where)
    {
        const QByteArray oldWorkbook = readFile(m_template.filePath("site/Baza.xls"));
        const QByteArray oldPage = readFile(m_template.filePath("site/index.html"));
        const QByteArray now = site.workbookBytes();
        QVERIFY2(now == oldWorkbook || now == newWorkbook, qPrintable(where + ": the workbook is neither old nor new"));
        const QByteArray page = readFile(site.page());
        if (operation == "generation") {
            // The page is replaced only after the workbook is saved.
            QVERIFY2(page == oldPage || now == newWorkbook, qPrintable(where + ": a new page over the old workbook"));
        }
        // The next run takes over the lock the killed one left, and cleans up after it.
        const Operation op = operationOn(site, operation);
        const Run again = run(op.program, op.arguments);
        QVERIFY2(again.exitCode == 0, qPrintable(where + ": " + again.err));
        QVERIFY2(leftovers(site.dir.path()).isEmpty(), qPrintable(where + ": left " + leftovers(site.dir.path()).join(", ")));
        QVERIFY2(readFile(site.workbook() + ".bak") != site.workbookBytes() || operation == "generation",
                 qPrintable(where + ": the backup is the current file"));
    }

    QTemporaryDir m_template;
};

QTEST_GUILESS_MAIN(TestFaults)
#include "test_faults.moc"

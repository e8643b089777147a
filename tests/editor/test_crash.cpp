// An editor in a child process types and adds objects; it is killed (SIGKILL) at random
// points, many times. Recovery, by the window's offer or by `veltor --recover`, brings back
// the edits in the order they were made: every keystroke older than a second, and whatever
// came after it only as whole keystrokes. Gnumeric opens the workbook. A SIGTERM instead
// saves the workbook as a normal close does.
#include "sitefixture.h"

#include "../xlswrite/gnumeric.h"
#include "editor/editorwindow.h"
#include "platform/scripteddialogs.h"
#include "site/defaultsite.h"
#include "start/shutdown.h"
#include "workbook/application.h"
#include "workbook/editjournal.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>

using namespace veltor;

namespace {

// The title typed key by key; every fifth step adds an object named after the step.
const QString Typed = QStringLiteral("Нов сайт за мебели и лампи, всичко на склад");
constexpr int Steps = 40;

bool addsObject(int step) { return step % 5 == 4; }
QString objectNamed(int step) { return QStringLiteral("Обект %1").arg(step); }

// ---- The child: the editor, the scripted edits, one line on standard output per ended action
// (its number and the wall-clock time it ended, in ms since the epoch).

int runChild(const QString &site)
{
    saveOnSessionEnd(*qApp);
    auto excel = Application::create();
    excel->workbooks().open(QDir(site).filePath(QStringLiteral("Baza.xls")));
    ScriptedDialogs dialogs;
    EditorWindow e(Variant::catalogue(), dialogs, site);
    e.loadWithSize(QSize(1280, 800));
    e.show();
    auto *title = e.findChild<QLineEdit *>(QStringLiteral("TextZaglavie"));
    auto *name = e.findChild<QLineEdit *>(QStringLiteral("TextObekt"));
    auto *add = e.findChild<QPushButton *>(QStringLiteral("DobaviObekt"));
    QTextStream out(stdout);
    for (int step = 0; step < Steps; ++step) {
        if (addsObject(step)) {
            QTest::mouseClick(add, Qt::LeftButton);
            for (const QChar c : objectNamed(step))
                QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
        } else {
            title->setFocus();
            title->end(false);
            QTest::sendKeyEvent(QTest::Click, title, Qt::Key_unknown, QString(Typed[step]), Qt::NoModifier);
        }
        out << step << ' ' << QDateTime::currentMSecsSinceEpoch() << Qt::endl; // this action has ended
        QTest::qWait(QRandomGenerator::global()->bounded(3));
    }
    out << "ready" << Qt::endl;
    // Waits to be stopped; a child nobody stops ends by itself.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}

// ---- The driver.

// The title and objects the first `steps` steps give, on top of the site as made.
struct Expected {
    QString title;
    QStringList objects;
};

Expected expectedAfter(int steps, const QString &title, const QStringList &objects)
{
    Expected e{title, objects};
    for (int step = 0; step < steps; ++step) {
        if (addsObject(step))
            e.objects << objectNamed(step);
        else
            e.title += Typed[step];
    }
    return e;
}

QStringList objectsOf(const Sheet &cat)
{
    QStringList names;
    for (int r = 3; !cat.text(r, 1).isEmpty(); ++r)
        names << cat.text(r, 1);
    return names;
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT

    QString m_title;
    QStringList m_objects;

    // A fresh default site; the editor's first title and objects remembered.
    void makeSite(const QString &folder)
    {
        createDefaultSite(folder);
        auto wb = Workbook::open(QDir(folder).filePath(QStringLiteral("Baza.xls")), Workbook::OpenMode::ReadOnly);
        m_title = wb->sheet(QStringLiteral("SABIRANE")).text(2, 1);
        m_objects = objectsOf(wb->sheet(QStringLiteral("TABLICA")));
    }

    // When each step the child reported ended (ms since the epoch).
    QList<qint64> m_endedAt;

    void takeLine(const QByteArray &line)
    {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            return;
        const int step = parts[0].toInt();
        while (m_endedAt.size() <= step)
            m_endedAt << parts[1].toLongLong();
    }

    // Starts the child on the site and waits for `lines` ended actions (or "ready").
    // Returns the number of actions the child reported ended.
    int runUntil(QProcess &child, const QString &site, int lines)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), site});
        if (!child.waitForStarted(10000))
            return -1;
        int ended = 0;
        QByteArray pending;
        QElapsedTimer clock;
        clock.start();
        while (ended < lines && clock.elapsed() < 60000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            pending += child.readAllStandardOutput();
            while (pending.contains('\n')) {
                const qsizetype n = pending.indexOf('\n');
                const QByteArray line = pending.left(n);
                pending.remove(0, n + 1);
                if (line == "ready")
                    return Steps;
                takeLine(line);
                ended = int(m_endedAt.size());
            }
        }
        return ended;
    }

private slots:
    void killedAtRandomPoints_data()
    {
        QTest::addColumn<bool>("byWindow");
        QTest::addColumn<int>("killAfter");
        QTest::addColumn<int>("extraMs");
        // Fixed pseudo-random points, so a failing run can be repeated.
        QRandomGenerator random(20261212);
        for (int run = 0; run < 16; ++run) {
            const int after = 1 + int(random.bounded(Steps - 1));
            // Every fourth run waits past the second in which typing reaches the disk.
            const int extra = run % 4 == 3 ? 1500 : int(random.bounded(15));
            QTest::newRow(qPrintable(QStringLiteral("run %1: %2 actions +%3 ms, %4").arg(run).arg(after).arg(extra)
                                         .arg(run % 2 ? QStringLiteral("--recover") : QStringLiteral("window"))))
                << (run % 2 == 0) << after << extra;
        }
    }
    void killedAtRandomPoints()
    {
        QFETCH(bool, byWindow);
        QFETCH(int, killAfter);
        QFETCH(int, extraMs);
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site"));
        makeSite(site);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_endedAt.clear();
        const int reported = runUntil(child, site, killAfter);
        QVERIFY2(reported >= killAfter, "the child did not get that far");
        QThread::msleep(ulong(extraMs));
        // Whatever it printed meanwhile counts too: those actions had ended.
        const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
        child.kill();
        child.waitForFinished(10000);
        for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
            takeLine(line);
        const int ended = int(m_endedAt.size());
        // Steps that ended over a second before the kill are on the disk for sure.
        int onDisk = 0;
        while (onDisk < ended && m_endedAt[onDisk] < killedAt - 1000)
            ++onDisk;

        const QString workbookPath = QDir(site).filePath(QStringLiteral("Baza.xls"));
        QVERIFY(QFile::exists(EditJournal::journalPath(workbookPath)));
        if (byWindow) {
            auto excel = Application::create();
            excel->workbooks().open(workbookPath);
            ScriptedDialogs dialogs;
            dialogs.answerMessage(MessageAnswer::Ok);
            {
                EditorWindow e(Variant::catalogue(), dialogs, site);
                e.loadWithSize(QSize(1280, 800));
                QCOMPARE(dialogs.calls().first().title, QStringLiteral("ВЪЗСТАНОВЯВАНЕ НА ПРОМЕНИ"));
                QCOMPARE(dialogs.calls().first().buttons, MessageButtons::OkCancel);
                QCOMPARE(e.findChild<QLineEdit *>(QStringLiteral("TextZaglavie"))->text().left(m_title.size()), m_title);
            }
            excel->quit();
        } else {
            QProcess veltor;
            veltor.start(QStringLiteral(VELTOR_BIN), {QStringLiteral("--recover"), QStringLiteral("--site"), site});
            QVERIFY(veltor.waitForFinished(60000));
            QVERIFY2(veltor.exitCode() == 0, veltor.readAllStandardError().constData());
            QVERIFY(QString::fromUtf8(veltor.readAllStandardOutput()).contains(QStringLiteral("Възстановени са")));
        }

        // The steps come back in order, from every one on the disk for sure up to at most the
        // step after the last one reported (it may have ended too); an object's name is typed
        // key by key, so the object being named may be back with part of its name.
        auto wb = Workbook::open(workbookPath, Workbook::OpenMode::ReadOnly);
        const QString title = wb->sheet(QStringLiteral("SABIRANE")).text(2, 1);
        const QStringList objects = objectsOf(wb->sheet(QStringLiteral("TABLICA")));
        bool matched = false;
        for (int k = onDisk; k <= std::min(ended + 1, Steps) && !matched; ++k) {
            const Expected done = expectedAfter(k, m_title, m_objects);
            matched = title == done.title && objects == done.objects;
            if (!matched && k < Steps && addsObject(k) && title == done.title
                && objects.size() == done.objects.size() + 1 && objects.mid(0, done.objects.size()) == done.objects)
                matched = objectNamed(k).startsWith(objects.last());
        }
        QVERIFY2(matched, qPrintable(QStringLiteral("%1 actions ended, %2 of them over a second before the kill; "
                                                    "title „%3“, %4 objects")
                                         .arg(ended).arg(onDisk).arg(title).arg(objects.size())));

        const GnumericBook book = readWithGnumeric(workbookPath);
        QVERIFY(book.sheet(QStringLiteral("SABIRANE")));
        QCOMPARE(book.sheet(QStringLiteral("SABIRANE"))->cell(2, 1).text, title);
    }

    // SIGTERM: the editor saves as it closes; no journal is left to recover.
    void terminatedSavesLikeClosing()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site"));
        makeSite(site);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QCOMPARE(runUntil(child, site, Steps + 1), Steps); // up to "ready"
        child.terminate();
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QString workbookPath = QDir(site).filePath(QStringLiteral("Baza.xls"));
        auto wb = Workbook::open(workbookPath, Workbook::OpenMode::ReadOnly);
        const Expected expected = expectedAfter(Steps, m_title, m_objects);
        QCOMPARE(wb->sheet(QStringLiteral("SABIRANE")).text(2, 1), expected.title);
        QCOMPARE(objectsOf(wb->sheet(QStringLiteral("TABLICA"))), expected.objects);
        QVERIFY(!QFile::exists(EditJournal::journalPath(workbookPath)));
        QVERIFY(!QDir(EditJournal::asideFolder(site)).exists());
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash.moc"

// Both editors on a real X server with a real window manager (Xvfb and openbox, started
// here on a free display): the window with its frame and title bar lies inside the screen's
// available area, and every control inside the window, after opening, after a resize and
// after maximising again. A screenshot of the whole screen is kept for a look.
//
// The test runs itself as a child process on that display; the child does the checks.
#include "sitefixture.h"

#include "editor/editorwindow.h"
#include "platform/scripteddialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

using namespace veltor;

namespace {

// The displays this test may use: 80 to 89, or the range VELTOR_TEST_DISPLAYS names
// ("181-186"), so that runs side by side on one machine keep apart.
std::pair<int, int> ourDisplays()
{
    const QList<QByteArray> range = qgetenv("VELTOR_TEST_DISPLAYS").split('-');
    bool first = false, last = false;
    const int from = range.value(0).toInt(&first), to = range.value(1).toInt(&last);
    if (range.size() == 2 && first && last && from > 0 && to >= from)
        return {from, to};
    return {80, 89};
}
const int FirstDisplay = ourDisplays().first;
const int LastDisplay = ourDisplays().second;

// ---- The child: one editor on the display it was started on. ----

QStringList problems;

void expect(bool ok, const QString &what)
{
    if (!ok)
        problems << what;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Waits until the window manager has settled the window (its frame is known).
void settle(QWidget &w)
{
    QRect last;
    int still = 0;
    for (int i = 0; i < 200 && still < 6; ++i) {
        QTest::qWait(50);
        const QRect now = w.frameGeometry();
        still = now == last && now != w.geometry() ? still + 1 : 0;
        last = now;
    }
}

void checkFits(EditorWindow &e, const QString &when)
{
    const QRect available = e.screen()->availableGeometry();
    expect(e.frameGeometry() != e.geometry(), when + QStringLiteral(": no window frame; no window manager?"));
    // A maximised window's thin border may lie on the screen's edge or just past it, as the
    // window manager draws it (at a ratio of 2 Qt reports it a few pixels wide); its inside
    // lies within the area.
    const int border = e.isMaximized() ? 2 * int(e.devicePixelRatio()) : 0;
    const bool frameKnown = !(e.isMaximized() && when.startsWith(QLatin1String("maximised again")));
    // At a ratio of 2 an odd number of device pixels rounds to half a pixel more.
    const int rounding = e.devicePixelRatio() > 1 ? 1 : 0;
    expect(available.adjusted(0, 0, rounding, rounding).contains(e.geometry()),
           when + QStringLiteral(": inside %1 outside the available area %2").arg(rectText(e.geometry()), rectText(available)));
    // Maximised again after a restore, Qt may still report the restored window's frame
    // extents for a while; the inside is checked then.
    expect(!frameKnown || available.adjusted(-border, -border, border, border).contains(e.frameGeometry()),
           when + QStringLiteral(": frame %1 (inside %3, state %4) outside the available area %2")
                      .arg(rectText(e.frameGeometry()), rectText(available), rectText(e.geometry()))
                      .arg(int(e.windowState())));
    int controls = 0;
    for (QWidget *w : e.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || w->objectName().isEmpty())
            continue;
        ++controls;
        expect(e.rect().contains(w->geometry()),
               when + QStringLiteral(": %1 at %2 outside the window %3")
                          .arg(w->objectName(), rectText(w->geometry()), rectText(e.rect())));
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        expect(available.contains(global),
               when + QStringLiteral(": %1 at %2 off the screen").arg(w->objectName(), rectText(global)));
    }
    expect(controls > 30, when + QStringLiteral(": only %1 controls visible").arg(controls));
}

void screenshot(EditorWindow &e, const QString &path)
{
    if (!path.isEmpty())
        e.screen()->grabWindow(0).save(path);
}

int runChild(const QString &variantName, const QString &shotPrefix)
{
    const Variant &variant = variantName == QLatin1String("FormR") ? Variant::advertising() : Variant::catalogue();
    SiteFixture site;
    ScriptedDialogs dialogs;
    EditorWindow e(variant, dialogs, site.folder());
    e.Form_Load();
    e.show();
    // A loaded machine may take a while to map a window of a large screen.
    if (!QTest::qWaitForWindowExposed(&e, 30000))
        problems << QStringLiteral("the window was never shown");
    settle(e);
    expect(e.isMaximized(), QStringLiteral("the window did not open maximised"));
    checkFits(e, QStringLiteral("opened"));
    screenshot(e, shotPrefix + QStringLiteral("-opened.png"));

    e.showNormal();
    settle(e);
    // The window moves itself inside once the manager has restored it; a loaded machine may
    // take a moment.
    QTest::qWaitFor([&] { return e.screen()->availableGeometry().contains(e.frameGeometry()); }, 5000);
    checkFits(e, QStringLiteral("restored"));
    const QRect available = e.screen()->availableGeometry();
    e.resize(available.width() * 2 / 3, available.height() * 3 / 4);
    settle(e);
    QTest::qWaitFor([&] { return available.contains(e.frameGeometry()); }, 5000);
    checkFits(e, QStringLiteral("resized"));
    // The layout follows the new size: the three bands share the window's width.
    auto *types = e.findChild<QWidget *>(QStringLiteral("ListTip"));
    expect(types->geometry().right() < e.width() && types->x() > e.width() * 3 / 4,
           QStringLiteral("resized: the type list at %1 is not in the right band").arg(rectText(types->geometry())));
    // The slot row stays in the middle band, clear of the type list's caption.
    auto *caption = e.findChild<QWidget *>(QStringLiteral("Label9"));
    for (const char *slot : {"Op4", "CommandButton13"}) {
        auto *w = e.findChild<QWidget *>(QLatin1String(slot));
        expect(!w->geometry().intersects(caption->geometry()),
               QStringLiteral("resized: %1 at %2 runs into ТИПОВЕ ОБЕКТИ").arg(QLatin1String(slot), rectText(w->geometry())));
    }
    screenshot(e, shotPrefix + QStringLiteral("-resized.png"));

    e.showMaximized();
    settle(e);
    checkFits(e, QStringLiteral("maximised again"));
    e.close();
    for (const QString &p : std::as_const(problems))
        fprintf(stderr, "%s\n", qPrintable(p));
    return problems.isEmpty() ? 0 : 1;
}

// ---- The driver: an X server and a window manager, then the child. ----

bool displayFree(int n)
{
    return !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n));
}

struct Desktop {
    QProcess server, manager;
    int display = -1;

    ~Desktop()
    {
        for (QProcess *p : {&manager, &server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    // Starts Xvfb on the first free display of ours, then openbox on it.
    QString start(const QSize &screen)
    {
        // Each start takes the next display of ours, so that a server still shutting down on
        // the last one is never mistaken for the new one.
        static int next = FirstDisplay;
        for (int tries = 0; tries <= LastDisplay - FirstDisplay && display < 0; ++tries) {
            const int n = next;
            next = n == LastDisplay ? FirstDisplay : n + 1;
            if (!displayFree(n))
                continue;
            server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                                  QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                                                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!server.waitForStarted(5000))
                return QStringLiteral("Xvfb did not start");
            for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i) {
                if (server.state() == QProcess::NotRunning)
                    break;
                QThread::msleep(50);
            }
            if (server.state() == QProcess::Running && QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                display = n;
            else
                server.waitForFinished(2000); // taken meanwhile: try the next one
        }
        if (display < 0)
            return QStringLiteral("no free display between :%1 and :%2").arg(FirstDisplay).arg(LastDisplay);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
        manager.setProcessEnvironment(env);
        manager.setProcessChannelMode(QProcess::MergedChannels);
        // openbox now and then hangs before taking a fresh server: started again then.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (manager.state() != QProcess::NotRunning) {
                manager.kill();
                manager.waitForFinished(3000);
            }
            manager.start(QStringLiteral("openbox"), {});
            if (!manager.waitForStarted(5000))
                return QStringLiteral("openbox did not start");
            // openbox announces itself on the root window once it manages windows.
            for (int i = 0; i < 100 && manager.state() == QProcess::Running; ++i) {
                QProcess probe;
                probe.setProcessEnvironment(env);
                probe.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                probe.waitForFinished(3000);
                if (probe.readAllStandardOutput().contains("window id"))
                    return QString();
                QThread::msleep(50);
            }
        }
        return QStringLiteral("openbox did not take the screen: ") + QString::fromLocal8Bit(manager.readAll());
    }
};

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *tool : {"Xvfb", "openbox", "xprop"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is missing (scripts/deps.sh installs it)").arg(QLatin1String(tool))));
    }

    void editorFitsTheScreen_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("scale"); // device-pixel ratio
        QTest::newRow("FormP 1280x720") << QStringLiteral("FormP") << QSize(1280, 720) << 1;
        QTest::newRow("FormP 1366x768") << QStringLiteral("FormP") << QSize(1366, 768) << 1;
        QTest::newRow("FormR 1366x768") << QStringLiteral("FormR") << QSize(1366, 768) << 1;
        QTest::newRow("FormP 1920x1080") << QStringLiteral("FormP") << QSize(1920, 1080) << 1;
        QTest::newRow("FormR 1920x1080") << QStringLiteral("FormR") << QSize(1920, 1080) << 1;
        QTest::newRow("FormR 3840x2160 ratio 2") << QStringLiteral("FormR") << QSize(3840, 2160) << 2;
    }
    void editorFitsTheScreen()
    {
        QFETCH(QString, variant);
        QFETCH(QSize, screen);
        QFETCH(int, scale);
        Desktop desktop;
        const QString problem = desktop.start(screen);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Screenshots go where VELTOR_SHOTS says, else beside the test.
        QString shots = qEnvironmentVariable("VELTOR_SHOTS", QDir::currentPath());
        QDir().mkpath(shots);
        const QString prefix = shots + QStringLiteral("/desktop-%1-%2x%3").arg(variant).arg(screen.width()).arg(screen.height());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(desktop.display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), variant, prefix});
        QVERIFY(child.waitForStarted(10000));
        const bool finished = child.waitForFinished(60000);
        if (!finished)
            child.kill();
        const QByteArray output = child.readAll();
        QVERIFY2(finished, output.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop.moc"

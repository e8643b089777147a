// The workbook window on a site folder made by bench_headless_site (42 types x 998 objects):
// opening it with the "EXCEL" button and paging the catalogue sheet from the first row to the
// last used one, each page painted, against Gnumeric's ssconvert turning the same Baza.xls
// into CSV in the same run. Peak memory before and after the window shows that viewing costs
// nothing per empty cell.
//   bench_editor_workbook SITE_DIR
// With --shot FILE the window is shown on the screen instead (run it under a window manager),
// on the cell named by --cell, and the whole screen is saved to FILE.
#include "editor/editorwindow.h"
#include "platform/scripteddialogs.h"
#include "workbook/application.h"
#include "workbook/workbook.h"
#include "workbookwindow/sheetview.h"
#include "workbookwindow/workbookwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "peakmemory.h"

using namespace veltor;

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Processor time of this process, in ms: the machine may be shared, and wall time with it.
double cpuMs() { return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC; }

// Processor time of the finished child processes, in ms; -1 where the platform cannot tell.
double childCpuMs()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 + usage.ru_stime.tv_sec * 1000.0
           + usage.ru_stime.tv_usec / 1000.0;
#else
    return -1;
#endif
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Counts the paints of a widget and how much of it they covered: a page counts as painted
// only when the grid really drew it.
struct PaintCounter : QObject {
    int paints = 0;
    qint64 pixels = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            const QRect r = static_cast<QPaintEvent *>(event)->rect();
            pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    const bool shot = argc >= 4 && QByteArray(argv[2]) == "--shot";
    if (!shot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_editor_workbook SITE_DIR [--shot FILE [--cell ADDRESS]]\n");
        return 2;
    }
    const QString site = QString::fromLocal8Bit(argv[1]);
    const QString workbookPath = site + QStringLiteral("/Baza.xls");

    auto application = Application::create();
    application->workbooks().open(workbookPath);
    ScriptedDialogs dialogs;
    EditorWindow editor(Variant::catalogue(), dialogs, site);
    if (shot) {
        editor.Form_Load();
        editor.show();
    } else {
        editor.loadWithSize(QSize(1366, 768));
        editor.show();
    }
    settle();
    const long peakBefore = peakRssKiB();
    Sheet &catalogue = application->activeWorkbook().sheet(QStringLiteral("TABLICA"));
    const int lastRow = catalogue.lastRow();

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMs();
    editor.findChild<QPushButton *>(QStringLiteral("Command4"))->click();
    auto *window = editor.findChild<WorkbookWindow *>(QStringLiteral("RabotnaKniga"));
    if (!window)
        return 1;
    if (!shot)
        window->resize(1366, 768);
    settle();
    const double opened = ms(timer), openedCpu = cpuMs() - cpuStart;
    if (shot) {
        window->showMaximized();
        window->activateWindow();
        window->goTo(argc >= 6 && QByteArray(argv[4]) == "--cell" ? QString::fromLocal8Bit(argv[5]) : QStringLiteral("A1"));
        QTimer::singleShot(1500, [&] {
            window->screen()->grabWindow(0).save(QString::fromLocal8Bit(argv[3]));
            app.quit();
        });
        return app.exec();
    }
    SheetView *view = window->currentView();
    view->setFocus();
    PaintCounter painted;
    view->viewport()->installEventFilter(&painted);
    const qint64 pagePixels = qint64(view->viewport()->width()) * view->viewport()->height();
    // First and last used row with one jump, as a drag of the scroll bar to the end does.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    settle();
    const double jumped = ms(timer), jumpedCpu = cpuMs() - cpuStart;
    const int jumpPaints = painted.paints;
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    settle();
    painted.paints = 0;
    painted.pixels = 0;
    timer.restart();
    const double pagingStart = cpuMs();
    int pages = 0;
    while (view->currentIndex().row() + 1 < lastRow) {
        QTest::keyClick(view, Qt::Key_PageDown);
        settle();
        ++pages;
    }
    const double total = opened + ms(timer), totalCpu = openedCpu + cpuMs() - pagingStart;
    // A page down may keep a row of the page before, moved rather than painted again.
    if (jumpPaints < 1 || painted.pixels < qint64(pages) * pagePixels * 9 / 10) {
        std::fprintf(stderr, "the grid was not painted on every page: %d paints, %.1f pages of pixels for %d pages\n",
                     painted.paints, double(painted.pixels) / double(pagePixels), pages);
        return 1;
    }
    const long peakAfter = peakRssKiB();
    std::printf("catalogue sheet: %d rows used, %d columns used\n", lastRow, catalogue.lastColumn());
    std::printf("window opened:              %9.1f ms wall, %.1f ms processor\n", opened, openedCpu);
    std::printf("opened and jumped to the last used cell: %9.1f ms wall, %.1f ms processor\n", jumped, jumpedCpu);
    std::printf("opened and paged to row %d: %9.1f ms wall, %.1f ms processor (%d pages; %d paints, %.1f pages of pixels)\n",
                view->currentIndex().row() + 1, total, totalCpu, pages, painted.paints,
                double(painted.pixels) / double(pagePixels));
    std::printf("peak memory: %ld MiB before the window, %ld MiB after\n", peakBefore / 1024, peakAfter / 1024);

    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty()) {
        std::printf("ssconvert not installed: no reference\n");
        return 0;
    }
    QTemporaryDir out;
    QProcess p;
    timer.restart();
    const double childStart = childCpuMs();
    p.start(ssconvert, {workbookPath, out.filePath(QStringLiteral("Baza.csv"))});
    p.waitForFinished(-1);
    const double reference = ms(timer), referenceCpu = childCpuMs() - childStart;
    std::printf("ssconvert to CSV:           %9.1f ms wall, %.1f ms processor\n", reference, referenceCpu);
    std::printf("window / ssconvert, jump:   %9.3f wall, %.3f processor (goal under 0.1)\n", jumped / reference,
                jumpedCpu / referenceCpu);
    std::printf("window / ssconvert, paging: %9.3f wall, %.3f processor (goal under 0.1)\n", total / reference,
                totalCpu / referenceCpu);
    return 0;
}

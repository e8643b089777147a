// The editor window on a site folder made by bench_headless_site (bench/bench_table.sh):
// opening it as the start window does (workbook connection, then the editor's loading),
// with the resident memory after the open and its peak; then the "СЪЗДАВА HTML" button
// against the generation without a window over the same open workbook, in the same run:
// their times, whether the pages are byte-identical, whether the progress showed and the
// longest stretch in which the window processed no event (a timer ticking every 20 ms).
// Prints "key value" lines for the table script.
//   bench_editor_site DIR
#include "editor/editorwindow.h"
#include "editorbench.h"
#include "generator/generate.h"
#include "generator/page.h"
#include "platform/scripteddialogs.h"
#include "start/connection.h"
#include "variants/variant.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "peakmemory.h"

using namespace veltor;

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_editor_site DIR\n");
        return 2;
    }
    const QString site = QString::fromLocal8Bit(argv[1]);
    const Variant &variant = Variant::catalogue();

    QElapsedTimer timer;
    timer.start();
    const WorkbookConnection connection = connectToWorkbook(site);
    ScriptedDialogs dialogs;
    EditorWindow editor(variant, dialogs, site);
    editor.loadWithSize(QSize(1024, 768));
    editor.show();
    QApplication::processEvents();
    std::printf("open_s %.3f\nopen_rss_kib %ld\nopen_peak_kib %ld\n", seconds(timer), currentRssKiB(), peakRssKiB());

    const bench::GeneratePress press = bench::pressGenerate(editor);
    const double window = press.ms / 1000;
    const qint64 longestGap = press.longestGapMs;
    const bool progressShown = press.progressShown;
    const QByteArray windowPage = readAll(QDir(site).filePath(QStringLiteral("index.html")));

    Workbook &wb = *connection.workbook;
    PictureFolder pictures(QDir(site).filePath(variant.pictureFolder));
    QTemporaryDir elsewhere;
    timer.restart();
    const QString headlessPath = generateSite(wb, variant, pictures, elsewhere.path(), QStringLiteral("index"),
                                              layoutCheckFromSettings(wb.sheet(variant.settingsSheet)));
    const double headless = seconds(timer);
    const bool same = !windowPage.isEmpty() && readAll(headlessPath) == windowPage;
    std::printf("window_generate_s %.3f\nheadless_generate_s %.3f\nwindow_over_headless %.2f\npages_equal %s\n"
                "longest_gap_ms %lld\nprogress_shown %s\n",
                window, headless, window / headless, same ? "yes" : "NO", longestGap, progressShown ? "yes" : "no");
    return same ? 0 : 1;
}

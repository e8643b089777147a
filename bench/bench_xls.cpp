// Opening and saving a full catalogue workbook (42 type blocks x 1,500 rows x 6 columns,
// markup-length texts in column c+1), against Gnumeric's ssconvert converting the same file
// (xls to xls) in the same run. Each side runs as a child process so that its peak memory
// is its own. Usage: bench_xls [rounds]; bench_xls --build FILE makes the catalogue only.
#include "workbook/safefile.h"
#include "workbook/workbook.h"
#include "workbook/xls/xls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>

#include "peakmemory.h"
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed unchanged to each child started by posix_spawnp, so that argv[0] is looked up on this
// process's PATH.
extern char **environ;

using namespace veltor;

namespace {

constexpr int Types = 42;
// Rows 1 to 1500 of every block are filled; row 2 carries the type name. With 42 blocks of 6
// columns from column 1, the last block spans columns 247 to 252.
constexpr int Rows = 1500;

QString markup(int row, int column)
{
    // About 400 characters, like an object's link markup line.
    QString s = QStringLiteral("<a href=\"javascript:void(0)\" onclick=\"pokaji(%1,%2);smeni('Kartini/%1_%3.JPG',"
                               "'Kartini/%1_%4.JPG','Kartini/%1_%5.JPG','Kartini/%1_%6.JPG')\" "
                               "onmouseover=\"this.style.color='#800000'\" onmouseout=\"this.style.color='#000000'\">"
                               "Обект № %1 от колона %2 — описание на обекта</a><br>")
                    .arg(row).arg(column).arg(column + 1).arg(column + 2).arg(column + 3).arg(column + 4);
    // Pads in steps of 7 characters until the text reaches 400. It may pass 400 by up to 6
    // characters: 395 becomes 402.
    while (s.size() < 400)
        s += QStringLiteral(" &nbsp;");
    return s;
}

// Fills the six cells of every row of every block in one setRowValues call per row. It then sets
// four cells of SABIRANE and writes the file to `path`.
void buildCatalogue(const QString &path)
{
    auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1"),
                                   QStringLiteral("SABIRANE1")});
    Sheet &t = wb->sheet(QStringLiteral("TABLICA"));
    for (int b = 0; b < Types; ++b) {
        const int c = 6 * b + 1;
        for (int r = 1; r <= Rows; ++r) {
            t.setRowValues(r, c,
                           {Value(r == 2 ? QStringLiteral("Тип %1").arg(b + 1) : QStringLiteral("Обект %1").arg(r)),
                            Value(markup(r, c)), Value(QStringLiteral("http://primer.bg/")),
                            Value(QStringLiteral("obekt%1.html").arg(r)), Value(QStringLiteral("Текст %1").arg(r)),
                            Value(QStringLiteral("Основен текст на обект %1").arg(r))});
        }
    }
    Sheet &s = wb->sheet(QStringLiteral("SABIRANE"));
    s.setRange(QStringLiteral("A2"), Value(QStringLiteral("Заглавие на сайта")));
    s.setRange(QStringLiteral("B4"), Value(Types));
    s.setRange(QStringLiteral("C12"), Value(20));
    s.setRange(QStringLiteral("D12"), Value::logical(true));
    // The workbook from createNew has no file yet; the path gives save() its target.
    wb->setPath(path);
    wb->save();
}

// status stays -1 when the spawn fails or the child does not exit normally, and best() treats any
// nonzero status as a failed run.
struct Run {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs a program and measures its wall time and peak resident memory.
Run spawnAndMeasure(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard error goes to /dev/null, so warnings do not mix with the printed table.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    // Started before the spawn, so the measured time includes process start-up.
    timer.start();
    pid_t pid = 0;
    Run run;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    // wait4 reports ru_maxrss of the waited child alone. This is why each side runs as its own
    // process rather than inside this one.
    wait4(pid, &status, 0, &usage);
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.peakKiB = usage.ru_maxrss;
    // A child killed by a signal gets -1, the same as a failed spawn.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double peakKiB()
{
    return double(peakRssKiB());
}

// The second field of /proc/self/statm is resident pages; times page size over 1024 gives KiB. For
// example, 25,600 pages of 4096 bytes give 102,400 KiB. The result is 0 when the file cannot be
// opened or has fewer than two fields.
double currentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024 : 0;
}

// Keeps the run with the least wall time, and its peak memory comes with it. The first failing run
// is returned at once, so main sees its status.
Run best(const std::vector<std::string> &args, int rounds)
{
    Run result;
    for (int i = 0; i < rounds; ++i) {
        const Run r = spawnAndMeasure(args);
        if (r.status != 0)
            return r;
        // The first round seeds the result, so a result never carries the default seconds of 0.
        if (i == 0 || r.seconds < result.seconds)
            result = r;
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode: open the workbook for editing, save it, exit.
    if (args.size() == 3 && args[1] == QLatin1String("--open-save")) {
        try {
            auto wb = Workbook::open(args[2]);
            // Changes one cell before saving, so the save writes a modified workbook. Any
            // exception becomes exit status 1, which best() reports as a failed run.
            wb->sheet(QStringLiteral("TABLICA")).setValue(3, 1, Value(QStringLiteral("Променен обект")));
            wb->save();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    // Where the time of one open and save goes.
    if (args.size() == 3 && args[1] == QLatin1String("--phases")) {
        QElapsedTimer t;
        t.start();
        auto wb = Workbook::open(args[2]);
        const double open = double(t.nsecsElapsed()) / 1e9;
        // The peak so far, which includes the opening. heldAfterOpen shows what stays resident
        // afterwards.
        const double afterOpen = peakKiB();
        const double heldAfterOpen = currentKiB();
        t.restart();
        const QByteArray bytes = xls::writeWorkbook(*wb);
        const double encode = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        writeFileAtomically(args[2], bytes, true);
        const double disk = double(t.nsecsElapsed()) / 1e9;
        std::printf("phases: open %.3f s, encode %.3f s, atomic write with backup %.3f s\n", open, encode, disk);
        std::printf("memory: peak while opening %.1f MB, held when open %.1f MB, peak %.1f MB\n", afterOpen / 1024,
                    heldAfterOpen / 1024, peakKiB() / 1024);
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--build")) {
        buildCatalogue(args[2]);
        return 0;
    }
    // Defaults to 3 rounds. A non-numeric argument gives toInt 0, which is raised to 1.
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;

    // Both workbooks live in this temporary directory, which is removed on return.
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("Baza.xls"));
    const QString theirs = dir.filePath(QStringLiteral("ssconvert.xls"));
    QElapsedTimer timer;
    timer.start();
    buildCatalogue(ours);
    const double buildSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("catalogue: %d types x %d rows x 6 columns, file %.1f MB, built and saved in %.2f s\n", Types, Rows,
                double(QFile(ours).size()) / 1e6, buildSeconds);

    // The --phases child writes to the same stdout. Flushing first keeps the catalogue line ahead
    // of the child's lines.
    std::fflush(stdout);
    // Only for its printed phases; the returned Run is ignored.
    spawnAndMeasure({args[0].toStdString(), "--phases", ours.toStdString()});
    const Run us = best({args[0].toStdString(), "--open-save", ours.toStdString()}, rounds);
    // Converts our file into a separate BIFF8 file, so both sides read the same input.
    const Run gnumeric = best({"ssconvert", "--export-type=Gnumeric_Excel:excel_biff8", ours.toStdString(),
                               theirs.toStdString()}, rounds);
    if (us.status != 0 || gnumeric.status != 0) {
        std::printf("a run failed (ours %d, ssconvert %d)\n", us.status, gnumeric.status);
        return 1;
    }
    std::printf("open + save (veltor):  %.3f s, peak memory %.1f MB\n", us.seconds, double(us.peakKiB) / 1024);
    std::printf("xls -> xls (ssconvert): %.3f s, peak memory %.1f MB\n", gnumeric.seconds, double(gnumeric.peakKiB) / 1024);
    // Ratios above 1 mean veltor took longer or peaked higher than ssconvert.
    std::printf("time ratio veltor/ssconvert: %.3f, memory ratio: %.3f (best of %d rounds)\n",
                us.seconds / gnumeric.seconds, double(us.peakKiB) / double(gnumeric.peakKiB), rounds);
    return 0;
}

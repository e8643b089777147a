// Where the time of one headless generation goes, step by step, on a site folder made by
// bench_headless_site: reading the workbook, the refresh of the markup cells over the
// picture folder, composing the page, encoding it to Windows-1251, writing it, and saving
// the workbook when the refresh changed a cell. Each step REPEATS times on a fresh copy of
// the workbook read from disk; the median and the spread of each are printed, beside the
// floor of reading the workbook's bytes. Times are processor time (user and system).
//   bench_generate_split SITE [REPEATS]
#include "generator/generate.h"
#include "generator/page.h"
#include "generator/pagewriter.h"
#include "generator/refresh.h"
#include "site/sitefolder.h"
#include "variants/variant.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

using namespace veltor;

namespace {

// Processor time of this process (user and system) since the last call: on a machine
// shared with other work the wall time of a step says more about the others than about it.
double ms(std::clock_t &since)
{
    const std::clock_t now = std::clock();
    const double t = double(now - since) * 1000.0 / CLOCKS_PER_SEC;
    since = now;
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "usage: bench_generate_split SITE [REPEATS]\n");
        return 2;
    }
    const QString site = args.at(0);
    const int repeats = args.size() == 2 ? std::max(1, args.at(1).toInt()) : 3;
    const Variant &variant = Variant::catalogue();
    const QString workbookPath = findWorkbookFile(site);
    std::map<std::string, std::vector<double>> steps;
    const char *order[] = {"floor: read the file's bytes", "read the workbook", "refresh",
                           "compose in Windows-1251", "write the page", "save the workbook"};

    for (int i = 0; i < repeats; ++i) {
        std::clock_t timer = std::clock();
        {
            QFile f(workbookPath);
            if (!f.open(QIODevice::ReadOnly) || f.readAll().isEmpty())
                return 1;
        }
        steps[order[0]].push_back(ms(timer));
        // Read-only: the save below goes to a copy, so every repeat starts from the same file.
        const auto workbook = Workbook::open(workbookPath, Workbook::OpenMode::ReadOnly);
        steps[order[1]].push_back(ms(timer));
        PictureFolder pictures(QDir(site).filePath(variant.pictureFolder));
        refreshMarkup(workbook->sheet(variant.catalogueSheet), variant, pictures, true);
        steps[order[2]].push_back(ms(timer));
        clearWorkCells(workbook->sheet(variant.settingsSheet));
        const QByteArray bytes =
            composePage(*workbook, variant, layoutCheckFromSettings(workbook->sheet(variant.settingsSheet)));
        steps[order[3]].push_back(ms(timer));
        QFile::remove(QDir(site).filePath(QStringLiteral("split-bench.html"))); // a page written in full each time
        writePageBytes(site, QStringLiteral("split-bench"), bytes);
        steps[order[4]].push_back(ms(timer));
        if (workbook->isModified())
            workbook->saveCopyAs(QDir(site).filePath(QStringLiteral("split-bench.xls")));
        steps[order[5]].push_back(ms(timer));
        if (bytes.isEmpty())
            return 1;
    }
    QFile::remove(QDir(site).filePath(QStringLiteral("split-bench.html")));
    QFile::remove(QDir(site).filePath(QStringLiteral("split-bench.xls")));
    std::printf("| step | median CPU ms (min-max), %d runs |\n|---|---|\n", repeats);
    for (const char *name : order) {
        std::vector<double> &v = steps[name];
        std::sort(v.begin(), v.end());
        std::printf("| %-28s | %8.1f (%.1f-%.1f) |\n", name, v[(v.size() - 1) / 2], v.front(), v.back());
    }
    return 0;
}

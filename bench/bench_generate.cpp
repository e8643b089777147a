// A full catalogue in memory (42 types x 998 objects, pictures in slots 1 and 2 in a
// temporary picture folder): refresh of the markup cells over the picture folder,
// composition of the page, encoding and writing.
// The reference is one plain walk that reads every object cell as text, the least any
// generator has to do; the other steps are printed as multiples of it.

#include "generator/page.h"
#include "generator/pagewriter.h"
#include "generator/refresh.h"
#include "variants/variant.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "peakmemory.h"

using namespace veltor;

namespace {

constexpr int Types = 42;
constexpr int ObjectsPerType = 998;


void fillCatalogue(Workbook &wb)
{
    Sheet &settings = wb.sheet(QStringLiteral("SABIRANE"));
    settings.setRange(QStringLiteral("A1"), Value(QStringLiteral("<html><head><style>body{background:# lightblue}")));
    settings.setRange(QStringLiteral("A14"), Value(QStringLiteral("<div style=\"font-family:arial;font-size:20px;color: black\">")));
    settings.setRange(QStringLiteral("A12"), Value(QStringLiteral("Изберете обект\r\nот списъка")));
    settings.setRange(QStringLiteral("G14"), Value(QStringLiteral("800000")));
    for (const char *cell : {"C4", "C6", "C7", "C9", "C10"})
        settings.setRange(QString::fromLatin1(cell), Value(QStringLiteral("#centerLayer")));
    Sheet &catalogue = wb.sheet(QStringLiteral("TABLICA"));
    for (int t = 0; t < Types; ++t) {
        const int c = 6 * t + 1;
        catalogue.setValue(2, c, Value(QStringLiteral("Тип %1").arg(t + 1)));
        for (int i = 0; i < ObjectsPerType; ++i) {
            const int r = 3 + i;
            catalogue.setRowValues(r, c,
                                   {Value(QStringLiteral("Обект %1 от тип %2").arg(i + 1).arg(t + 1)), Value(),
                                    Value(QStringLiteral("http://primer.bg/")), Value(QStringLiteral("obekt%1.html").arg(r)),
                                    Value(QStringLiteral("Кратък текст\r\nна два реда")),
                                    Value(QStringLiteral("Подробно описание на обекта с цена и размери."))});
        }
    }
}

void makePictures(const QString &folder)
{
    QDir().mkpath(folder);
    for (int t = 0; t < Types; ++t) {
        const int c = 6 * t + 1;
        for (int i = 0; i < ObjectsPerType; ++i) {
            const int r = 3 + i;
            for (int slot : {1, 2}) {
                QFile f(folder + QStringLiteral("/%1_%2.JPG").arg(r).arg(c + slot));
                f.open(QIODevice::WriteOnly);
            }
        }
    }
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main()
{
    QTemporaryDir site;
    if (!site.isValid())
        return 1;
    const QString pictureFolder = site.filePath(QStringLiteral("Kartini"));
    QElapsedTimer timer;

    timer.start();
    makePictures(pictureFolder);
    std::printf("picture files made:      %9.1f ms (%d files)\n", ms(timer), Types * ObjectsPerType * 2);

    auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1"),
                                   QStringLiteral("SABIRANE1")});
    timer.restart();
    fillCatalogue(*wb);
    std::printf("catalogue filled:        %9.1f ms (peak RSS so far %ld KiB)\n", ms(timer), peakRssKiB());
    const Variant &variant = Variant::catalogue();
    Sheet &catalogue = wb->sheet(variant.catalogueSheet);

    // Reference: every object cell read once as text.
    timer.restart();
    qsizetype chars = 0;
    for (int t = 0; t < Types; ++t)
        for (int r = 3; r < 3 + ObjectsPerType; ++r)
            for (const Value &v : catalogue.rowValues(r, 6 * t + 1, 6 * t + 6))
                chars += v.toText().size();
    const double reference = ms(timer);
    std::printf("reference cell walk:     %9.1f ms (%lld characters)\n", reference, static_cast<long long>(chars));

    // The refresh lists the folder once and answers three lookups per object from its index.
    // The pictures of a real site are older than the picture folder's few seconds of
    // distrust after a change (then it checks every answer on disk), so let them age first.
    QThread::sleep(4);
    PictureFolder pictures(pictureFolder);
    timer.restart();
    refreshMarkup(catalogue, variant, pictures, true);
    const double refresh = ms(timer);

    timer.restart();
    clearWorkCells(wb->sheet(variant.settingsSheet));
    const QString page = ZAPIHI_INDEX(*wb, variant, false);
    const double compose = ms(timer);

    timer.restart();
    const QByteArray bytes = encodeWindows1251(page);
    const double encode = ms(timer);

    timer.restart();
    writePage(site.path(), QStringLiteral("index"), page);
    const double write = ms(timer);

    std::printf("refresh:                 %9.1f ms  (%.1f x reference; folder listed %d time(s))\n", refresh,
                refresh / reference, pictures.listingCount());
    std::printf("ZAPIHI_INDEX:            %9.1f ms  (%.1f x reference)\n", compose, compose / reference);
    std::printf("encode Windows-1251:     %9.1f ms  (%.1f x reference)\n", encode, encode / reference);
    std::printf("encode and write page:   %9.1f ms  (%.1f x reference)\n", write, write / reference);
    std::printf("page: %lld characters, %lld bytes\n", static_cast<long long>(page.size()),
                static_cast<long long>(bytes.size()));
    std::printf("peak RSS: %ld KiB\n", peakRssKiB());
    return 0;
}

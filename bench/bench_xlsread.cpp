// Reading a full catalogue workbook (42 type blocks x 1,500 rows x 6 columns, a
// markup-length text in column c+1 of every object row) with the .xls reader.
// The references, measured in the same run: reading the same catalogue cut to a quarter and
// a half of its rows (reading must grow linearly), and Gnumeric's ssconvert turning the
// full file into CSV when it is installed.

#include "workbook/workbook.h"
#include "workbook/xls/xls.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFile>
#include <cstdio>

#include "peakmemory.h"

using namespace veltor;

namespace {

constexpr int Types = 42;


QByteArray catalogueFile(int lastRow)
{
    auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1"),
                                   QStringLiteral("SABIRANE1")});
    Sheet &s = wb->sheet(QStringLiteral("TABLICA"));
    const QString markup = QStringLiteral("<a href=*#* onclick=*pokazi(%1,%2)*><img src=*Kartini/%1_%3.JPG* "
                                          "width=*120* alt=*Обект с дълго описание за каталога*>%4</a><br>");
    for (int t = 0; t < Types; ++t) {
        const int c = 6 * t + 1;
        s.setValue(1, c, Value(QStringLiteral("<div id=*sloi%1* class=*sloi*>").arg(t).repeated(8)));
        s.setValue(2, c, Value(QStringLiteral("Тип %1").arg(t + 1)));
        for (int r = 3; r <= lastRow; ++r) {
            const QString name = QStringLiteral("Обект %1 от тип %2").arg(r).arg(t + 1);
            s.setRowValues(r, c, {Value(name), Value(markup.arg(r).arg(c).arg(c + 1).arg(name)),
                                  Value(QStringLiteral("Текст върху снимката")), Value(QStringLiteral("Основен текст ").repeated(6)),
                                  Value(double(r * 10 + t)), Value::logical(r % 2)});
        }
    }
    return xls::writeWorkbook(*wb);
}

// The best of three reads, in milliseconds.
double readMs(const QByteArray &file)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        auto wb = Workbook::createNew({});
        QElapsedTimer t;
        t.start();
        xls::readWorkbook(file, *wb);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main()
{
    const QByteArray quarter = catalogueFile(375), half = catalogueFile(750), full = catalogueFile(1500);
    const double cells = Types * 6.0 * 1498;
    const double q = readMs(quarter), h = readMs(half), f = readMs(full);
    std::printf("full catalogue: %.1f MB, %.0f cells\n", full.size() / 1e6, cells);
    std::printf("read full:    %8.1f ms  (%.2f us per cell)\n", f, f * 1000 / cells);
    std::printf("read half:    %8.1f ms  full/half    = %.2f (linear: 2)\n", h, f / h);
    std::printf("read quarter: %8.1f ms  full/quarter = %.2f (linear: 4)\n", q, f / q);

    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (!ssconvert.isEmpty()) {
        QTemporaryDir dir;
        QFile out(dir.filePath(QStringLiteral("full.xls")));
        out.open(QIODevice::WriteOnly);
        out.write(full);
        out.close();
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(ssconvert, {out.fileName(), dir.filePath(QStringLiteral("full.csv"))});
        p.waitForFinished(-1);
        const double s = t.nsecsElapsed() / 1e6;
        std::printf("ssconvert to CSV: %8.1f ms  ours/ssconvert = %.3f\n", s, f / s);
    }
    std::printf("peak memory of this process: %ld MiB\n", peakRssKiB() / 1024);
    return 0;
}

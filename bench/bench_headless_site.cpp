// Makes the site folder of the headless benchmark (bench/bench_headless.sh): the default
// site, its catalogue grown to 42 types x 998 objects with texts and links, and a picture
// file in slots 1 and 2 of every object (empty files: generation only asks whether they exist).
//   bench_headless_site DIR
#include "site/defaultsite.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace veltor;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_headless_site DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    createDefaultSite(dir);
    auto wb = Workbook::open(dir + QStringLiteral("/Baza.xls"));
    Sheet &t = wb->sheet(QStringLiteral("TABLICA"));
    const QString folder = dir + QStringLiteral("/Kartini");
    for (int k = 0; k < 42; ++k) {
        const int c = 6 * k + 1;
        t.setValue(2, c, Value(QStringLiteral("Вид %1").arg(k + 1)));
        for (int r = 3; r <= 1000; ++r) {
            t.setValue(r, c, Value(QStringLiteral("Обект %1 от вид %2").arg(r - 2).arg(k + 1)));
            t.setValue(r, c + 2, Value(QStringLiteral("https://www.example.com/katalog/")));
            t.setValue(r, c + 3, Value(QStringLiteral("obekt-%1-%2.html").arg(k + 1).arg(r)));
            t.setValue(r, c + 4, Value(QStringLiteral("Кратък текст\r\nна два реда")));
            t.setValue(r, c + 5, Value(QStringLiteral("Описание на обекта: материал, размери, цена и срок за доставка.")));
            for (int slot = 1; slot <= 2; ++slot) {
                QFile f(folder + QStringLiteral("/%1_%2.JPG").arg(r).arg(c + slot));
                if (!f.open(QIODevice::WriteOnly))
                    return 1;
            }
        }
    }
    wb->save();
    return 0;
}

// Makes the site folder of the benchmarks (bench/bench_table.sh): the default site, its
// catalogue grown to 42 types x OBJECTS objects (998 unless given) with texts and links, and a
// picture file in slots 1 and 2 of every object (empty files: generation only asks whether
// they exist). With JSON, the same catalogue is also written there as JSON, read back from
// the saved cells, for the peers that render it.
//   bench_headless_site DIR [OBJECTS [JSON]]
#include "site/defaultsite.h"
#include "generator/page.h"
#include "workbook/catalogue.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace veltor;

namespace {

constexpr int Types = 42;

// Every used type with its objects' cells, as the generator reads them.
QByteArray catalogueJson(const QString &workbookPath)
{
    using namespace catalogue;
    auto wb = Workbook::open(workbookPath, Workbook::OpenMode::ReadOnly);
    const Sheet &t = wb->sheet(QStringLiteral("TABLICA"));
    QJsonArray types;
    for (const int c : usedTypeBlocks(t)) {
        QJsonArray objects;
        for (int r = FirstObjectRow; r <= LastObjectRow && !t.text(r, c).isEmpty(); ++r)
            objects.append(QJsonObject{{QStringLiteral("row"), r},
                                       {QStringLiteral("name"), t.text(r, c)},
                                       {QStringLiteral("server"), t.text(r, c + LinkServerPath)},
                                       {QStringLiteral("file"), t.text(r, c + LinkFileName)},
                                       {QStringLiteral("picturetext"), t.text(r, c + PictureText)},
                                       {QStringLiteral("text"), t.text(r, c + MainText)}});
        types.append(QJsonObject{{QStringLiteral("column"), c},
                                 {QStringLiteral("name"), t.text(NameRow, c)},
                                 {QStringLiteral("objects"), objects}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("types"), types}}).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int objects = args.size() >= 2 ? args.at(1).toInt() : 998;
    if (args.isEmpty() || args.size() > 3 || objects < 1 || objects > 998) {
        std::fprintf(stderr, "usage: bench_headless_site DIR [OBJECTS [JSON]]\n");
        return 2;
    }
    const QString dir = args.at(0);
    createDefaultSite(dir);
    auto wb = Workbook::open(dir + QStringLiteral("/Baza.xls"));
    Sheet &t = wb->sheet(QStringLiteral("TABLICA"));
    const QString folder = dir + QStringLiteral("/Kartini");
    for (int k = 0; k < Types; ++k) {
        const int c = 6 * k + 1;
        t.setValue(2, c, Value(QStringLiteral("Вид %1").arg(k + 1)));
        for (int r = 3; r < 3 + objects; ++r) {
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
    if (args.size() == 3) {
        QFile json(args.at(2));
        if (!json.open(QIODevice::WriteOnly) || json.write(catalogueJson(dir + QStringLiteral("/Baza.xls"))) < 0)
            return 1;
    }
    return 0;
}

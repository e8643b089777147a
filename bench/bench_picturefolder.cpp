// Lookups in a picture folder of 170,000 files: the indexed, case-insensitive lookup
// against one plain existence test per lookup (which ignores letter case only on file
// systems that do), measured in the same run. Prints times and ratios; asserts nothing.

#include "workbook/picturefolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>

using namespace veltor;

namespace {

constexpr int FileCount = 170000;
constexpr int LookupCount = 40000;
constexpr int Columns = 114; // 1498 rows x 114 columns > 170,000 names

QString nameOf(int i)
{
    return PictureFolder::objectPictureFile(3 + i / Columns, 2 + i % Columns);
}

double millis(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Folder time an hour back, so that the index counts as settled.
void ageFolder(const QString &path)
{
    namespace fs = std::filesystem;
    fs::last_write_time(fs::path(QFile::encodeName(path).toStdString()),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
}

} // namespace

int main()
{
    QTemporaryDir site;
    const QString folder = site.path() + QStringLiteral("/Kartini");
    QDir().mkpath(folder);

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < FileCount; ++i) {
        QFile f(folder + QLatin1Char('/') + nameOf(i));
        f.open(QIODevice::WriteOnly);
    }
    std::printf("created %d empty files in %.0f ms\n", FileCount, millis(t));
    ageFolder(folder);

    // Half the lookups hit (spelled as the editor's showing path spells them), half miss.
    QRandomGenerator rng(42);
    QStringList asked;
    QStringList exact;
    for (int i = 0; i < LookupCount; ++i) {
        const int n = int(rng.bounded(FileCount * 2));
        const QString file = n < FileCount ? nameOf(n) : nameOf(n) + QStringLiteral("x");
        exact << folder + QLatin1Char('/') + file;
        asked << site.path() + QStringLiteral("\\kartini\\") + file.toLower();
    }

    int found = 0;
    t.restart();
    for (const QString &p : exact)
        found += QFileInfo::exists(p);
    const double reference = millis(t);
    std::printf("reference: %d QFileInfo::exists with exact names: %.1f ms (%d found)\n", LookupCount, reference, found);

    PictureFolder pictures(folder);
    t.restart();
    pictures.exists(QStringLiteral("P.jpg"));
    const double listing = millis(t);
    std::printf("first lookup lists the folder: %.1f ms\n", listing);

    found = 0;
    t.restart();
    for (const QString &p : asked)
        found += pictures.exists(p);
    const double indexed = millis(t);
    std::printf("indexed: %d lookups in any letter case: %.1f ms (%d found), ratio to reference %.2f\n",
                LookupCount, indexed, found, indexed / reference);

    // Right after a change of our own every answer is also checked on disk.
    QFile placeholder(site.path() + QStringLiteral("/P.jpg"));
    placeholder.open(QIODevice::WriteOnly);
    placeholder.write("jpeg");
    placeholder.close();
    pictures.copyInto(placeholder.fileName(), QStringLiteral("P.jpg"));
    found = 0;
    t.restart();
    for (const QString &p : asked)
        found += pictures.exists(p);
    const double racy = millis(t);
    std::printf("just after our own copy (checked on disk): %.1f ms (%d found), ratio to reference %.2f\n", racy,
                found, racy / reference);

    // A change by another program: the next lookup lists the folder again.
    QFile other(folder + QStringLiteral("/3_999.JPG"));
    other.open(QIODevice::WriteOnly);
    other.close();
    ageFolder(folder);
    const int before = pictures.listingCount();
    t.restart();
    const bool seen = pictures.exists(QStringLiteral("3_999.jpg"));
    std::printf("lookup after another program's change: %.1f ms, found %s, listings %d -> %d\n", millis(t),
                seen ? "yes" : "no", before, pictures.listingCount());

    std::printf("a lookup that listed the folder every time would cost about %.0f s for %d lookups "
                "(%.0fx the indexed lookups)\n",
                listing * LookupCount / 1000, LookupCount, listing * LookupCount / indexed);
    return 0;
}

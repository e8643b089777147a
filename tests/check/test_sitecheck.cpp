// Test tables are easier to read with plain string literals.
#undef QT_NO_CAST_FROM_ASCII

#include "check/sitecheck.h"
#include "check/sitefix.h"
#include "publish/sitefiles.h"
#include "site/defaultsite.h"
#include "site/generatesite.h"
#include "variants/variant.h"
#include "workbook/workbook.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "picturefixtures.h"
#include "testfiles.h"

using namespace veltor;
using Kind = Finding::Kind;

// One fault put into the default site.
enum class Fault {
    // The default site exactly as created; its check must find nothing.
    None,
    MissingSlot2,      // row 4 of type 1 has slots 1 and 3, not 2
    MissingSlot4Only,  // no gap: slot 4 was never there
    // Replaces picture 3_2 with PNG bytes while keeping its .JPG name.
    PngNamedJpg,
    HugePhoto,
    RotatedPhoto,
    GpsPhoto,
    NotAPicture,
    // Puts an address that does not end in / into row 3's link column, next to a page name.
    LinkWithoutSlash,
    MissingLocalPage,
    LocalPagePresent,
    // Row 4 gets row 3's name in capitals with a leading space, and the table expects a
    // DuplicateName finding on row 4.
    DuplicateNames,
    OrphanPicture,
    // Writes a character the workbook cannot store as it is; the table expects a NumericReferences
    // finding that needs no fixing.
    UnwritableCharacter,
    MissingHeader,
};
Q_DECLARE_METATYPE(Fault)

// How the picture changes after a check that recorded its facts.
enum class Change {
    NewerTime,      // same size, another modification time
    SameStamp,      // same size, the recorded time put back: the recorded facts stand
    WithinTheTick,  // same size and time, but the file was new when it was checked
    DamagedCache,   // same size and time, the cache file cut short
    GarbageCache,   // same size and time, the cache file overwritten with other bytes
    CacheRemoved,   // same size and time, no cache file
};
Q_DECLARE_METATYPE(Change)

namespace {

// Other columns are reached from this one: +2 and +3 hold a link's address and page, and +5 holds
// a text.
const int Type1 = 1; // first column of the default site's first type

// Each call opens the workbook, changes one cell of TABLICA and saves it straight away, so two
// calls in a row mean two full saves.
void setCell(const QString &site, int row, int column, const QString &text)
{
    auto wb = Workbook::open(site + "/Baza.xls");
    wb->sheet("TABLICA").setValue(row, column, Value(text));
    wb->save();
}

// A QVERIFY failing in this void helper returns only from the helper, so the caller has to ask
// QTest::currentTestFailed() afterwards.
void putFault(const QString &site, Fault fault)
{
    const QString k = site + "/Kartini/";
    switch (fault) {
    case Fault::None:
    // Neither case changes anything; the table expects no finding from either.
    case Fault::MissingSlot4Only:
        break;
    case Fault::MissingSlot2:
        // Removing 4_3 while 4_4 is still there makes a gap rather than a shorter row; the table
        // expects a MissingPicture for row 4, slot 2.
        QVERIFY(QFile::remove(k + "4_3.JPG"));
        QVERIFY(QFile::exists(k + "4_4.JPG"));
        break;
    case Fault::PngNamedJpg:
        fixtures::drawPicture(k + "3_2.JPG", {200, 150}, Qt::darkGreen, "PNG");
        break;
    case Fault::HugePhoto:
        fixtures::drawPicture(k + "3_2.JPG", {4000, 3000});
        break;
    case Fault::RotatedPhoto:
        fixtures::drawPicture(k + "3_2.JPG", {400, 300});
        // The # after the tag name makes exiftool write the number as given, not a printed name.
        fixtures::exiftool({"-Orientation#=6", k + "3_2.JPG"});
        break;
    case Fault::GpsPhoto:
        fixtures::drawPicture(k + "3_2.JPG", {400, 300});
        fixtures::exiftool({"-GPSLatitude=42.6977", "-GPSLatitudeRef=N", "-GPSLongitude=23.3219",
                            "-GPSLongitudeRef=E", k + "3_2.JPG"});
        break;
    case Fault::NotAPicture:
        writeFile(k + "3_2.JPG", "This is a text file, not a photo.\n");
        break;
    case Fault::LinkWithoutSlash:
        setCell(site, 3, Type1 + 2, "https://www.example.com/katalog");
        setCell(site, 3, Type1 + 3, "stol.html");
        break;
    case Fault::MissingLocalPage:
        setCell(site, 3, Type1 + 2, "stranici/");
        setCell(site, 3, Type1 + 3, "stol.html");
        break;
    case Fault::LocalPagePresent:
        setCell(site, 3, Type1 + 2, "stranici/");
        setCell(site, 3, Type1 + 3, "stol.html");
        // With the folder made and the page written, the same link as in MissingLocalPage must
        // give no finding.
        QVERIFY(QDir(site).mkpath("stranici"));
        writeFile(site + "/stranici/stol.html", "<html></html>");
        break;
    case Fault::DuplicateNames: {
        auto wb = Workbook::open(site + "/Baza.xls");
        Sheet &t = wb->sheet("TABLICA");
        t.setValue(4, Type1, Value(" " + t.text(3, Type1).toUpper()));
        wb->save();
        break;
    }
    case Fault::OrphanPicture:
        fixtures::drawPicture(k + "stara-snimka.JPG", {100, 80});
        break;
    case Fault::UnwritableCharacter:
        setCell(site, 3, Type1 + 5, "Диван с табуретка и възглавница \u2605");
        break;
    case Fault::MissingHeader:
        // Without the header picture, the finding concerns the whole site: row 0, slot 0.
        QVERIFY(QFile::remove(k + "Osnova.JPG"));
        break;
    }
}

// The workbook is opened read-only, and the check uses the catalogue variant with the default
// limits.
CheckReport check(const QString &site)
{
    auto wb = Workbook::open(site + "/Baza.xls", Workbook::OpenMode::ReadOnly);
    return checkSite(*wb, Variant::catalogue(), site, WebLimits());
}

// Gives one line per finding, in the form "kind number subject: what", to serve as a failure
// message.
QString describe(const CheckReport &r)
{
    QStringList lines;
    for (const Finding &f : r.findings)
        lines << QString::number(int(f.kind)) + " " + f.subject() + ": " + f.what;
    return lines.join('\n');
}

// The path is relative to the site folder; the check records the facts of the Kartini pictures
// there.
const QString CacheFile = ".veltor-cache/Kartini.facts";

// The file has to be open for setFileTime; a failure returns only from this helper.
void setModified(const QString &path, const QDateTime &time)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// Every file of the picture folder as if written an hour ago.
void ageFolder(const QString &folder, const QDateTime &time)
{
    // Files dated an hour back count as settled, so the check records their facts in the cache; a
    // file just written is not recorded.
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        setModified(folder + "/" + name, time);
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// Turns the picture's EXIF orientation from upright to a quarter turn, in place: the file
// keeps its size.
void turnInPlace(const QString &path)
{
    // Rewriting the same number of bytes keeps the file's size, so only its content and time tell
    // the change; the write also moves the time, which callers then set back.
    QByteArray data = readFile(path);
    // The orientation entry of the first IFD, in either byte order, value 1.
    const QByteArray big("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x01", 10);
    const QByteArray little("\x12\x01\x03\x00\x01\x00\x00\x00\x01\x00", 10);
    // The big-endian entry is looked for first; the little-endian one only when that is not found.
    if (const qsizetype at = data.indexOf(big); at >= 0)
        data[at + 9] = 6;
    else if (const qsizetype le = data.indexOf(little); le >= 0)
        data[le + 8] = 6;
    else
        QFAIL("no orientation entry in the picture");
    // ReadWrite does not truncate the file, and since the data has the same length, every byte of
    // it is replaced.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QCOMPARE(f.write(data), data.size());
}

} // namespace

// Checks, fixes, undoes and caches on the default site, each test in its own temporary folder.
class TestSiteCheck : public QObject {
    Q_OBJECT

private slots:
    void oneFaultOneFinding_data();
    void oneFaultOneFinding();
    void advertisingSiteIsCheckedInItsOwnFolder();
    void fixKeepsOriginalsAndThePage();
    void changedPictureIsReadAgain_data();
    void changedPictureIsReadAgain();
    void removedPictureLeavesTheCache();
    void cacheIsNotPublished();
    void factsFromTheHeaderAlone_data();
    void factsFromTheHeaderAlone();
};

void TestSiteCheck::oneFaultOneFinding_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("expectFinding");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");  // 0: the whole site
    QTest::addColumn<int>("slot"); // 0: not about a slot
    // This is the expected result of report.needsFixing(); the NumericReferences row is a finding
    // that still needs no fixing.
    QTest::addColumn<bool>("needsFixing");

    QTest::newRow("clean default site") << Fault::None << false << 0 << 0 << 0 << false;
    QTest::newRow("slot 4 never there") << Fault::MissingSlot4Only << false << 0 << 0 << 0 << false;
    QTest::newRow("missing slot-2 file") << Fault::MissingSlot2 << true << int(Kind::MissingPicture) << 4 << 2 << true;
    QTest::newRow("PNG named .JPG") << Fault::PngNamedJpg << true << int(Kind::NotJpeg) << 3 << 1 << true;
    QTest::newRow("4000 x 3000 photo") << Fault::HugePhoto << true << int(Kind::Oversized) << 3 << 1 << true;
    QTest::newRow("EXIF-rotated photo") << Fault::RotatedPhoto << true << int(Kind::Rotated) << 3 << 1 << true;
    QTest::newRow("photo with GPS") << Fault::GpsPhoto << true << int(Kind::PersonalData) << 3 << 1 << true;
    QTest::newRow("text under a picture name") << Fault::NotAPicture << true << int(Kind::NotAPicture) << 3 << 1 << true;
    QTest::newRow("link without /") << Fault::LinkWithoutSlash << true << int(Kind::LinkWithoutSlash) << 3 << 0 << true;
    QTest::newRow("local page missing") << Fault::MissingLocalPage << true << int(Kind::MissingLocalPage) << 3 << 0 << true;
    QTest::newRow("local page present") << Fault::LocalPagePresent << false << 0 << 0 << 0 << false;
    QTest::newRow("duplicate names") << Fault::DuplicateNames << true << int(Kind::DuplicateName) << 4 << 0 << true;
    // Orphans are a finding about the whole site, so its row and slot are 0.
    QTest::newRow("orphan picture") << Fault::OrphanPicture << true << int(Kind::Orphans) << 0 << 0 << true;
    QTest::newRow("character outside the code page")
        << Fault::UnwritableCharacter << true << int(Kind::NumericReferences) << 3 << 0 << false;
    QTest::newRow("header picture missing") << Fault::MissingHeader << true << int(Kind::MissingPicture) << 0 << 0 << true;
}

void TestSiteCheck::oneFaultOneFinding()
{
    QFETCH(Fault, fault);
    QFETCH(bool, expectFinding);
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(int, slot);
    QFETCH(bool, needsFixing);

    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    createDefaultSite(site);
    putFault(site, fault);
    // If putFault failed inside the helper, the test stops here rather than checking a site that
    // was only partly broken.
    if (QTest::currentTestFailed())
        return;

    const CheckReport report = check(site);
    // Each fault must give exactly one finding, or none at all; any extra one is listed in the
    // message.
    QVERIFY2(report.findings.size() == (expectFinding ? 1 : 0), qPrintable(describe(report)));
    QCOMPARE(report.needsFixing(), needsFixing);
    if (!expectFinding)
        return;
    const Finding &f = report.findings.first();
    QCOMPARE(int(f.kind), kind);
    QCOMPARE(f.row, row);
    QCOMPARE(f.slot, slot);
    // Findings about a row carry the type's first column; findings about the whole site carry 0.
    QCOMPARE(f.typeColumn, row ? Type1 : 0);
    // Told as the user knows the site, with something to do.
    QVERIFY(!f.what.isEmpty() && !f.todo.isEmpty());
    if (row) {
        auto wb = Workbook::open(site + "/Baza.xls", Workbook::OpenMode::ReadOnly);
        // The finding names the object by the text in the type's first column of its row.
        QCOMPARE(f.objectName, wb->sheet("TABLICA").text(row, Type1));
        QVERIFY(f.subject().contains(f.objectName));
    }
}

void TestSiteCheck::advertisingSiteIsCheckedInItsOwnFolder()
{
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    createDefaultSite(site);
    // A fault in the catalogue's folder is none of the advertising site's business.
    fixtures::drawPicture(site + "/Kartini/3_2.JPG", {4000, 3000});
    auto wb = Workbook::open(site + "/Baza.xls", Workbook::OpenMode::ReadOnly);
    // The check is run a second time only to build the failure message.
    QVERIFY2(checkSite(*wb, Variant::advertising(), site, WebLimits()).findings.isEmpty(),
             qPrintable(describe(checkSite(*wb, Variant::advertising(), site, WebLimits()))));
    // A picture that no row names, in the advertising folder, must become its only finding, listed
    // by file name alone.
    fixtures::drawPicture(site + "/KartiniReklama/stara.JPG", {10, 10});
    const CheckReport r = checkSite(*wb, Variant::advertising(), site, WebLimits());
    QCOMPARE(r.findings.size(), 1);
    QCOMPARE(r.findings.first().kind, Kind::Orphans);
    QCOMPARE(r.orphans, QStringList{"stara.JPG"});
}

// Three fixable pictures and one orphan are put in at once; the fix must mend the three, keep
// their originals, leave the generated page alone, and then be undone.
void TestSiteCheck::fixKeepsOriginalsAndThePage()
{
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    createDefaultSite(site);
    const QString k = site + "/Kartini/";
    fixtures::phonePhoto(k + "3_2.JPG", {4000, 3000});           // everything at once
    fixtures::drawPicture(k + "4_2.JPG", {300, 200});
    fixtures::exiftool({"-GPSLatitude=42.1", "-GPSLatitudeRef=N", "-SerialNumber=77", k + "4_2.JPG"}); // tags only
    fixtures::drawPicture(k + "3_8.JPG", {1200, 900}, Qt::darkGreen, "PNG"); // PNG under .JPG
    fixtures::drawPicture(k + "stara.JPG", {50, 50});                        // orphan
    // Each fixture helper returns on failure, so any failure among them is caught here.
    QVERIFY(!QTest::currentTestFailed());

    // The page is generated before the fix so that it can be compared byte for byte once the
    // pictures have changed.
    generateSite(site, Variant::catalogue(), "index");
    const QByteArray pageBefore = readFile(site + "/index.html");
    QVERIFY(!pageBefore.isEmpty());
    QMap<QString, QByteArray> before;
    for (const QString &n : QDir(k).entryList(QDir::Files))
        before.insert(n, readFile(k + n));

    const CheckReport report = check(site);
    // The last argument is false, so orphans stay where they are.
    const FixResult fixed = fixSite(report, Variant::catalogue(), site, WebLimits(), false);
    QVERIFY2(fixed.failures.isEmpty(), qPrintable(fixed.failures.join('\n')));
    // The three are 3_2, 4_2 and 3_8; the orphan is not counted.
    QCOMPARE(fixed.picturesFixed, 3);

    // Only the orphan is left, and it stays until asked.
    const CheckReport after = check(site);
    QCOMPARE(after.findings.size(), 1);
    QCOMPARE(after.findings.first().kind, Kind::Orphans);
    QVERIFY(QFile::exists(k + "stara.JPG"));

    for (const QString &n : QDir(k).entryList({"*.JPG", "*.jpg", "*.gif"}, QDir::Files)) {
        QVERIFY2(fixtures::personalTags(fixtures::exifTags(k + n)).isEmpty(), qPrintable(n));
        const PictureFacts facts = inspectPictureFile(k + n);
        QVERIFY2(!facts.isOversized(WebLimits()) && !facts.isRotated(), qPrintable(n));
    }
    // Upright: the phone photo's quarter turn is in the pixels now, 1200 x 1600.
    QCOMPARE(inspectPictureFile(k + "3_2.JPG").size, QSize(1200, 1600));
    // Decoded without orientation, the red corner at the top-right shows the pixels were really
    // turned, not just tagged.
    QVERIFY(fixtures::redCornerTopRight(k + "3_2.JPG"));
    QCOMPARE(inspectPictureFile(k + "3_8.JPG").format, QString("jpeg"));
    // Tags only: the same pixels, not encoded again.
    QCOMPARE(inspectPictureFile(k + "4_2.JPG").size, QSize(300, 200));
    // The same pixels without the tags make a smaller file.
    QVERIFY(readFile(k + "4_2.JPG").size() < before["4_2.JPG"].size());

    const QString kept = site + "/.veltor-originals/Kartini/";
    // Each kept original must be the file exactly as it was before the fix.
    for (const char *n : {"3_2.JPG", "4_2.JPG", "3_8.JPG"})
        QVERIFY2(readFile(kept + n) == before[n], n);

    generateSite(site, Variant::catalogue(), "index");
    // Generated again after the fix, the page must come out byte for byte the same.
    QCOMPARE(readFile(site + "/index.html"), pageBefore);

    // A second fix finds nothing to do and keeps the first originals.
    QCOMPARE(fixSite(check(site), Variant::catalogue(), site, WebLimits(), false).picturesFixed, 0);

    // The orphan moves on request, and everything comes back on undo except a picture
    // replaced since the fix.
    QCOMPARE(fixSite(check(site), Variant::catalogue(), site, WebLimits(), true).orphansMoved, 1);
    // The moved orphan leaves Kartini and is kept under .veltor-originals like the fixed pictures.
    QVERIFY(!QFile::exists(k + "stara.JPG"));
    QCOMPARE(readFile(kept + "stara.JPG"), before["stara.JPG"]);
    QVERIFY(check(site).findings.isEmpty());
    // 3_8 is replaced after the fix, so undoing must skip it rather than overwrite the newer file.
    fixtures::drawPicture(k + "3_8.JPG", {100, 100});
    const QByteArray replaced = readFile(k + "3_8.JPG");
    const RestoreResult restored = restoreOriginals(Variant::catalogue(), site);
    // 3_2, 4_2 and the orphan stara come back; 3_8 is the one skipped.
    QCOMPARE(restored.restored, 3);
    QCOMPARE(restored.skipped.size(), 1);
    QVERIFY(restored.skipped.first().contains("3_8.JPG"));
    for (const char *n : {"3_2.JPG", "4_2.JPG", "stara.JPG"})
        QVERIFY2(readFile(k + n) == before[n], n);
    QCOMPARE(readFile(k + "3_8.JPG"), replaced);
}

// A true value means the check read the picture again and saw its quarter turn; false means it
// relied on the facts recorded before.
void TestSiteCheck::changedPictureIsReadAgain_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("rotatedFound");

    QTest::newRow("same size, newer time") << Change::NewerTime << true;
    QTest::newRow("same size and time: the recorded facts") << Change::SameStamp << false;
    QTest::newRow("changed within the clock's tick") << Change::WithinTheTick << true;
    QTest::newRow("cache cut short") << Change::DamagedCache << true;
    QTest::newRow("cache of other bytes") << Change::GarbageCache << true;
    QTest::newRow("cache removed") << Change::CacheRemoved << true;
}

// Records an upright picture's facts, then turns it in place at the same size, and sees which
// changes make the check read it again.
void TestSiteCheck::changedPictureIsReadAgain()
{
    QFETCH(Change, change);
    QFETCH(bool, rotatedFound);

    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    createDefaultSite(site);
    const QString picture = site + "/Kartini/3_2.JPG";
    fixtures::drawPicture(picture, {400, 300});
    // An explicit orientation of 1 gives turnInPlace an entry to change.
    fixtures::exiftool({"-Orientation#=1", picture});
    if (QTest::currentTestFailed())
        return;
    const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // WithinTheTick leaves the picture at the present moment, so the first check does not record
    // it.
    if (change != Change::WithinTheTick)
        ageFolder(site + "/Kartini", anHourAgo);
    else
        setModified(picture, QDateTime::currentDateTime()); // to the millisecond, to be put back

    // This is the time the first check sees; most cases put it back after turnInPlace's write has
    // moved it.
    const QDateTime checkedTime = modified(picture);

    // Still upright, the picture gives no finding.
    const CheckReport before = check(site);
    QVERIFY2(before.findings.isEmpty(), qPrintable(describe(before)));
    // Only settled files are recorded.
    QCOMPARE(readFile(site + "/" + CacheFile).contains("3_2.JPG"), change != Change::WithinTheTick);

    const qint64 size = QFileInfo(picture).size();
    turnInPlace(picture);
    QCOMPARE(QFileInfo(picture).size(), size);
    switch (change) {
    case Change::NewerTime:
        // This is one minute later than the aged time: still in the past, but not the time
        // recorded.
        setModified(picture, anHourAgo.addSecs(60));
        break;
    case Change::SameStamp:
    case Change::WithinTheTick:
        setModified(picture, checkedTime);
        break;
    case Change::DamagedCache:
        setModified(picture, checkedTime);
        // Only the first 200 bytes of the cache are kept.
        writeFile(site + "/" + CacheFile, readFile(site + "/" + CacheFile).left(200));
        break;
    case Change::GarbageCache:
        setModified(picture, checkedTime);
        // The cache is replaced by bytes that were never one.
        writeFile(site + "/" + CacheFile, QByteArray(4096, '\x7f'));
        break;
    case Change::CacheRemoved:
        setModified(picture, checkedTime);
        QVERIFY(QFile::remove(site + "/" + CacheFile));
        break;
    }
    // This guard shows that each setup really left the time it meant to leave.
    QCOMPARE(modified(picture) == checkedTime, change != Change::NewerTime);

    // Only SameStamp has both the recorded size and the recorded time, so its check reuses the
    // upright facts and misses the turn.
    const CheckReport after = check(site);
    if (!rotatedFound) {
        QVERIFY2(after.findings.isEmpty(), qPrintable(describe(after)));
        return;
    }
    QVERIFY2(after.findings.size() == 1, qPrintable(describe(after)));
    QCOMPARE(after.findings.first().kind, Kind::Rotated);
    QCOMPARE(after.findings.first().files, QStringList{"3_2.JPG"});
}

// Once a picture is removed, the cache drops its entry; a new file under the same name is read
// afresh.
void TestSiteCheck::removedPictureLeavesTheCache()
{
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    createDefaultSite(site);
    ageFolder(site + "/Kartini", QDateTime::currentDateTime().addSecs(-3600));
    QVERIFY(check(site).findings.isEmpty());
    const QByteArray cached = readFile(site + "/" + CacheFile);
    QVERIFY(cached.contains("4_4.JPG"));

    // A picture gone is no longer answered for, and the cache forgets it.
    QVERIFY(QFile::remove(site + "/Kartini/4_4.JPG"));
    QVERIFY(check(site).findings.isEmpty());
    const QByteArray now = readFile(site + "/" + CacheFile);
    QVERIFY(!now.contains("4_4.JPG"));
    QVERIFY(now.contains("4_3.JPG"));

    // Under the old name comes a picture of another kind.
    fixtures::drawPicture(site + "/Kartini/4_4.JPG", {200, 150}, Qt::darkGreen, "PNG");
    // The PNG under the old name is found, so the facts of the removed JPEG were not reused.
    const CheckReport report = check(site);
    QVERIFY2(report.findings.size() == 1, qPrintable(describe(report)));
    QCOMPARE(report.findings.first().kind, Kind::NotJpeg);
}

// Publishing must leave out the cache folder: no remote name and no source file may contain it.
void TestSiteCheck::cacheIsNotPublished()
{
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    createDefaultSite(site);
    ageFolder(site + "/Kartini", QDateTime::currentDateTime().addSecs(-3600));
    check(site);
    QVERIFY(QFile::exists(site + "/" + CacheFile));
    const auto files = publish::collectSiteFiles(site, Variant::catalogue(), publish::Manifest());
    QVERIFY(!files.empty());
    for (const auto &[remote, file] : files)
        QVERIFY2(!remote.contains("veltor-cache") && !file.source.contains("veltor-cache"), qPrintable(remote));
}

void TestSiteCheck::factsFromTheHeaderAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("phone photo") << "phone";
    QTest::newRow("plain JPEG") << "plain";
    QTest::newRow("JPEG cut off in its pixels") << "cut";
    QTest::newRow("PNG under a JPEG name") << "png";
    QTest::newRow("text under a JPEG name") << "text";
}

// A JPEG is read only up to its pixels; what the check learns must be what the whole file
// tells, the size in bytes included.
void TestSiteCheck::factsFromTheHeaderAlone()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("1_2.JPG");
    if (kind == "phone")
        fixtures::phonePhoto(path, {4000, 3000});
    else if (kind == "plain" || kind == "cut")
        fixtures::drawPicture(path, {640, 480});
    else if (kind == "png")
        fixtures::drawPicture(path, {64, 48}, Qt::darkGreen, "PNG");
    else
        writeFile(path, "This is a text file, not a photo.\n");
    // Removing the last 2000 bytes damages the pixel data while leaving the header whole.
    if (kind == "cut")
        writeFile(path, readFile(path).chopped(2000));
    if (QTest::currentTestFailed())
        return;
    // inspectPicture reads all the bytes, while inspectPictureFile stops at the pixels; every fact
    // must still match.
    const PictureFacts whole = inspectPicture(readFile(path));
    const PictureFacts read = inspectPictureFile(path);
    QCOMPARE(read.readable, whole.readable);
    QCOMPARE(read.readable, kind != "text");
    QCOMPARE(read.format, whole.format);
    QCOMPARE(read.size, whole.size);
    // The byte count must be the file's full size, not the amount that was read.
    QCOMPARE(read.bytes, QFileInfo(path).size());
    QCOMPARE(read.orientation, whole.orientation);
    QCOMPARE(read.personalTags, whole.personalTags);
    QCOMPARE(read.hasPersonalData(), kind == "phone");
}

QTEST_GUILESS_MAIN(TestSiteCheck)
#include "test_sitecheck.moc"

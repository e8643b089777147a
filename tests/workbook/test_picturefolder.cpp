/*
 * Tests a picture folder class. It builds names from a row and a column, and it finds a picture
 * asked for in any mix of case, separators and path form, but only directly inside its own folder.
 * Its index follows changes made by other programs and by its own copies, and copy, remove and
 * rename replace or clear every spelling of a name while the other site's folder stays untouched.
 * Each test builds a Site in a temporary directory, acts through a PictureFolder, then compares a
 * snapshot of every file. Failures are checked two ways: with nothing to do the call returns false
 * and reports nothing; with a failing system call it throws WorkbookError, or reports once when a
 * report is set, but still throws inside a Pass.
 */
#include "workbook/picturefolder.h"

#include "workbook/error.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>

using namespace veltor;

namespace {

using Files = QMap<QString, QByteArray>; // path relative to the site -> content

// The QFile closes when f leaves scope, so the content is on disk before the caller lists or reads
// the folder. QVERIFY2 in a void helper only returns from the helper.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

// Both picture folders of a site, with their files.
struct Site {
    // QTemporaryDir removes the whole tree when the Site is destroyed, so each data row starts
    // from a fresh site.
    QTemporaryDir dir;
    QString kartini() const { return dir.path() + QStringLiteral("/Kartini"); }
    QString reklama() const { return dir.path() + QStringLiteral("/KartiniReklama"); }

    // Both picture folders are made even for an empty map, so an empty Kartini can be indexed or
    // copied into. Keys are relative to the site, e.g. "Kartini/3_2.JPG". Any other parent folder
    // must exist first, as lookup does with mkdir before writing into "sub".
    explicit Site(const Files &files = {})
    {
        QDir().mkpath(kartini());
        QDir().mkpath(reklama());
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(dir.path() + QLatin1Char('/') + it.key(), it.value());
    }

    // Every file of the site with its content.
    Files snapshot() const
    {
        Files files;
        // Hidden files are listed too, so a hidden file left behind by an operation shows as a
        // difference in the comparisons. Folders add no entries, so an empty Kartini adds nothing.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            // Keys are relative to the site, matching the K/R-prefixed keys the tests build for
            // their expected maps.
            files.insert(QDir(dir.path()).relativeFilePath(path), f.readAll());
        }
        return files;
    }

    // The folder's time an hour back: what the index recorded is then settled, and any
    // later change shows as a new time.
    void ageFolder(const QString &folder) const
    {
        namespace fs = std::filesystem;
        // Sets the folder's modification time to one hour before now. std::filesystem needs the
        // encoded local file name, not the QString.
        fs::last_write_time(fs::path(QFile::encodeName(folder).toStdString()),
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
};

// Replaces "<site>" in a test name by the site folder.
QString onSite(const QString &name, const Site &site)
{
    // QString::replace works in place, so the const name is copied first.
    return QString(name).replace(QStringLiteral("<site>"), site.dir.path());
}

// K and R prefix file names with the two folders, giving site-relative keys such as
// "Kartini/3_2.JPG".
const QString K = QStringLiteral("Kartini/");
const QString R = QStringLiteral("KartiniReklama/");

} // namespace

// Registers Files so it can be used as a QTest data column in copyFromTheFolderItself_data.
Q_DECLARE_METATYPE(Files)

class TestPictureFolder : public QObject {
    Q_OBJECT
private slots:
    // The name is row and column joined by an underscore, and the file adds ".JPG" in capitals,
    // e.g. row 5, column 11 gives "5_11" and "5_11.JPG".
    void names_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("first object, slot 1") << 3 << 2 << QStringLiteral("3_2") << QStringLiteral("3_2.JPG");
        QTest::newRow("third object of type 2, slot 4") << 5 << 11 << QStringLiteral("5_11") << QStringLiteral("5_11.JPG");
        QTest::newRow("last row of the last possible block") << 1500 << 257 << QStringLiteral("1500_257")
                                                             << QStringLiteral("1500_257.JPG");
    }
    void names()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(PictureFolder::pictureName(row, column), name);
        QCOMPARE(PictureFolder::objectPictureFile(row, column), file);
        // This folder is never created, so objectPicturePath must give its result from the path
        // string alone.
        PictureFolder folder(QStringLiteral("site/Kartini"));
        QCOMPARE(folder.objectPicturePath(row, column), QStringLiteral("site/Kartini/") + file);
        // pageReference joins the given folder name and the file with a forward slash, the same
        // way for either folder.
        QCOMPARE(PictureFolder::pageReference(QStringLiteral("Kartini"), file), K + file);
        QCOMPARE(PictureFolder::pageReference(QStringLiteral("KartiniReklama"), file), R + file);
    }

    // found is true only when the asked string names the file 3_2.JPG lying directly in this
    // site's Kartini. Leading separators, any case and the full site path with either separator
    // are accepted. The other folder, a same-named folder elsewhere, a subfolder, the folder
    // itself and a bare folder name are not found.
    void lookup_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("stored spelling") << QStringLiteral("3_2.JPG") << true;
        QTest::newRow("small extension") << QStringLiteral("3_2.jpg") << true;
        QTest::newRow("showing path") << QStringLiteral("\\kartini\\3_2.jpg") << true;
        QTest::newRow("capitals, forward slashes") << QStringLiteral("/KARTINI/3_2.JPG") << true;
        QTest::newRow("existence test path") << QStringLiteral("<site>\\Kartini\\3_2.JPG") << true;
        QTest::newRow("deletion path") << QStringLiteral("<site>/kartini/3_2.jpg") << true;
        QTest::newRow("mixed separators") << QStringLiteral("<site>/kartini\\3_2.Jpg") << true;
        QTest::newRow("other slot") << QStringLiteral("3_3.JPG") << false;
        QTest::newRow("the other site's folder") << QStringLiteral("\\KartiniReklama\\3_2.JPG") << false;
        QTest::newRow("a folder of that name elsewhere") << QStringLiteral("<site>/x/Kartini/3_2.JPG") << false;
        QTest::newRow("a sub folder") << QStringLiteral("\\kartini\\sub\\3_2.JPG") << false;
        QTest::newRow("the folder itself") << QStringLiteral("\\kartini\\") << false;
        QTest::newRow("a folder is no picture") << QStringLiteral("sub") << false;
    }
    void lookup()
    {
        QFETCH(QString, asked);
        QFETCH(bool, found);
        // The other folder holds a file, and a same-named 3_2.JPG sits in Kartini/sub, so a lookup
        // that looked outside the folder's own files would wrongly succeed.
        Site site({{K + QStringLiteral("3_2.JPG"), "a"}, {R + QStringLiteral("3_3.JPG"), "r"}});
        QDir(site.kartini()).mkdir(QStringLiteral("sub"));
        writeFile(site.kartini() + QStringLiteral("/sub/3_2.JPG"), "s");
        PictureFolder pictures(site.kartini());
        // find returns the real path in its stored spelling, or an empty string when nothing
        // matches.
        const QString real = pictures.find(onSite(asked, site));
        QCOMPARE(!real.isEmpty(), found);
        if (found)
            QCOMPARE(real, site.kartini() + QStringLiteral("/3_2.JPG"));
    }

    // Another program adds and removes pictures while the folder is indexed.
    void changesByAnotherProgram()
    {
        // Two files are indexed by the first exists call below, before another program changes the
        // folder.
        Site site({{K + QStringLiteral("3_2.JPG"), "a"}, {K + QStringLiteral("4_2.JPG"), "b"}});
        PictureFolder pictures(site.kartini());
        QVERIFY(pictures.exists(QStringLiteral("3_2.jpg")));

        // Right after indexing, whatever the file system's time resolution.
        writeFile(site.kartini() + QStringLiteral("/7_8.JPG"), "n");
        QVERIFY(QFile::remove(site.kartini() + QStringLiteral("/4_2.JPG")));
        QVERIFY(pictures.exists(QStringLiteral("\\kartini\\7_8.jpg")));
        QVERIFY(!pictures.exists(QStringLiteral("4_2.JPG")));

        // Long after: an unusual spelling is found through the folder's new time.
        site.ageFolder(site.kartini());
        QVERIFY(pictures.exists(QStringLiteral("3_2.JPG")));
        writeFile(site.kartini() + QStringLiteral("/9_9.jPg"), "o");
        QCOMPARE(pictures.find(QStringLiteral("9_9.JPG")), site.kartini() + QStringLiteral("/9_9.jPg"));
        // The removal again changes the folder's time, so the index drops 3_2.JPG.
        QVERIFY(QFile::remove(site.kartini() + QStringLiteral("/3_2.JPG")));
        QVERIFY(!pictures.exists(QStringLiteral("3_2.JPG")));
    }

    // A settled index answers without listing the folder again.
    void lookupsDoNotListTheFolder()
    {
        // 100 files, 3_2.JPG through 102_2.JPG, are aged before the folder is indexed, so the
        // first listing is already settled.
        Files files;
        for (int r = 3; r < 103; ++r)
            files.insert(K + PictureFolder::objectPictureFile(r, 2), "x");
        Site site(files);
        site.ageFolder(site.kartini());
        PictureFolder pictures(site.kartini());
        int found = 0;
        // 1000 lookups, 900 of them misses. A miss on a settled index must not list again, so the
        // count stays at the single first listing.
        for (int r = 3; r < 1003; ++r)
            found += pictures.exists(QStringLiteral("\\kartini\\%1_2.jpg").arg(r));
        QCOMPARE(found, 100);
        QCOMPARE(pictures.listingCount(), 1);
    }

    // A pass over many lookups reads the folder's time at its first lookup only: a change
    // made before the pass shows, one made by another program during it shows after it;
    // our own copies show at once.
    void passReadsTheFolderOnce()
    {
        // P.jpg is the source of the copy made inside the pass.
        Site site({{K + QStringLiteral("3_2.JPG"), "a"}, {K + QStringLiteral("P.jpg"), "p"}});
        site.ageFolder(site.kartini());
        PictureFolder pictures(site.kartini());
        QVERIFY(pictures.exists(QStringLiteral("3_2.JPG")));
        // The new file and a second aging give the folder a settled time that differs from the one
        // indexed.
        writeFile(site.kartini() + QStringLiteral("/5_5.jPg"), "b");
        site.ageFolder(site.kartini());
        {
            // The pass lasts until the end of this block. Its first lookup reads the folder's
            // time, sees the change and lists again, so the count goes from 1 to 2.
            const PictureFolder::Pass pass(pictures);
            QCOMPARE(pictures.find(QStringLiteral("5_5.JPG")), site.kartini() + QStringLiteral("/5_5.jPg"));
            QCOMPARE(pictures.listingCount(), 2);
            // Changed and aged during the pass: the time is not read again, so 6_6 stays unseen.
            writeFile(site.kartini() + QStringLiteral("/6_6.jPg"), "c");
            site.ageFolder(site.kartini());
            QVERIFY(!pictures.exists(QStringLiteral("6_6.JPG")));
            // The program's own copy enters the index at once, without another listing, so the
            // count is still 2.
            QVERIFY(pictures.copyInto(site.kartini() + QStringLiteral("/P.jpg"), QStringLiteral("4_2.JPG")));
            QVERIFY(pictures.exists(QStringLiteral("4_2.jpg")));
            QCOMPARE(pictures.listingCount(), 2);
        }
        // Our copy gave the folder a new time, so the other program's file is found in the
        // spelling asked for until the index is settled again.
        QCOMPARE(pictures.find(QStringLiteral("6_6.jPg")), site.kartini() + QStringLiteral("/6_6.jPg"));
        // The copied picture is still found after the pass, in either case of the extension.
        QVERIFY(pictures.exists(QStringLiteral("4_2.JPG")));
    }

    // existing lists the spellings of 3_2.JPG placed in Kartini before the copy; every one must be
    // replaced.
    void copyOverExisting_data()
    {
        QTest::addColumn<QStringList>("existing"); // spellings of 3_2.JPG already in the folder
        QTest::newRow("no file yet") << QStringList{};
        QTest::newRow("same spelling") << QStringList{QStringLiteral("3_2.JPG")};
        QTest::newRow("small extension") << QStringList{QStringLiteral("3_2.jpg")};
        QTest::newRow("two other spellings") << QStringList{QStringLiteral("3_2.Jpg"), QStringLiteral("3_2.jpG")};
    }
    void copyOverExisting()
    {
        QFETCH(QStringList, existing);
        // A neighbour and the other folder's 3_2.JPG must come out untouched.
        Files files{{K + QStringLiteral("3_3.JPG"), "neighbour"}, {R + QStringLiteral("3_2.JPG"), "other site"}};
        for (const QString &name : existing)
            files.insert(K + name, "old " + name.toUtf8());
        Site site(files);
        writeFile(site.dir.path() + QStringLiteral("/chosen.jpg"), "new picture");
        PictureFolder pictures(site.kartini());
        pictures.exists(QStringLiteral("P.jpg")); // index the folder first

        // The target is given as the site path with backslashes and a lower-case folder, yet it
        // must land in this Kartini.
        QVERIFY(pictures.copyInto(site.dir.path() + QStringLiteral("/chosen.jpg"),
                                  site.dir.path() + QStringLiteral("\\kartini\\3_2.JPG")));

        // Every old spelling is gone, leaving one 3_2.JPG with the new content, and the source
        // chosen.jpg stays.
        Files expected{{K + QStringLiteral("3_3.JPG"), "neighbour"},
                       {R + QStringLiteral("3_2.JPG"), "other site"},
                       {K + QStringLiteral("3_2.JPG"), "new picture"},
                       {QStringLiteral("chosen.jpg"), "new picture"}};
        QCOMPARE(site.snapshot(), expected);
        // The index returns the new capital spelling even for a lower-case question, so old
        // spellings were dropped from it.
        QCOMPARE(pictures.find(QStringLiteral("3_2.jpg")), site.kartini() + QStringLiteral("/3_2.JPG"));
    }

    void copyFromTheFolderItself_data()
    {
        QTest::addColumn<Files>("before");
        QTest::addColumn<QString>("source");
        QTest::addColumn<Files>("after");
        // The source is named by folder and name in other cases, "p.JPG" for the stored "P.jpg",
        // and must be read from the folder itself.
        QTest::newRow("placeholder into slot 1")
            << Files{{K + QStringLiteral("P.jpg"), "placeholder"}} << QStringLiteral("\\kartini\\p.JPG")
            << Files{{K + QStringLiteral("P.jpg"), "placeholder"}, {K + QStringLiteral("3_2.JPG"), "placeholder"}};
        // The source is itself an old spelling of the target. Its content must survive into
        // 3_2.JPG while the old spelling is removed, so the copy reads it before clearing other
        // spellings.
        QTest::newRow("a picture onto its own name in another spelling")
            << Files{{K + QStringLiteral("3_2.jpg"), "mine"}} << QStringLiteral("/Kartini/3_2.jpg")
            << Files{{K + QStringLiteral("3_2.JPG"), "mine"}};
    }
    void copyFromTheFolderItself()
    {
        QFETCH(Files, before);
        QFETCH(QString, source);
        QFETCH(Files, after);
        Site site(before);
        PictureFolder pictures(site.kartini());
        QVERIFY(pictures.copyInto(source, QStringLiteral("3_2.JPG")));
        QCOMPARE(site.snapshot(), after);
    }

    void removeEverySpelling_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("asked");
        // The path spells ".jpg" while the stored file is "3_2.JPG". In the second row both
        // spellings exist and both must go.
        QTest::newRow("deletion path spells .jpg") << QStringList{QStringLiteral("3_2.JPG")}
                                                   << QStringLiteral("<site>/kartini/3_2.jpg");
        QTest::newRow("two spellings") << QStringList{QStringLiteral("3_2.JPG"), QStringLiteral("3_2.jpg")}
                                       << QStringLiteral("3_2.JPG");
    }
    void removeEverySpelling()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, asked);
        Files files{{K + QStringLiteral("3_3.JPG"), "neighbour"}, {R + QStringLiteral("3_2.JPG"), "other site"}};
        for (const QString &name : existing)
            files.insert(K + name, "x");
        Site site(files);
        PictureFolder pictures(site.kartini());
        // Only Kartini's 3_2 spellings go; the neighbour and the other folder's 3_2.JPG are
        // compared afterwards.
        QVERIFY(pictures.remove(onSite(asked, site)));
        QCOMPARE(site.snapshot(),
                 (Files{{K + QStringLiteral("3_3.JPG"), "neighbour"}, {R + QStringLiteral("3_2.JPG"), "other site"}}));
        QVERIFY(!pictures.exists(QStringLiteral("3_2.JPG")));
    }

    // The renumbering after an object is deleted moves row 4's picture to row 3.
    void renameReplacesTheTarget()
    {
        // Row 3's picture is stored as "3_2.jpg", so the rename must replace it even though it is
        // spelled differently from the target.
        Site site({{K + QStringLiteral("4_2.JPG"), "row 4"}, {K + QStringLiteral("3_2.jpg"), "row 3"},
                   {R + QStringLiteral("4_2.JPG"), "other site"}});
        PictureFolder pictures(site.kartini());
        // Both names are given folder-relative with a lower-case folder. The other folder's
        // 4_2.JPG must stay.
        QVERIFY(pictures.rename(QStringLiteral("/kartini/4_2.JPG"), QStringLiteral("/kartini/3_2.JPG")));
        QCOMPARE(site.snapshot(),
                 (Files{{K + QStringLiteral("3_2.JPG"), "row 4"}, {R + QStringLiteral("4_2.JPG"), "other site"}}));
        QVERIFY(!pictures.exists(QStringLiteral("4_2.JPG")));
        QVERIFY(pictures.exists(QStringLiteral("3_2.jpg")));
    }

    // Each row asks for something with nothing to do: a missing or folder source, a missing
    // picture of the folder, a target in the other folder or with no file name, and removal or
    // rename of a missing picture or through the other folder.
    void silentFailures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("copy of a missing source") << QStringLiteral("copy") << QStringLiteral("<site>/missing.jpg")
                                                  << QStringLiteral("3_2.JPG");
        QTest::newRow("copy of a folder") << QStringLiteral("copy") << QStringLiteral("<site>/Kartini")
                                          << QStringLiteral("3_4.JPG");
        QTest::newRow("copy of a missing picture of the folder")
            << QStringLiteral("copy") << QStringLiteral("\\kartini\\9_9.jpg") << QStringLiteral("3_2.JPG");
        QTest::newRow("copy into the other site's folder")
            << QStringLiteral("copy") << QStringLiteral("<site>/chosen.jpg") << QStringLiteral("\\KartiniReklama\\3_2.JPG");
        QTest::newRow("copy to no name") << QStringLiteral("copy") << QStringLiteral("<site>/chosen.jpg")
                                         << QStringLiteral("\\kartini\\");
        QTest::newRow("removal of a missing picture") << QStringLiteral("remove") << QStringLiteral("/kartini/5_2.jpg")
                                                      << QString();
        QTest::newRow("removal through the other site's folder")
            << QStringLiteral("remove") << QStringLiteral("/KartiniReklama/3_2.JPG") << QString();
        QTest::newRow("rename of a missing picture") << QStringLiteral("rename") << QStringLiteral("5_2.JPG")
                                                     << QStringLiteral("3_2.JPG");
        QTest::newRow("rename into the other site's folder")
            << QStringLiteral("rename") << QStringLiteral("3_2.JPG") << QStringLiteral("/KartiniReklama/3_2.JPG");
    }
    void silentFailures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, first);
        QFETCH(QString, second);
        Site site({{K + QStringLiteral("3_2.JPG"), "kept"},
                   {R + QStringLiteral("3_2.JPG"), "other site"},
                   {QStringLiteral("chosen.jpg"), "new"}});
        const Files before = site.snapshot();
        PictureFolder pictures(site.kartini());
        QStringList reported;
        // Failures are collected here instead of thrown, so an empty list proves none of these
        // cases counts as a failure.
        pictures.setFailureReport([&](const QString &description) { reported << description; });
        // Indexes the folder first, so the index must also come out unchanged.
        pictures.exists(QStringLiteral("3_2.JPG"));

        bool result = true;
        if (operation == QLatin1String("copy"))
            result = pictures.copyInto(onSite(first, site), second);
        else if (operation == QLatin1String("remove"))
            result = pictures.remove(first);
        else
            result = pictures.rename(first, second);

        QVERIFY(!result);
        QCOMPARE(reported, QStringList()); // nothing to do is no failure
        QCOMPARE(site.snapshot(), before);
        // Checks the index still holds the kept picture after the failed call.
        QVERIFY(pictures.exists(QStringLiteral("3_2.jpg")));
    }

    // A system call that fails: reported, naming the file and the cause, and the folder as
    // it was. Root may write anywhere, so the failures here are ones no user escapes; the
    // rest are injected in test_picturefaults.
    void reportedFailures_data()
    {
        QTest::addColumn<QString>("operation");
        // A non-empty folder is made at this path, so the system cannot put the picture file in
        // its place.
        QTest::addColumn<QString>("blocked"); // made a folder holding a file
        QTest::addColumn<QString>("words");
        // The operation is a label that reportedFailures turns into a folder and an action. In
        // this row, the folder's parent "Nqma" does not exist.
        QTest::newRow("copy into a missing folder")
            << QStringLiteral("copy into missing folder") << QString()
            << QStringLiteral("„<site>/Nqma/Kartini/3_3.JPG“: файлът или папката не съществува");
        QTest::newRow("copy onto a folder of the picture's name")
            << QStringLiteral("copy") << QStringLiteral("Kartini/3_3.JPG")
            << QStringLiteral("Снимката не е записана като „<site>/Kartini/3_3.JPG“: на мястото на файла има папка");
        QTest::newRow("copy into a folder that is a file")
            << QStringLiteral("copy into file") << QString()
            << QStringLiteral("„<site>/Kartini/3_2.JPG/3_3.JPG“: част от пътя не е папка");
        QTest::newRow("rename onto a folder of the target's name")
            << QStringLiteral("rename") << QStringLiteral("Kartini/3_3.JPG")
            << QStringLiteral("Снимката „<site>/Kartini/3_2.JPG“ не е преименувана на „3_3.JPG“: на мястото на файла има папка");
    }
    void reportedFailures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, blocked);
        QFETCH(QString, words);
        Site site({{K + QStringLiteral("3_2.JPG"), "kept"}, {QStringLiteral("chosen.jpg"), "new"}});
        if (!blocked.isEmpty()) {
            QVERIFY(QDir().mkpath(site.dir.filePath(blocked)));
            // The file inside keeps the folder non-empty.
            writeFile(site.dir.filePath(blocked + QStringLiteral("/inside")), "a folder's file");
        }
        QString folder = site.kartini();
        if (operation == QLatin1String("copy into missing folder"))
            folder = site.dir.filePath(QStringLiteral("Nqma/Kartini"));
        if (operation == QLatin1String("copy into file")) {
            // The PictureFolder is given an existing file as its folder, so creating a picture
            // under it fails on a path part that is not a folder.
            folder = site.dir.filePath(QStringLiteral("Kartini/3_2.JPG"));
            operation = QStringLiteral("copy");
        }
        const Files before = site.snapshot();
        // The report names paths with native separators, so the expected words are converted the
        // same way.
        const QString expected = QDir::toNativeSeparators(onSite(words, site));
        // Copies chosen.jpg to 3_3.JPG, or renames the lower-case spelling of 3_2 to 3_3.JPG,
        // returning the operation's result.
        const auto act = [&](PictureFolder &pictures) {
            if (operation.startsWith(QLatin1String("copy")))
                return pictures.copyInto(site.dir.filePath(QStringLiteral("chosen.jpg")), QStringLiteral("3_3.JPG"));
            return pictures.rename(QStringLiteral("3_2.jpg"), QStringLiteral("3_3.JPG"));
        };

        // Without a failure report it throws.
        {
            // No failure report is set, so the failure must come out as a WorkbookError naming the
            // file and the cause.
            PictureFolder pictures(folder);
            try {
                act(pictures);
                QFAIL("the failure was not reported");
            } catch (const WorkbookError &e) {
                QVERIFY2(e.description().contains(expected), qPrintable(e.description()));
            }
            // The failed operation must not have entered 3_3.JPG in the index.
            QVERIFY(!pictures.exists(QStringLiteral("3_3.JPG")));
        }
        // Compared after the first folder is gone, so the failed attempt left no file, temporary
        // or partial, behind.
        QCOMPARE(site.snapshot(), before);
        // With one the operation returns false and tells it once; within a pass it throws.
        PictureFolder pictures(folder);
        QStringList reported;
        pictures.setFailureReport([&](const QString &description) { reported << description; });
        QVERIFY(!act(pictures));
        QCOMPARE(reported.size(), 1);
        QVERIFY2(reported[0].contains(expected), qPrintable(reported[0]));
        QVERIFY(!pictures.exists(QStringLiteral("3_3.JPG")));
        {
            const PictureFolder::Pass pass(pictures);
            // Inside a pass the failure throws even though a report is set, and the report is not
            // called, as the size check below shows.
            QVERIFY_THROWS_EXCEPTION(WorkbookError, act(pictures));
        }
        QCOMPARE(reported.size(), 1);
        QCOMPARE(site.snapshot(), before); // no temporary left either
    }

    // The same coordinates name different files in the two folders.
    void sitesKeepTheirOwnPictures()
    {
        // Both folders hold a 3_2.JPG with different content.
        Site site({{K + QStringLiteral("3_2.JPG"), "catalogue"}, {R + QStringLiteral("3_2.JPG"), "advertising"},
                   {QStringLiteral("chosen.jpg"), "new"}});
        PictureFolder catalogue(site.kartini());
        PictureFolder advertising(site.reklama());
        // Copying through one folder and removing through the other must each touch only their own
        // folder's 3_2.JPG.
        QVERIFY(catalogue.copyInto(site.dir.path() + QStringLiteral("/chosen.jpg"), catalogue.objectPicturePath(3, 2)));
        QVERIFY(advertising.remove(advertising.objectPicturePath(3, 2)));
        QCOMPARE(site.snapshot(),
                 (Files{{K + QStringLiteral("3_2.JPG"), "new"}, {QStringLiteral("chosen.jpg"), "new"}}));
        QVERIFY(catalogue.exists(QStringLiteral("3_2.JPG")));
        QVERIFY(!advertising.exists(QStringLiteral("3_2.JPG")));
    }

    // With an empty server path, catalogue references with a lower-case folder only get the
    // folder's capital spelling back, and advertising references stay as they are. With a server
    // path set, references to the folder are prefixed with it, and a lower-case "kartini/" inside
    // the server path itself is not rewritten a second time. In the advertising row, the
    // lower-case "kartinireklama/" reference is left unchanged.
    void serverPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("serverPath");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected");
        const QString server = QStringLiteral("http://primer.bg/snimki/");
        QTest::newRow("catalogue, B1 empty, both spellings")
            << QStringLiteral("Kartini") << QString()
            << QStringLiteral("<img src=\"Kartini/3_2.JPG\"><img src=\"kartini/Osnova.JPG\">")
            << QStringLiteral("<img src=\"Kartini/3_2.JPG\"><img src=\"Kartini/Osnova.JPG\">");
        QTest::newRow("catalogue, B1 set, both spellings")
            << QStringLiteral("Kartini") << server
            << QStringLiteral("Slade(\"Kartini/3_2.JPG\");ZVUKOVE(\"Kartini/whoosh.wav\");x kartini/P.jpg")
            << QStringLiteral("Slade(\"http://primer.bg/snimki/Kartini/3_2.JPG\");"
                              "ZVUKOVE(\"http://primer.bg/snimki/Kartini/whoosh.wav\");"
                              "x http://primer.bg/snimki/Kartini/P.jpg");
        QTest::newRow("catalogue, B1 that itself spells kartini/")
            << QStringLiteral("Kartini") << QStringLiteral("http://h.bg/kartini/")
            << QStringLiteral("Kartini/3_2.JPG") << QStringLiteral("http://h.bg/kartini/Kartini/3_2.JPG");
        QTest::newRow("advertising, B1 empty")
            << QStringLiteral("KartiniReklama") << QString()
            << QStringLiteral("ZVUKOVE(\"KartiniReklama/whoosh.wav\")")
            << QStringLiteral("ZVUKOVE(\"KartiniReklama/whoosh.wav\")");
        QTest::newRow("advertising, B1 set")
            << QStringLiteral("KartiniReklama") << server
            << QStringLiteral("Slade(\"KartiniReklama/3_2.JPG\") kartinireklama/x.JPG")
            << QStringLiteral("Slade(\"http://primer.bg/snimki/KartiniReklama/3_2.JPG\") kartinireklama/x.JPG");
    }
    void serverPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, serverPath);
        QFETCH(QString, page);
        QFETCH(QString, expected);
        // applyServerPath gets the page, the folder name and the server path, and returns the
        // rewritten page.
        QCOMPARE(applyServerPath(page, folder, serverPath), expected);
    }
};

// No application object is made; the tests use only file and string classes.
QTEST_APPLESS_MAIN(TestPictureFolder)
#include "test_picturefolder.moc"

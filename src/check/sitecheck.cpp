/*
 * Checks one variant's site: the catalogue and settings sheets of the workbook, and the picture
 * folder next to them. Each problem becomes a Finding that names the type and object and says in
 * Bulgarian what is wrong and what to do. A file-local Checker lists the folder once, then runs
 * its passes in a fixed order: site files, catalogue with its objects, settings texts, pictures,
 * orphans. The passes share state: the site-files pass records which files the page owns, the
 * catalogue pass counts each block's objects, and the picture pass needs both to tell owned files
 * from orphans. Picture facts come from a cache keyed by name and stamp; the files not in it are
 * read in parallel.
 */
#include "check/sitecheck.h"

#include "generator/composition.h"
#include "generator/page.h"
#include "generator/pagewriter.h"
#include "pictures/factcache.h"
#include "pictures/parallel.h"
#include "site/websettings.h"
#include "variants/variant.h"
#include "workbook/catalogue.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace veltor {

namespace {

using Kind = Finding::Kind;
using Severity = Finding::Severity;

// Wraps text in the Bulgarian low and high quotation marks used in every finding text, so Стол
// becomes „Стол“.
QString quoted(const QString &text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

// A slot file's coordinates as one number.
constexpr qint64 slotKey(int row, int column)
{
    // Packs the coordinates as row × 1024 + column, so row 3, column 2 gives 3074. checkPictures
    // splits a key back with / 1024 and % 1024, which yields the same pair only while the column
    // stays below 1024.
    return qint64(row) * 1024 + column;
}

// A positive number written without sign or leading zero, as we write slot file names.
bool parseSlotNumber(QStringView digits, int *value)
{
    // Rejects empty text, more than six digits and a leading zero. So "0" and "03" never match,
    // and the value stays at most 999999, well inside int.
    if (digits.isEmpty() || digits.size() > 6 || digits.front() == u'0')
        return false;
    int v = 0;
    // Accumulates the digits left to right; *value is written only when every character is a
    // digit.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *value = v;
    return true;
}

// "3_2.JPG" in any letter case: the slot file of row 3, column 2.
bool parseSlotFile(QStringView name, int *row, int *column)
{
    const qsizetype underscore = name.indexOf(u'_');
    // The extension is taken as exactly the last four characters, so only three-letter ".jpg"
    // names qualify and "3_2.jpeg" is not a slot file.
    const qsizetype dot = name.size() - 4;
    // For "12_5.jpg" the underscore is at 2 and the dot at 4. The underscore must not be the first
    // character, and at least one character must lie between it and the dot.
    if (underscore <= 0 || dot <= underscore + 1 || name.at(dot) != u'.'
        || name.mid(dot + 1).compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0)
        return false;
    // Both numbers must parse; a second underscore falls into the column part and fails the digit
    // test. *row may already be written when the column fails.
    return parseSlotNumber(name.left(underscore), row) && parseSlotNumber(name.mid(underscore + 1, dot - underscore - 1), column);
}

// The picture folder, listed once with each file's stamp: slot files by their coordinates
// (a catalogue holds tens of thousands of them), every other file by its case-folded name.
struct FolderListing {
    // False when listFilesWithStamps could not list the folder; then files and both maps stay
    // empty.
    bool exists = false;
    QList<ListedFile> files;
    QHash<qint64, qsizetype> slotFiles;   // slotKey -> index in files
    QHash<QString, qsizetype> otherFiles; // folded name -> index in files

    // Looks the coordinates up in the slot map, so any letter case of the ".jpg" ending finds the
    // same entry.
    bool hasSlot(int row, int column) const { return slotFiles.contains(slotKey(row, column)); }
    bool has(const QString &name) const
    {
        int row = 0, column = 0;
        // Routes a name the way listFolder filed it. A slot name is found by its coordinates; any
        // other name is found by its case-folded form.
        if (parseSlotFile(name, &row, &column))
            return hasSlot(row, column);
        return otherFiles.contains(name.toCaseFolded());
    }
};

FolderListing listFolder(const QString &path)
{
    FolderListing listing;
    // An empty optional means the folder could not be listed, which the passes treat as a missing
    // folder.
    std::optional<QList<ListedFile>> files = listFilesWithStamps(path);
    listing.exists = files.has_value();
    if (!listing.exists)
        return listing;
    listing.files = std::move(*files);
    // Reserves room for every file, the most the slot map can hold.
    listing.slotFiles.reserve(listing.files.size());
    for (qsizetype i = 0; i < listing.files.size(); ++i) {
        const QString &n = listing.files[i].name;
        int row = 0, column = 0;
        // Each file goes into exactly one of the two maps. Names that fold to the same key, such
        // as "3_2.jpg" and "3_2.JPG" on a case-sensitive disk, overwrite each other, and the later
        // index wins.
        if (parseSlotFile(n, &row, &column))
            listing.slotFiles.insert(slotKey(row, column), i);
        else
            listing.otherFiles.insert(n.toCaseFolded(), i);
    }
    return listing;
}

bool hasPictureExtension(const QString &name)
{
    static const QStringList exts{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                  QStringLiteral("png"), QStringLiteral("gif"),  QStringLiteral("bmp"),
                                  QStringLiteral("webp")};
    // Compares the text after the last dot, lowered. A name without a dot is compared whole, so a
    // file named just "png" counts.
    return exts.contains(name.section(QLatin1Char('.'), -1).toLower());
}

bool hasJpegName(const QString &name)
{
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    // The same test limited to the three JPEG spellings; pictureFindings uses it to decide whether
    // another format is a mismatch.
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe");
}

// Files a folder keeps for the desktop, not for the site.
bool isDesktopClutter(const QString &name)
{
    // Matches any dot-file, plus Thumbs.db and desktop.ini in any case. checkPictures skips these
    // before counting orphans, so they are neither listed nor inspected.
    return name.startsWith(QLatin1Char('.')) || name.compare(QLatin1String("Thumbs.db"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("desktop.ini"), Qt::CaseInsensitive) == 0;
}

// Characters of `text` the page can only write as numeric references.
QString unwritableCharacters(const QString &text)
{
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80 || (u >= 0x0410 && u <= 0x044F)) // ASCII and the Bulgarian alphabet
            continue;
        // A surrogate pair is taken as one two-unit character, so a character outside the Basic
        // Multilingual Plane is tested and reported whole.
        qsizetype len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            len = 2;
        const QString ch = text.mid(i, len);
        // Steps past the low surrogate already taken into ch.
        i += len - 1;
        // Keeps a character only when encodeWindows1251 writes it as a numeric reference. Each
        // distinct character is kept once, in order of first appearance.
        if (encodeWindows1251(ch).startsWith("&#") && !found.contains(ch))
            found += ch;
    }
    return found;
}

bool isAbsoluteLink(const QString &link)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // A scheme such as "http:" or "mailto:", a protocol-relative "//host/…" and a fragment "#top"
    // are all treated as absolute. checkLink looks only for the other links on disk.
    return link.startsWith(QLatin1String("//")) || scheme.match(link).hasMatch() || link.startsWith(QLatin1Char('#'));
}

// Who owns a picture file of the folder, for the findings about it.
struct Owner {
    // Names may stay empty while coordinates are set; ownerFinding then reads the names from the
    // catalogue.
    QString typeName, objectName;
    // Zero typeColumn and row mark a file of the site itself rather than an object's picture; slot
    // is 1 to 4 only for an object's picture.
    int typeColumn = 0, row = 0, slot = 0;
    QString role; // for the site's own files: "заглавната снимка", ...
};

// Holds one check's state; every pass appends to m_report, so one Checker serves one run.
class Checker {
public:
    // m_folder is built from m_folderPath, which has its value only because m_folderPath is
    // declared before m_folder. The sheet and variant references point into the caller's objects,
    // which must outlive the Checker.
    Checker(const Workbook &workbook, const Variant &variant, const QString &siteFolder, const WebLimits &limits)
        : m_variant(variant), m_siteFolder(siteFolder), m_limits(limits),
          m_catalogue(workbook.sheet(variant.catalogueSheet)), m_settings(workbook.sheet(variant.settingsSheet)),
          m_folderPath(QDir(siteFolder).filePath(variant.pictureFolder)), m_folder(listFolder(m_folderPath))
    {
    }

    CheckReport run()
    {
        // A missing folder is reported once here. The later passes test m_folder.exists, so they
        // do not add a finding for each absent file.
        if (!m_folder.exists) {
            Finding f = siteFinding(Kind::MissingPicture, Severity::Error);
            f.what = QStringLiteral("Папката %1 със снимките на сайта липсва.").arg(quoted(m_variant.pictureFolder));
            f.todo = QStringLiteral("Създайте я до Baza.xls или върнете копие от нея: без нея страницата няма нито една снимка.");
            m_report.findings << f;
        }
        // The order matters. checkSiteFiles fills m_owners and checkCatalogue fills
        // m_objectCounts, which checkPictures reads to tell owned files from orphans.
        // checkPictures in turn collects the orphans that checkOrphans reports.
        checkSiteFiles();
        checkCatalogue();
        checkSettingsTexts();
        checkPictures();
        checkOrphans();
        return m_report;
    }

private:
    Finding siteFinding(Kind kind, Severity severity) const
    {
        // Leaves typeColumn at 0, so Finding::subject names the whole site.
        Finding f{kind, severity};
        return f;
    }

    Finding ownerFinding(Kind kind, Severity severity, const Owner &o, const QString &file) const
    {
        Finding f{kind, severity};
        // An Owner with coordinates but no names, as checkPictures builds them, gets its names
        // from the catalogue. The type name comes from NameRow of the block's column, and the
        // object name from the object's row in that column.
        f.typeName = o.typeColumn && o.typeName.isEmpty() ? m_catalogue.text(catalogue::NameRow, o.typeColumn) : o.typeName;
        f.objectName = o.row && o.objectName.isEmpty() ? m_catalogue.text(o.row, o.typeColumn) : o.objectName;
        f.typeColumn = o.typeColumn;
        f.row = o.row;
        f.slot = o.slot;
        // Always holds one entry, even an empty name. Callers whose finding concerns no file clear
        // it afterwards.
        f.files = QStringList{file};
        return f;
    }

    void refer(const QString &name, const Owner &owner)
    {
        // Keys are case-folded to match FolderListing::otherFiles. The first registration of a
        // name wins, so the fixed roles given at the top of checkSiteFiles survive when the same
        // file also turns up in a page block.
        const QString folded = name.toCaseFolded();
        if (!m_owners.contains(folded))
            m_owners.insert(folded, owner);
    }

    // The site's files of fixed name and every picture-folder file the page blocks name.
    void checkSiteFiles()
    {
        const QString header = picturefiles::HeaderPicture.toString();
        refer(header, Owner{{}, {}, 0, 0, 0, QStringLiteral("заглавната снимка")});
        refer(picturefiles::Placeholder.toString(), Owner{{}, {}, 0, 0, 0, QStringLiteral("картинката-заместител")});
        refer(picturefiles::Sound.toString(), Owner{{}, {}, 0, 0, 0, QStringLiteral("звукът на линковете")});
        const QString extension = m_settings.text(settings::LinkPictureExtension);
        // With no extension in the settings, the link picture is the prefix plus "gif".
        const QString linkPicture = picturefiles::LinkPicturePrefix.toString()
            + (extension.isEmpty() ? QStringLiteral("gif") : extension);
        refer(linkPicture, Owner{{}, {}, 0, 0, 0, QStringLiteral("картинката на линка към друг сайт")});

        // The page blocks the workbook brings may name further files of the folder.
        QSet<int> skipped;
        // Cells are keyed as row × 1000 + column. The work cells and the link block are left out
        // of the scan below.
        auto key = [](CellAddress a) { return a.row * 1000 + a.column; };
        for (const CellAddress a : settings::WorkCells)
            skipped.insert(key(a));
        skipped.insert(key(settings::LinkBlock));
        // Captures the file name after "<picture folder>/". For a folder named "img", the text
        // `src="img/logo.png"` yields "logo.png"; the match ignores letter case.
        const QRegularExpression reference(QRegularExpression::escape(m_variant.pictureFolder)
                                               + QStringLiteral("/([A-Za-z0-9_.\\-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        QStringList named;
        m_settings.forEachCell([&](int row, int column, const Cell &cell) {
            if (skipped.contains(row * 1000 + column) || cell.value.type() != Value::Type::Text)
                return;
            const QString text = cell.value.toText();
            // A plain case-insensitive search skips the regular expression for every cell that
            // never mentions the folder.
            if (!text.contains(m_variant.pictureFolder, Qt::CaseInsensitive))
                return;
            for (auto it = reference.globalMatch(text); it.hasNext();) {
                const QString name = it.next().captured(1);
                // The block's own link picture is replaced by the one the editor stored.
                if (name.compare(QLatin1String("tranzit.gif"), Qt::CaseInsensitive) == 0 && !extension.isEmpty())
                    continue;
                named << name;
            }
        });
        // The header, link picture and sound are required as well. The placeholder is only
        // registered for its role and is never reported missing.
        named << header << linkPicture << picturefiles::Sound.toString();
        named.removeDuplicates();
        for (const QString &name : std::as_const(named))
            refer(name, Owner{{}, {}, 0, 0, 0, QStringLiteral("файл на страницата")});
        // Without a folder every name would be missing; run has already said so once.
        if (!m_folder.exists)
            return;
        for (const QString &name : std::as_const(named)) {
            if (m_folder.has(name))
                continue;
            // Uses the role registered under the folded name, so a fixed file keeps its own role
            // in the message.
            Owner o = m_owners.value(name.toCaseFolded(), Owner{{}, {}, 0, 0, 0, QStringLiteral("файл на страницата")});
            Finding f = ownerFinding(Kind::MissingPicture, Severity::Error, o, name);
            f.what = QStringLiteral("Страницата използва файла %1 (%2), но той липсва в папката %3.")
                         .arg(quoted(name), o.role, quoted(m_variant.pictureFolder));
            f.todo = QStringLiteral("Посетителят ще види празно място с иконка за липсваща картинка. "
                                    "Сложете файла отново (заглавната снимка и картинката на линка се сменят от бутоните им).");
            m_report.findings << f;
        }
    }

    void checkCatalogue()
    {
        const QList<int> blocks = usedTypeBlocks(m_catalogue);
        // Information once the used type blocks reach MaxTypes − 2, two short of the limit.
        if (blocks.size() >= catalogue::MaxTypes - 2) {
            Finding f = siteFinding(Kind::NearLimit, Severity::Information);
            f.what = QStringLiteral("Сайтът има %1 вида от най-много %2.").arg(blocks.size()).arg(catalogue::MaxTypes);
            f.todo = QStringLiteral("Нови видове скоро няма да могат да се добавят: обединете сродните видове.");
            m_report.findings << f;
        }
        QHash<QString, int> typeNames;
        for (int column : blocks) {
            const QString typeName = m_catalogue.text(catalogue::NameRow, column);
            checkText(Owner{typeName, {}, column, 0, 0, {}}, {typeName});
            // Type names are compared trimmed and case-folded, so "Столове" and " столове" clash.
            // Only the second and later names of a clashing group are reported.
            const QString folded = typeName.trimmed().toCaseFolded();
            if (typeNames.contains(folded)) {
                Finding f{Kind::DuplicateName, Severity::Warning};
                f.typeName = typeName;
                f.typeColumn = column;
                f.what = QStringLiteral("Има два вида с името %1.").arg(quoted(typeName));
                f.todo = QStringLiteral("Дайте им различни имена: в менюто на страницата посетителят не може да ги различи.");
                m_report.findings << f;
            }
            typeNames.insert(folded, column);
            // checkObjects records each block's object count, which the later passes depend on.
            checkObjects(column, typeName);
        }
    }

    void checkObjects(int column, const QString &typeName)
    {
        const QStringList names = catalogue::listObjects(m_catalogue, column);
        // slotOwner and checkPictures read this count to decide which rows of a block hold listed
        // objects.
        m_objectCounts.insert(column, int(names.size()));
        // The number of object rows the page shows: FirstObjectRow through LastPageObjectRow
        // inclusive.
        const int pageRows = LastPageObjectRow - catalogue::FirstObjectRow + 1;
        // Beyond that count some objects are hidden, which is a warning. Exactly at the count, or
        // within 100 of MaxObjects, it is only information.
        if (names.size() > pageRows) {
            Finding f{Kind::NearLimit, Severity::Warning};
            f.typeName = typeName;
            f.typeColumn = column;
            f.what = QStringLiteral("Видът има %1 обекта; страницата показва само първите %2.").arg(names.size()).arg(pageRows);
            f.todo = QStringLiteral("Разделете вида на два, за да се виждат всички обекти.");
            m_report.findings << f;
        } else if (names.size() >= catalogue::MaxObjects - 100 || names.size() == pageRows) {
            Finding f{Kind::NearLimit, Severity::Information};
            f.typeName = typeName;
            f.typeColumn = column;
            f.what = QStringLiteral("Видът има %1 обекта: близо е до границата (страницата показва до %2).")
                         .arg(names.size()).arg(pageRows);
            f.todo = QStringLiteral("Следващите обекти няма да се виждат на страницата: разделете вида на два.");
            m_report.findings << f;
        }
        QHash<QString, int> seen;
        for (int i = 0; i < names.size(); ++i) {
            const int row = catalogue::objectRow(i);
            const Owner owner{typeName, names[i], column, row, 0, {}};
            const QString folded = names[i].trimmed().toCaseFolded();
            // seen maps a folded name to the row of its first occurrence, and that row is quoted
            // for each later duplicate. Every object, duplicate or not, still gets its slot, link
            // and text checks.
            if (const auto it = seen.constFind(folded); it != seen.constEnd()) {
                Finding f = ownerFinding(Kind::DuplicateName, Severity::Warning, owner, QString());
                // ownerFinding put the empty file name in as one entry; this finding concerns no
                // file.
                f.files.clear();
                f.what = QStringLiteral("Обектът има същото име като обекта на ред %1 от същия вид.").arg(*it);
                f.todo = QStringLiteral("Дайте им различни имена: в менюто посетителят не може да ги различи.");
                m_report.findings << f;
            } else {
                seen.insert(folded, row);
            }
            checkSlots(owner);
            if (m_variant.hasObjectLinks)
                checkLink(owner);
            checkText(owner, {names[i], m_catalogue.text(row, column + catalogue::PictureText),
                              m_catalogue.text(row, column + catalogue::MainText)});
        }
    }

    void checkSlots(const Owner &object)
    {
        // Index 0 is unused so that slot n sits at present[n]. Slot n's file is the one at the
        // object's row in column typeColumn + n.
        bool present[5] = {};
        QString files[5];
        for (int n = 1; n <= 4; ++n)
            present[n] = m_folder.hasSlot(object.row, object.typeColumn + n);
        // Returns when there is no folder, or when slot 1 is present and the slots fill without a
        // gap. Slot 2 is needed only if 3 or 4 exists, and slot 3 only if 4 exists. With slots 1,
        // 2 and 4 present, the last clause fails and slot 3 is reported.
        if (!m_folder.exists || (present[1] && (present[2] || !(present[3] || present[4])) && (present[3] || !present[4])))
            return;
        // File names are built only once something is to be reported.
        for (int n = 1; n <= 4; ++n)
            files[n] = PictureFolder::objectPictureFile(object.row, object.typeColumn + n);
        auto missing = [&](int n, const QString &what, const QString &todo) {
            Owner o = object;
            o.slot = n;
            // A missing slot 1 is an error; a gap at slot 2 or 3 is a warning.
            Finding f = ownerFinding(Kind::MissingPicture, n == 1 ? Severity::Error : Severity::Warning, o, files[n]);
            f.what = what;
            f.todo = todo;
            m_report.findings << f;
        };
        if (!present[1])
            missing(1, QStringLiteral("Снимка 1 (файл %1) липсва в папката %2.").arg(quoted(files[1]), quoted(m_variant.pictureFolder)),
                    QStringLiteral("Изберете снимка за място 1. Иначе при създаването на страницата там ще бъде сложена "
                                   "картинката-заместител P.jpg и посетителят ще вижда нея."));
        // Slots 2 and 3 fall back to slot 1 on the page: a gap before a later picture
        // shows the first picture twice.
        if (!present[2] && (present[3] || present[4]))
            missing(2, QStringLiteral("Снимка 2 (файл %1) липсва, а следващите снимки са налице.").arg(quoted(files[2])),
                    QStringLiteral("Посетителят ще вижда на мястото на снимка 2 снимка 1. Сложете снимка 2."));
        if (!present[3] && present[4])
            missing(3, QStringLiteral("Снимка 3 (файл %1) липсва, а снимка 4 е налице.").arg(quoted(files[3])),
                    QStringLiteral("Посетителят ще вижда на мястото на снимка 3 снимка 1. Сложете снимка 3."));
    }

    void checkLink(const Owner &object)
    {
        const QString serverPath = m_catalogue.text(object.row, object.typeColumn + catalogue::LinkServerPath);
        const QString fileName = m_catalogue.text(object.row, object.typeColumn + catalogue::LinkFileName);
        const QString link = objectLink(serverPath, fileName);
        if (link.isEmpty())
            return;
        // Checked first and followed by a return, so a run-together link is reported once, as
        // such, and not also as a missing page.
        if (!serverPath.endsWith(QLatin1Char('/'))) {
            Finding f = ownerFinding(Kind::LinkWithoutSlash, Severity::Error, object, QString());
            f.files.clear();
            f.what = QStringLiteral("Пътят до сървъра %1 не завършва с „/“ и се слива с името на файла: линкът става %2.")
                         .arg(quoted(serverPath), quoted(link));
            f.todo = QStringLiteral("Добавете „/“ в края на пътя до сървъра на обекта.");
            m_report.findings << f;
            return;
        }
        if (isAbsoluteLink(link))
            return;
        // Drops any fragment and query, then leading slashes: "/catalog/page.html?x=1#top" becomes
        // "catalog/page.html".
        QString local = link.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0);
        while (local.startsWith(QLatin1Char('/')))
            local.remove(0, 1);
        // A link of only slashes, or only a query or fragment, leaves no file to look for.
        if (local.isEmpty())
            return;
        // Resolved against the site folder, not the picture folder; a directory of that name does
        // not count.
        if (!QFileInfo(QDir(m_siteFolder).filePath(local)).isFile()) {
            Finding f = ownerFinding(Kind::MissingLocalPage, Severity::Error, object, QString());
            f.files.clear();
            f.what = QStringLiteral("Линкът на обекта води към %1, но такъв файл няма в папката на сайта.").arg(quoted(link));
            f.todo = QStringLiteral("Сложете страницата %1 в папката на сайта или поправете пътя и името на файла.")
                         .arg(quoted(local));
            m_report.findings << f;
        }
    }

    void checkText(const Owner &owner, const QStringList &texts)
    {
        QString chars;
        // Merges the characters of all the texts into one finding per owner, each character once;
        // when every character is writable, nothing is reported.
        for (const QString &t : texts)
            for (const QChar c : unwritableCharacters(t))
                if (!chars.contains(c))
                    chars += c;
        if (chars.isEmpty())
            return;
        Finding f = ownerFinding(Kind::NumericReferences, Severity::Information, owner, QString());
        f.files.clear();
        f.what = QStringLiteral("Знаците %1 нямат място в кодировката на страницата (Windows-1251) и ще бъдат записани "
                                "като числови препратки.").arg(quoted(chars));
        f.todo = QStringLiteral("Нищо не е нужно: браузърите ги показват правилно. Търсачките и старите програми "
                                "може да ги покажат като код.");
        m_report.findings << f;
    }

    void checkSettingsTexts()
    {
        // An empty Owner has typeColumn 0, so these findings are about the whole site.
        checkText(Owner{}, {m_settings.text(settings::SiteTitle), m_settings.text(settings::TypeText),
                            m_settings.text(settings::FrontPageText), m_settings.text(settings::LinkHint)});
    }

    // Who a slot file belongs to: an object the editor lists, or nobody.
    std::optional<Owner> slotOwner(int row, int column) const
    {
        // Tries the four columns a slot's block could start at, column − 1 to column − 4 for slots
        // 1 to 4. For example, take a block at column 10 that lists 3 objects: a file in column 13
        // matches with n = 3, and it belongs to an object only if its row is one of the 3 rows
        // counted from FirstObjectRow.
        for (int n = 1; n <= 4; ++n) {
            const auto count = m_objectCounts.constFind(column - n);
            if (count != m_objectCounts.constEnd() && row >= catalogue::FirstObjectRow
                && row < catalogue::FirstObjectRow + *count)
                return Owner{{}, {}, column - n, row, n, {}};
        }
        return std::nullopt;
    }

    void checkPictures()
    {
        // The objects' pictures in catalogue order, then the folder's other files by name.
        struct Entry {
            // Index into m_folder.files, so entries stay small however many files the folder has.
            qsizetype file; // in m_folder.files
            Owner owner;
            // Set for files that no object and no page block claims; these make up the orphan
            // list.
            bool orphan = false;
        };
        const QList<ListedFile> &files = m_folder.files;
        QList<Entry> entries;
        entries.reserve(files.size());
        // Object pictures come first, block by block in catalogue order and slots 1 to 4 within
        // each object, so their findings follow the editor's order.
        for (int column : usedTypeBlocks(m_catalogue))
            for (int i = 0; i < m_objectCounts.value(column); ++i)
                for (int n = 1; n <= 4; ++n) {
                    const int row = catalogue::objectRow(i);
                    const auto file = m_folder.slotFiles.constFind(slotKey(row, column + n));
                    if (file != m_folder.slotFiles.constEnd())
                        entries.append({*file, Owner{{}, {}, column, row, n, {}}});
                }
        QList<Entry> rest;
        // Slot files outside every listed object's rows or four slot columns become orphans.
        for (auto it = m_folder.slotFiles.constBegin(); it != m_folder.slotFiles.constEnd(); ++it)
            if (!slotOwner(int(it.key() / 1024), int(it.key() % 1024)))
                rest.append({*it, Owner{{}, {}, 0, 0, 0, QStringLiteral("неизползваната снимка")}, true});
        // Other files are owned only if checkSiteFiles registered them; the rest, apart from
        // desktop clutter, are orphans.
        for (auto it = m_folder.otherFiles.constBegin(); it != m_folder.otherFiles.constEnd(); ++it) {
            if (isDesktopClutter(files[*it].name))
                continue;
            const auto owner = m_owners.constFind(it.key());
            if (owner != m_owners.constEnd())
                rest.append({*it, *owner});
            else
                rest.append({*it, Owner{{}, {}, 0, 0, 0, QStringLiteral("неизползваната снимка")}, true});
        }
        // Only this remainder is sorted by name; the object pictures keep the catalogue order
        // built above.
        std::sort(rest.begin(), rest.end(),
                  [&](const Entry &a, const Entry &b) { return files[a.file].name < files[b.file].name; });
        entries += rest;
        // Orphans are counted before the extension filter, so a stray non-picture file is still
        // listed and its bytes added.
        for (const Entry &e : std::as_const(entries))
            if (e.orphan) {
                m_orphans << files[e.file].name;
                m_orphanBytes += files[e.file].stamp.size;
            }
        // Only names with a picture extension are inspected; any other file is dropped here,
        // whether it is owned or not.
        entries.removeIf([&](const Entry &e) { return !hasPictureExtension(files[e.file].name); });

        // Facts from the last check where the file is as it was then; the others are read.
        PictureFactsCache cache = PictureFactsCache::load(m_siteFolder, m_variant.pictureFolder);
        QList<const PictureFacts *> facts(entries.size());
        QList<qsizetype> unknown;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const ListedFile &f = files[entries[i].file];
            // A cached fact is used only when both the name and the stamp match the entry from the
            // last check.
            facts[i] = cache.find(f.name, f.stamp);
            if (!facts[i])
                unknown.append(i);
        }
        QList<PictureFacts> read(unknown.size());
        const QDir folder(m_folderPath);
        // Each task writes only its own read[k], so the parallel reads share no written state.
        // Pointers into read are taken only after parallelFor returns, and read is never resized
        // afterwards.
        parallelFor(unknown.size(), [&](qsizetype k) {
            read[k] = inspectPictureFile(folder.filePath(files[entries[unknown[k]].file].name));
        });
        for (qsizetype k = 0; k < unknown.size(); ++k)
            facts[unknown[k]] = &read[k];
        // Findings are made in the order of entries, before the cache learns anything new.
        for (qsizetype i = 0; i < entries.size(); ++i)
            pictureFindings(files[entries[i].file].name, entries[i].owner, *facts[i]);
        for (qsizetype k = 0; k < unknown.size(); ++k) {
            const ListedFile &f = files[entries[unknown[k]].file];
            // A file that changed while it was read is recorded on the next check.
            if (read[k].bytes == f.stamp.size)
                cache.remember(f.name, f.stamp, read[k]);
        }
        // Writes the cache back, so unchanged files are not read again on the next check.
        cache.save();
    }

    void pictureFindings(const QString &name, const Owner &owner, const PictureFacts &facts)
    {
        // A readable JPEG within the limits, upright and without personal tags gets no finding.
        if (facts.readable && facts.isJpeg() && !facts.isOversized(m_limits) && !facts.isRotated()
            && !facts.hasPersonalData())
            return; // most pictures of a site: nothing to say
        // An object's picture is called "Снимка n". A site file uses its role with the first
        // letter raised, so "заглавната снимка" becomes "Заглавната снимка".
        const QString role = owner.row ? QStringLiteral("Снимка %1").arg(owner.slot)
                                       : owner.role.left(1).toUpper() + owner.role.mid(1);
        const QString subject = role + QStringLiteral(" (файл ") + quoted(name) + QLatin1Char(')');
        // An unreadable file gets this one error only; the remaining tests need the file's facts.
        if (!facts.readable) {
            Finding f = ownerFinding(Kind::NotAPicture, Severity::Error, owner, name);
            f.what = subject + QStringLiteral(" не е картина, която браузърът може да покаже.");
            f.todo = QStringLiteral("Сложете снимката отново от оригиналния ѝ файл.");
            m_report.findings << f;
            return;
        }
        // Only a JPEG name holding another format counts; a ".png" holding JPEG data passes. A
        // readable file can collect several of the findings below.
        if (hasJpegName(name) && !facts.isJpeg()) {
            Finding f = ownerFinding(Kind::NotJpeg, Severity::Warning, owner, name);
            f.what = subject + QStringLiteral(" съдържа %1, а името ѝ казва JPEG.").arg(facts.format.toUpper());
            f.todo = QStringLiteral("„ПОПРАВИ“ я записва като JPEG; оригиналът се пази.");
            m_report.findings << f;
        }
        if (facts.isOversized(m_limits)) {
            Finding f = ownerFinding(Kind::Oversized, Severity::Warning, owner, name);
            f.what = subject + QStringLiteral(" е %1 × %2 точки, %3: над границата за уеб (%4 точки по дългата страна, %5).")
                                   .arg(facts.size.width()).arg(facts.size.height())
                                   .arg(byteSizeText(facts.bytes), QString::number(m_limits.longestSide),
                                        byteSizeText(m_limits.maxBytes));
            f.todo = QStringLiteral("Страницата ще се зарежда бавно на телефон. „ПОПРАВИ“ я смалява; оригиналът се пази.");
            m_report.findings << f;
        }
        if (facts.isRotated()) {
            Finding f = ownerFinding(Kind::Rotated, Severity::Warning, owner, name);
            f.what = subject + QStringLiteral(" е записана завъртяна и се изправя само по бележка в EXIF (ориентация %1).")
                                   .arg(facts.orientation);
            f.todo = QStringLiteral("Някои браузъри и програми ще я покажат легнала. „ПОПРАВИ“ я изправя.");
            m_report.findings << f;
        }
        if (facts.hasPersonalData()) {
            QStringList kinds;
            const QString all = facts.personalTags.join(QLatin1Char(' '));
            // Tag names are matched by substring. "GPS" in any case, or City, Location or Country
            // with exact case, marks the place. "Serial" and "Owner" in any case give the other
            // two kinds.
            if (all.contains(QLatin1String("GPS"), Qt::CaseInsensitive) || all.contains(QLatin1String("City"))
                || all.contains(QLatin1String("Location")) || all.contains(QLatin1String("Country")))
                kinds << QStringLiteral("мястото, където е снимана (GPS)");
            if (all.contains(QLatin1String("Serial"), Qt::CaseInsensitive))
                kinds << QStringLiteral("серийния номер на апарата");
            if (all.contains(QLatin1String("Owner"), Qt::CaseInsensitive))
                kinds << QStringLiteral("собственика на апарата");
            Finding f = ownerFinding(Kind::PersonalData, Severity::Error, owner, name);
            f.what = subject + QStringLiteral(" носи данни за ") + kinds.join(QStringLiteral(", ")) + QLatin1Char('.');
            f.todo = QStringLiteral("Всеки посетител може да ги прочете. „ПОПРАВИ“ ги премахва.");
            m_report.findings << f;
        }
    }

    void checkOrphans()
    {
        const QStringList &orphans = m_orphans;
        if (orphans.isEmpty())
            return;
        const qint64 bytes = m_orphanBytes;
        m_report.orphans = orphans;
        m_report.orphanBytes = bytes;
        Finding f = siteFinding(Kind::Orphans, Severity::Warning);
        f.files = orphans;
        // Lists at most the first five names and adds an ellipsis when there are more; the
        // finding's files still hold them all.
        const QString list = orphans.mid(0, 5).join(QStringLiteral(", ")) + (orphans.size() > 5 ? QStringLiteral(", …") : QString());
        f.what = (orphans.size() == 1 ? QStringLiteral("Файлът %4 в папката %2 не е снимка на никой обект (%3).")
                                      : QStringLiteral("%1 файла в папката %2 не са снимки на никой обект (общо %3): %4."))
                     .arg(orphans.size()).arg(quoted(m_variant.pictureFolder), byteSizeText(bytes), list);
        f.todo = QStringLiteral("Качват се на сървъра напразно. „ПРЕМЕСТИ НЕИЗПОЛЗВАНИТЕ“ (или --fix --move-orphans) ги мести "
                                "в папката %1 на сайта, откъдето могат да се върнат.")
                     .arg(quoted(QString::fromUtf16(OriginalsFolderName)));
        m_report.findings << f;
    }

    const Variant &m_variant;
    QString m_siteFolder;
    WebLimits m_limits;
    const Sheet &m_catalogue;
    const Sheet &m_settings;
    QString m_folderPath;
    FolderListing m_folder;
    QHash<QString, Owner> m_owners;  // the site's own files: folded name -> what the page shows them as
    QHash<int, int> m_objectCounts;  // type block column -> objects the editor lists
    QStringList m_orphans;
    qint64 m_orphanBytes = 0;
    CheckReport m_report;
};

} // namespace

CheckReport checkSite(const Workbook &workbook, const Variant &variant, const QString &siteFolder,
                      const WebLimits &limits)
{
    // Builds a fresh Checker for each call, since its report only grows during run.
    return Checker(workbook, variant, siteFolder, limits).run();
}

QString Finding::subject() const
{
    // A typeColumn of 0 means the whole site. Otherwise the type is named, and the object too when
    // row is set.
    if (typeColumn == 0)
        return QStringLiteral("Сайтът");
    QString s = QStringLiteral("Вид ") + quoted(typeName);
    if (row)
        s += QStringLiteral(", обект ") + quoted(objectName);
    return s;
}

bool Finding::fixable() const
{
    // These are the kinds that depend only on the picture file. Missing files, links, names and
    // limits are left to the user.
    return kind == Kind::Oversized || kind == Kind::Rotated || kind == Kind::PersonalData || kind == Kind::NotJpeg;
}

bool CheckReport::needsFixing() const
{
    // Errors and warnings need fixing; a report with only information, or with no findings, does
    // not.
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &f) { return f.severity != Finding::Severity::Information; });
}

QString byteSizeText(qint64 bytes)
{
    const QLocale bg(QLocale::Bulgarian);
    if (bytes >= 1024 * 1024)
        return bg.toString(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
    if (bytes >= 1024)
        return bg.toString((bytes + 1023) / 1024) + QStringLiteral(" KB");
    return bg.toString(bytes) + QStringLiteral(" B");
}

} // namespace veltor

#include "workbook/picturefolder.h"

#include "workbook/error.h"
#include "workbook/nativepath.h"
#include "workbook/safefile.h"

#include "variants/variant.h"
#include "workbook/editjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <chrono>
#include <unordered_set>

namespace fs = std::filesystem;

namespace veltor {

namespace {

// File systems keep modification times in coarse steps (FAT: two seconds), so a change
// made within this while after the time we recorded may not show in the folder's time.
constexpr auto RacyWindow = std::chrono::seconds(3);

// Case-insensitive hashing and equality by simple case folding of each UTF-16 unit; the
// two agree, and neither allocates.
struct FoldHash {
    size_t operator()(const QString &s) const noexcept
    {
        quint64 h = 1469598103934665603ull;
        for (QChar c : s) {
            h ^= c.toCaseFolded().unicode();
            h *= 1099511628211ull;
        }
        return size_t(h);
    }
};

struct FoldEqual {
    bool operator()(const QString &a, const QString &b) const noexcept
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && a[i].toCaseFolded() != b[i].toCaseFolded())
                return false;
        return true;
    }
};

} // namespace
} // namespace veltor

#ifdef __GLIBCXX__
// libstdc++ keeps each node's hash code only for hashes it deems slow; without it, every
// lookup hashes the names in its bucket again and reads their text from all over the heap.
template <>
struct std::__is_fast_hash<veltor::FoldHash> : std::false_type {};
#endif

namespace veltor {
namespace {

bool isFile(const fs::path &p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Spellings of a name worth a direct look while the index may be behind the disk: as
// asked, and with the extension in capitals or in small letters (".JPG" as we store
// pictures, ".jpg" as some paths ask for them).
QStringList likelySpellings(const QString &fileName)
{
    QStringList names{fileName};
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString stem = fileName.left(dot + 1);
        const QString extension = fileName.mid(dot + 1);
        names << stem + extension.toUpper() << stem + extension.toLower();
        names.removeDuplicates();
    }
    return names;
}

QString label(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The system's error of a std::filesystem call as our few words: the generic condition is
// the error number on every system.
QString causeOf(const std::error_code &ec, bool reading = false)
{
    return systemCause(ec.default_error_condition().value(), reading);
}

QString notRenamed(const QString &fromPath, const QString &toName, const std::error_code &ec)
{
    return QStringLiteral("Снимката „%1“ не е преименувана на „%2“: %3.").arg(label(fromPath), toName, causeOf(ec));
}

WorkbookError unreadableFolder(const QString &path, const std::error_code &ec)
{
    return WorkbookError(QStringLiteral("Папката с картините „%1“ не може да бъде прочетена: %2.")
                             .arg(label(path), causeOf(ec, true)));
}

} // namespace

struct PictureFolder::Index {
    std::unordered_multiset<QString, FoldHash, FoldEqual> names; // regular files on disk
    bool built = false;
    bool present = false;      // the folder existed at the last look
    fs::file_time_type stamp{}; // its modification time then
    bool racy = false;          // the stamp was too recent to trust for changes after it
    int listings = 0;
    int passes = 0;     // live Pass objects
    bool passLooked = false; // the folder's time was read during the current pass

    // Every spelling on disk of `fileName`, as far as the index knows.
    QStringList variants(const QString &fileName) const
    {
        QStringList out;
        const auto [first, last] = names.equal_range(fileName);
        for (auto it = first; it != last; ++it)
            out.append(*it);
        return out;
    }
    // Drops every spelling of `fileName`.
    void forget(const QString &fileName) { names.erase(fileName); }
    // Drops this one spelling.
    void forgetExact(const QString &spelling)
    {
        auto [it, last] = names.equal_range(spelling);
        while (it != last && *it != spelling)
            ++it;
        if (it != last)
            names.erase(it);
    }
};

PictureFolder::PictureFolder(const QString &folderPath)
    : m_path(QDir::cleanPath(folderPath)), m_fsPath(toFs(m_path)), m_index(std::make_unique<Index>())
{
}

PictureFolder::~PictureFolder() = default;

QString PictureFolder::name() const
{
    return QFileInfo(m_path).fileName();
}

QString PictureFolder::pictureName(int row, int column)
{
    return QString::number(row) + QLatin1Char('_') + QString::number(column);
}

QString PictureFolder::objectPictureFile(int row, int column)
{
    return pictureName(row, column) + QStringLiteral(".JPG");
}

QString PictureFolder::objectPicturePath(int row, int column) const
{
    return m_path + QLatin1Char('/') + objectPictureFile(row, column);
}

QString PictureFolder::pageReference(const QString &folderName, const QString &fileName)
{
    return folderName + QLatin1Char('/') + fileName;
}

int PictureFolder::listingCount() const
{
    return m_index->listings;
}

// Splits a name into the file name inside this folder; false when the name points into
// another folder or names no file.
bool PictureFolder::fileNameOf(const QString &given, QString *fileName) const
{
    QString n = given;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = n.lastIndexOf(QLatin1Char('/'));
    const QString file = n.mid(slash + 1);
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String(".."))
        return false;
    *fileName = file;
    const QString dir = QDir::cleanPath(n.left(std::max<qsizetype>(slash, 0)));
    if (dir.isEmpty() || dir == QLatin1String("/"))
        return true;
    const qsizetype dirSlash = dir.lastIndexOf(QLatin1Char('/'));
    if (dir.mid(dirSlash + 1).compare(name(), Qt::CaseInsensitive) != 0)
        return false;
    // "\kartini\" alone is this folder; a longer path must lead to it.
    const QString parent = dir.left(std::max<qsizetype>(dirSlash, 0));
    if (parent.isEmpty())
        return true;
    return QFileInfo(parent).absoluteFilePath().compare(QFileInfo(m_path).absolutePath(), Qt::CaseInsensitive) == 0;
}

PictureFolder::Pass::Pass(const PictureFolder &folder) : m_folder(folder)
{
    if (m_folder.m_index->passes++ == 0)
        m_folder.m_index->passLooked = false;
}

PictureFolder::Pass::~Pass()
{
    --m_folder.m_index->passes;
}

void PictureFolder::refreshIfChanged() const
{
    Index &ix = *m_index;
    if (ix.passes > 0) {
        if (ix.passLooked && ix.built)
            return;
        ix.passLooked = true;
    }
    std::error_code ec;
    const fs::file_time_type stamp = fs::last_write_time(m_fsPath, ec);
    const bool present = !ec;
    if (ec && ix.passes > 0 && ec != std::errc::no_such_file_or_directory)
        throw unreadableFolder(m_path, ec);
    const auto now = fs::file_time_type::clock::now();
    if (ix.built && present == ix.present && (!present || stamp == ix.stamp)) {
        if (!ix.racy || now - ix.stamp < RacyWindow)
            return;
    }
    // List the folder. The time taken before listing is the one recorded, so a change
    // made while listing shows as a difference at the next look.
    const size_t previous = ix.names.size();
    ix.names.clear();
    ix.names.reserve(previous);
    ix.built = true;
    ix.present = present;
    ix.stamp = stamp;
    ix.racy = present && now - stamp < RacyWindow;
    ++ix.listings;
    if (!present)
        return;
    for (fs::directory_iterator it(m_fsPath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_regular_file(typeEc))
            ix.names.insert(fromFs(it->path().filename()));
    }
    if (ec) {
        // What was listed is not the folder: the next lookup lists again, and a pass,
        // which would decide a page on it, stops.
        ix.built = false;
        if (ix.passes > 0)
            throw unreadableFolder(m_path, ec);
    }
}

void PictureFolder::checkListable() const
{
    std::error_code ec;
    const fs::file_status status = fs::status(m_fsPath, ec);
    if (status.type() == fs::file_type::not_found)
        return;
    if (!ec) {
        for (fs::directory_iterator it(m_fsPath, ec), end; !ec && it != end; it.increment(ec)) {
        }
    }
    if (ec)
        throw unreadableFolder(m_path, ec);
}

bool PictureFolder::failed(const QString &description) const
{
    if (m_report && m_index->passes == 0) {
        m_report(description);
        return false;
    }
    throw WorkbookError(description);
}

// After a change of our own: the folder's new time is recorded, and the index stays under
// suspicion for a while, since another program may have changed the folder between our
// last look and our change.
void PictureFolder::noteOwnChange() const
{
    std::error_code ec;
    const fs::file_time_type stamp = fs::last_write_time(m_fsPath, ec);
    m_index->present = !ec;
    m_index->stamp = stamp;
    m_index->racy = true;
}

// The name on disk of `fileName` (its exact spelling preferred), or empty.
QString PictureFolder::realPath(const QString &fileName) const
{
    refreshIfChanged();
    Index &ix = *m_index;
    QStringList variants = ix.variants(fileName);
    if (ix.racy && ix.passes == 0) {
        // Check the index against the disk while it may be behind it (a pass trusts it: our
        // own changes keep it current).
        QStringList onDisk;
        for (const QString &v : std::as_const(variants)) {
            if (isFile(m_fsPath / toFs(v)))
                onDisk.append(v);
            else
                ix.forgetExact(v);
        }
        variants = onDisk;
        if (variants.isEmpty()) {
            for (const QString &spelling : likelySpellings(fileName)) {
                if (isFile(m_fsPath / toFs(spelling))) {
                    ix.names.insert(spelling);
                    variants.append(spelling);
                    break;
                }
            }
        }
    }
    if (variants.isEmpty())
        return QString();
    const QString real = variants.contains(fileName) ? fileName : variants.first();
    return m_path + QLatin1Char('/') + real;
}

bool PictureFolder::containsFile(const QString &fileName) const
{
    refreshIfChanged();
    if (m_index->racy && m_index->passes == 0)
        return !realPath(fileName).isEmpty();
    return m_index->names.find(fileName) != m_index->names.end();
}

QString PictureFolder::find(const QString &name) const
{
    QString fileName;
    return fileNameOf(name, &fileName) ? realPath(fileName) : QString();
}

// `fileName` has just been written under that exact spelling: every other spelling of it
// goes, so that one file remains.
void PictureFolder::replaceVariants(const QString &fileName) const
{
    Index &ix = *m_index;
    const fs::path target = m_fsPath / toFs(fileName);
    QStringList kept{fileName};
    for (const QString &v : ix.variants(fileName)) {
        if (v == fileName)
            continue;
        const fs::path other = m_fsPath / toFs(v);
        std::error_code ec;
        if (fs::equivalent(other, target, ec)) {
            // A file system that ignores case: one entry, give it our spelling.
            fs::rename(other, target, ec);
            continue;
        }
        if (!fs::remove(other, ec) && fs::exists(other, ec))
            kept.append(v);
    }
    ix.forget(fileName);
    for (const QString &k : std::as_const(kept))
        ix.names.insert(k);
}

EditJournal *PictureFolder::journaling() const
{
    return m_journal && m_journal->isRecording() ? m_journal : nullptr;
}

QString PictureFolder::asidePath() const
{
    return EditJournal::asideFolder(QFileInfo(m_path).absolutePath());
}

bool PictureFolder::hasExact(const QString &fileName) const
{
    return isFile(m_fsPath / toFs(fileName));
}

QString PictureFolder::newAsideName(const QString &fileName) const
{
    for (;;) {
        const QString candidate = QStringLiteral("%1-%2-%3")
                                      .arg(name())
                                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                                      .arg(fileName);
        if (!QFileInfo::exists(asidePath() + QLatin1Char('/') + candidate))
            return candidate;
    }
}

// Each of the journal's moves looks at the folder before changing it, as copyInto does: a
// look after our own change would take it for another program's and list the folder.
bool PictureFolder::moveAside(const QString &fileName, const QString &asideName)
{
    std::error_code ec;
    if (moveAside(fileName, asideName, ec))
        return true;
    return failed(QStringLiteral("Снимката „%1“ не е преместена в папката „%2“: %3.")
                      .arg(label(m_path + QLatin1Char('/') + fileName), label(asidePath()), causeOf(ec)));
}

bool PictureFolder::moveAside(const QString &fileName, const QString &asideName, std::error_code &ec)
{
    fs::create_directories(toFs(asidePath()), ec);
    refreshIfChanged();
    fs::rename(m_fsPath / toFs(fileName), toFs(asidePath() + QLatin1Char('/') + asideName), ec);
    if (ec)
        return false;
    m_index->forgetExact(fileName);
    noteOwnChange();
    return true;
}

bool PictureFolder::takeBack(const QString &asideName, const QString &fileName)
{
    std::error_code ec;
    fs::create_directories(m_fsPath, ec);
    refreshIfChanged();
    fs::rename(toFs(asidePath() + QLatin1Char('/') + asideName), m_fsPath / toFs(fileName), ec);
    if (ec)
        return failed(QStringLiteral("Снимката „%1“ не е върната: %2.")
                          .arg(label(m_path + QLatin1Char('/') + fileName), causeOf(ec)));
    m_index->names.insert(fileName);
    noteOwnChange();
    return true;
}

bool PictureFolder::moveExact(const QString &fromName, const QString &toName)
{
    refreshIfChanged();
    std::error_code ec;
    fs::rename(m_fsPath / toFs(fromName), m_fsPath / toFs(toName), ec);
    if (ec)
        return failed(notRenamed(m_path + QLatin1Char('/') + fromName, toName, ec));
    m_index->forgetExact(fromName);
    m_index->names.insert(toName);
    noteOwnChange();
    return true;
}

// Before `fileName` is written, removed or renamed over: with a journal every spelling of
// it on disk goes aside, told to the journal first; a name that is free is told as new.
// The error of the first move that failed, if any.
std::error_code PictureFolder::setAsideEveryVariant(const QString &fileName, const QString &except, SetAside &moved)
{
    EditJournal *journal = journaling();
    bool exact = false;
    std::error_code first;
    for (const QString &v : m_index->variants(fileName)) {
        if (v == except || !hasExact(v))
            continue;
        const QString aside = newAsideName(v);
        journal->fileReplaced(*this, v, aside);
        std::error_code ec;
        if (moveAside(v, aside, ec))
            moved.emplace_back(v, aside);
        else if (!first)
            first = ec;
        exact = exact || v == fileName;
    }
    // The name as spelt here was free even when another spelling was not: undo removes
    // the file written under it before the other spelling comes back.
    if (!exact && except.isEmpty())
        journal->fileReplaced(*this, fileName, QString());
    return first;
}

// An operation failed after setting pictures aside: they come back, and the journal
// forgets what the operation recorded.
void PictureFolder::bringBack(const SetAside &moved, std::size_t mark)
{
    EditJournal *journal = journaling();
    if (!journal)
        return;
    journal->forgetSince(mark);
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        journal->fileReturned(*this, it->first, it->second);
        takeBack(it->second, it->first);
    }
}

bool PictureFolder::copyInto(const QString &sourcePath, const QString &targetName)
{
    QString fileName;
    if (!fileNameOf(targetName, &fileName))
        return false;
    refreshIfChanged(); // before our own change, which hides others' changes from the time
    // A source in this folder is looked up like any of its names.
    QString sourceFile;
    const QString source = fileNameOf(sourcePath, &sourceFile) ? realPath(sourceFile) : sourcePath;
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return false;
    const QString target = m_path + QLatin1Char('/') + fileName;
    // Named by where it was to go: the source may be a web-ready copy of the user's file.
    const QString notCopied = QStringLiteral("Снимката не е записана като „%1“: %2.");
    QByteArray bytes;
    try {
        bytes = readWholeFile(source);
    } catch (const WorkbookError &e) {
        return failed(QStringLiteral("Снимката не е записана като „%1“. %2").arg(label(target), e.description()));
    }

    // A new file, hidden, written beside the target and moved over it: a failed copy
    // leaves the old picture as it was.
    int error = 0;
    const QString temporary = writeFileBeside(m_path + QStringLiteral("/.") + fileName, bytes, &error);
    if (temporary.isEmpty())
        return failed(notCopied.arg(label(target), systemCause(error)));
    std::error_code ec;
    EditJournal *journal = journaling();
    const std::size_t mark = journal ? journal->stepCount() : 0;
    SetAside moved;
    if (journal) {
        realPath(fileName); // the index checked against the disk
        ec = setAsideEveryVariant(fileName, QString(), moved);
    }
    if (!ec)
        fs::rename(toFs(temporary), m_fsPath / toFs(fileName), ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(toFs(temporary), ignored);
        noteOwnChange();
        bringBack(moved, mark); // the old picture in its place again
        return failed(notCopied.arg(label(target), causeOf(ec)));
    }
    replaceVariants(fileName);
    noteOwnChange();
    if (const int unconfirmed = syncFolderEntries(m_path))
        return failed(QStringLiteral("Снимката „%1“ е записана, но записът не е потвърден от диска: %2.")
                          .arg(label(target), systemCause(unconfirmed)));
    return true;
}

bool PictureFolder::remove(const QString &name)
{
    QString fileName;
    if (!fileNameOf(name, &fileName) || realPath(fileName).isEmpty())
        return false;
    const QString notRemoved = QStringLiteral("Снимката „%1“ не е изтрита: %2.");
    if (journaling()) {
        const QStringList variants = m_index->variants(fileName);
        SetAside moved; // a removal keeps what it could set aside
        const std::error_code ec = setAsideEveryVariant(fileName, QString(), moved);
        for (const QString &v : variants)
            if (hasExact(v))
                return failed(notRemoved.arg(label(m_path + QLatin1Char('/') + v),
                                             ec ? causeOf(ec) : systemCause(EEXIST)));
        return true;
    }
    std::error_code first;
    QString firstName;
    for (const QString &v : m_index->variants(fileName)) {
        std::error_code ec;
        const fs::path p = m_fsPath / toFs(v);
        std::error_code looked;
        if (fs::remove(p, ec) || !fs::exists(p, looked)) {
            m_index->forgetExact(v);
        } else if (!first) {
            first = ec ? ec : std::make_error_code(std::errc::file_exists);
            firstName = v;
        }
    }
    noteOwnChange();
    if (first)
        return failed(notRemoved.arg(label(m_path + QLatin1Char('/') + firstName), causeOf(first)));
    return true;
}

bool PictureFolder::rename(const QString &fromName, const QString &toName)
{
    QString fromFile;
    QString toFile;
    if (!fileNameOf(fromName, &fromFile) || !fileNameOf(toName, &toFile))
        return false;
    const QString source = realPath(fromFile);
    if (source.isEmpty())
        return false;
    const QString sourceFile = QFileInfo(source).fileName();
    if (sourceFile == toFile)
        return true;
    std::error_code ec;
    EditJournal *journal = journaling();
    const std::size_t mark = journal ? journal->stepCount() : 0;
    SetAside moved;
    if (journal) {
        realPath(toFile);
        ec = setAsideEveryVariant(toFile, sourceFile, moved);
        if (!ec)
            journal->fileMoved(*this, sourceFile, toFile);
    }
    if (!ec)
        fs::rename(toFs(source), m_fsPath / toFs(toFile), ec);
    if (ec) {
        noteOwnChange();
        bringBack(moved, mark); // the target's pictures in their place again
        return failed(notRenamed(source, toFile, ec));
    }
    m_index->forgetExact(sourceFile);
    m_index->names.insert(toFile);
    replaceVariants(toFile);
    noteOwnChange();
    return true;
}

QList<std::pair<QString, QString>> serverPathReplacements(const QString &pictureFolder, const QString &serverPath)
{
    const QString reference = pictureFolder + QLatin1Char('/');
    if (pictureFolder == Variant::catalogue().pictureFolder) {
        // The templates spell the folder both ways; both end up as B1 + "Kartini/".
        const QString folded = reference.toLower();
        return {{reference, folded}, {folded, serverPath + reference}};
    }
    return {{reference, serverPath + reference}};
}

QString applyServerPath(const QString &page, const QString &pictureFolder, const QString &serverPath)
{
    QString out = page;
    for (const auto &[from, to] : serverPathReplacements(pictureFolder, serverPath))
        out.replace(from, to);
    return out;
}

} // namespace veltor

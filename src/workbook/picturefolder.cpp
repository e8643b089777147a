#include "workbook/picturefolder.h"

#include "workbook/error.h"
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

fs::path toFs(const QString &path)
{
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString fromFs(const fs::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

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
        throw WorkbookError(QStringLiteral("Папката с картините „%1“ не може да бъде прочетена: %2.")
                                .arg(QDir::toNativeSeparators(m_path), systemCause(ec.value(), true)));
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
    QDir().mkpath(asidePath());
    refreshIfChanged();
    std::error_code ec;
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
        return false;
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
        return false;
    m_index->forgetExact(fromName);
    m_index->names.insert(toName);
    noteOwnChange();
    return true;
}

// Before `fileName` is written, removed or renamed over: with a journal every spelling of
// it on disk goes aside, told to the journal first; a name that is free is told as new.
void PictureFolder::setAsideEveryVariant(const QString &fileName, const QString &except)
{
    EditJournal *journal = journaling();
    bool exact = false;
    for (const QString &v : m_index->variants(fileName)) {
        if (v == except || !hasExact(v))
            continue;
        const QString aside = newAsideName(v);
        journal->fileReplaced(*this, v, aside);
        moveAside(v, aside);
        exact = exact || v == fileName;
    }
    // The name as spelt here was free even when another spelling was not: undo removes
    // the file written under it before the other spelling comes back.
    if (!exact && except.isEmpty())
        journal->fileReplaced(*this, fileName, QString());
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
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;

    // Write a new file beside the target and move it over: a failed copy leaves the old
    // picture as it was.
    QFile tmp;
    for (int attempt = 0; attempt < 8 && !tmp.isOpen(); ++attempt) {
        tmp.setFileName(m_path + QStringLiteral("/.veltor-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!tmp.isOpen())
        return false;
    bool ok = true;
    char buffer[64 * 1024];
    for (qint64 n; ok && (n = in.read(buffer, sizeof buffer)) != 0;)
        ok = n > 0 && tmp.write(buffer, n) == n;
    ok = ok && tmp.flush();
    tmp.close();
    std::error_code ec;
    if (ok && journaling()) {
        realPath(fileName); // the index checked against the disk
        setAsideEveryVariant(fileName);
    }
    if (ok)
        fs::rename(toFs(tmp.fileName()), m_fsPath / toFs(fileName), ec);
    if (!ok || ec) {
        tmp.remove();
        return false;
    }
    replaceVariants(fileName);
    noteOwnChange();
    return true;
}

bool PictureFolder::remove(const QString &name)
{
    QString fileName;
    if (!fileNameOf(name, &fileName) || realPath(fileName).isEmpty())
        return false;
    if (journaling()) {
        const QStringList variants = m_index->variants(fileName);
        setAsideEveryVariant(fileName);
        for (const QString &v : variants)
            if (hasExact(v))
                return false;
        return true;
    }
    bool ok = true;
    for (const QString &v : m_index->variants(fileName)) {
        std::error_code ec;
        const fs::path p = m_fsPath / toFs(v);
        if (fs::remove(p, ec) || !fs::exists(p, ec))
            m_index->forgetExact(v);
        else
            ok = false;
    }
    noteOwnChange();
    return ok;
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
    if (EditJournal *journal = journaling()) {
        realPath(toFile);
        setAsideEveryVariant(toFile, sourceFile);
        journal->fileMoved(*this, sourceFile, toFile);
    }
    std::error_code ec;
    fs::rename(toFs(source), m_fsPath / toFs(toFile), ec);
    if (ec)
        return false;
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

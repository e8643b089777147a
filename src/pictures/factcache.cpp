/*
 * Keeps the facts of each picture file in a binary file in the site's cache folder, keyed by name
 * and stamp (size and modification ticks), so unchanged files need not be opened again. load reads
 * the whole file through Reader and keeps nothing if any read runs short. find and remember record
 * in m_asked which entries this run used. While calls follow the file's order, find answers by
 * position; the first call out of order switches it to a name hash. save writes the used entries
 * back through Writer in the order asked, and does not write at all when the run asked exactly the
 * loaded entries in order. listFilesWithStamps supplies the stamps in one directory pass.
 */
#include "pictures/factcache.h"

#include "workbook/error.h"
#include "workbook/nativepath.h"
#include "workbook/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace veltor {

namespace fs = std::filesystem;

namespace {

// This is a raw count of the file clock's ticks since its epoch. It is only meaningful when
// compared with other counts from the same clock.
qint64 ticks(fs::file_time_type time)
{
    return qint64(time.time_since_epoch().count());
}

// Format 1: "VELTORFC", version, count, then per file: name, size, time, and its facts.
constexpr char Magic[] = "VELTORFC";
// load treats a file with any other version as no cache at all.
constexpr quint32 Version = 1;

// Numbers are stored little-endian, so the file reads the same whatever the machine's byte order.
class Writer {
public:
    template<typename T>
    void number(T value)
    {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        m_data.append(bytes, sizeof(T));
    }
    void text(const QString &s)
    {
        // The text is cut to 65535 UTF-8 bytes so that its length fits the 16-bit prefix.
        const QByteArray utf8 = s.toUtf8().left(0xFFFF);
        number(quint16(utf8.size()));
        m_data.append(utf8);
    }
    void raw(const char *bytes, qsizetype size) { m_data.append(bytes, size); }
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};

// Reads what Writer wrote; any read past the end makes the whole cache unusable.
class Reader {
public:
    // The reader only points into `data`, which must outlive it.
    explicit Reader(const QByteArray &data) : m_p(data.constData()), m_end(data.constData() + data.size()) {}

    bool ok() const { return m_ok; }
    template<typename T>
    T number()
    {
        // A short read returns a zero value and leaves the reader failed. Every later read then
        // fails too, so callers check ok() once at the end.
        if (!take(sizeof(T)))
            return T();
        // take has already moved past the value, so the value starts sizeof(T) bytes back.
        const T v = qFromLittleEndian<T>(m_p - sizeof(T));
        return v;
    }
    QString text()
    {
        const quint16 size = number<quint16>();
        if (!take(size))
            return QString();
        return QString::fromUtf8(m_p - size, size);
    }
    bool expect(const char *bytes, qsizetype size)
    {
        if (!take(size) || std::memcmp(m_p - size, bytes, size_t(size)) != 0)
            m_ok = false;
        return m_ok;
    }

private:
    bool take(qsizetype size)
    {
        // Once the reader has failed, every later take fails as well, even a take of zero bytes.
        if (!m_ok || m_end - m_p < size) {
            m_ok = false;
            return false;
        }
        m_p += size;
        return true;
    }
    const char *m_p;
    const char *m_end;
    bool m_ok = true;
};

// For example, site folder "S" and picture folder "Kartini" give "S/.veltor-cache/Kartini.facts".
QString cachePath(const QString &siteFolder, const QString &pictureFolder)
{
    return QDir(siteFolder).filePath(QString::fromUtf16(PictureFactsCacheFolder) + QLatin1Char('/') + pictureFolder
                                     + QStringLiteral(".facts"));
}

} // namespace

std::optional<QList<ListedFile>> listFilesWithStamps(const QString &folder)
{
    const fs::path path = toFs(folder);
    std::error_code error;
    // Returns nothing both when the folder is absent and when the check itself fails.
    if (!fs::is_directory(path, error))
        return std::nullopt;
    QList<ListedFile> files;
    // An error while iterating ends the loop, and the error is thrown below.
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError))
            continue;
        const auto size = it->file_size(fileError);
        // The modification time is only looked at when the size was obtained.
        const auto modified = fileError ? fs::file_time_type() : it->last_write_time(fileError);
        // A file gone between the listing and the look is not there.
        if (fileError)
            continue;
        files.append({fromFs(it->path().filename()), FileStamp{qint64(size), ticks(modified)}});
    }
    if (error)
        throw WorkbookError(QStringLiteral("Папката „%1“ не може да бъде прочетена: %2.")
                                .arg(QDir::toNativeSeparators(folder), systemCause(error.value(), true)));
    return files;
}

// Every failure (no file, wrong magic or version, a short read) leaves an empty cache that still
// knows its path, so save can write a new one.
PictureFactsCache PictureFactsCache::load(const QString &siteFolder, const QString &pictureFolder)
{
    PictureFactsCache cache;
    cache.m_path = cachePath(siteFolder, pictureFolder);
    QFile file(cache.m_path);
    if (!file.open(QIODevice::ReadOnly))
        return cache;
    const QByteArray data = file.readAll();
    Reader in(data);
    if (!in.expect(Magic, sizeof Magic - 1) || in.number<quint32>() != Version)
        return cache;
    const quint32 count = in.number<quint32>();
    QList<Entry> entries;
    QString lastFormat;
    // The reservation is capped by the file's size: every entry takes at least 35 bytes, so a
    // damaged count cannot reserve much. For example, a 1000-byte file reserves at most 62
    // entries.
    entries.reserve(qsizetype(std::min<quint32>(count, quint32(data.size() / 16))));
    for (quint32 i = 0; i < count && in.ok(); ++i) {
        Entry e;
        e.name = in.text();
        e.stamp.size = in.number<qint64>();
        e.stamp.modified = in.number<qint64>();
        PictureFacts &f = e.facts;
        f.bytes = e.stamp.size;
        f.readable = in.number<quint8>() != 0;
        // Nearly all entries name the same format: one shared string for them.
        f.format = in.text();
        // Assigning the earlier string makes the equal formats share one implicitly shared buffer.
        if (f.format == lastFormat)
            f.format = lastFormat;
        else
            lastFormat = f.format;
        const qint32 width = in.number<qint32>();
        const qint32 height = in.number<qint32>();
        f.size = QSize(width, height);
        f.orientation = in.number<qint32>();
        const quint16 tags = in.number<quint16>();
        for (quint16 t = 0; t < tags && in.ok(); ++t)
            f.personalTags << in.text();
        entries.append(std::move(e));
    }
    // Entries are only adopted when every read succeeded, so damage anywhere discards the whole
    // file.
    if (in.ok()) {
        cache.m_entries = std::move(entries);
        cache.m_loaded = cache.m_entries.size();
    }
    return cache;
}

// While answers come in file order, the wanted entry is at position m_asked.size(). For example,
// after three answers the next one is entry 3. This only applies among the loaded entries.
qsizetype PictureFactsCache::indexOf(const QString &name)
{
    const qsizetype next = m_asked.size();
    if (m_inOrder && next < m_loaded && m_entries[next].name == name)
        return next;
    if (m_inOrder) {
        m_inOrder = false;
        m_byName.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_byName.insert(m_entries[i].name, i);
    }
    return m_byName.value(name, -1);
}

const PictureFacts *PictureFactsCache::find(const QString &name, FileStamp stamp)
{
    const qsizetype i = indexOf(name);
    // On a stamp mismatch the entry is not recorded in m_asked, so save drops it unless it is
    // remembered anew.
    if (i < 0 || !(m_entries[i].stamp == stamp))
        return nullptr;
    // The pointer goes into m_entries, and a later append in remember may move that storage.
    m_asked.append(i);
    return &m_entries[i].facts;
}

void PictureFactsCache::remember(const QString &name, FileStamp stamp, const PictureFacts &facts)
{
    if (m_inOrder) {
        m_inOrder = false;
        indexOf(name); // builds the index
    }
    // Remembering a name again points the hash at the newest entry. The older entry stays in
    // m_entries but is not written unless it was asked.
    m_byName.insert(name, m_entries.size());
    m_asked.append(m_entries.size());
    m_entries.append(Entry{name, stamp, facts});
}

void PictureFactsCache::save()
{
    using namespace std::chrono_literals;
    // The same answers in the same order: the file on disk says it all already.
    if (m_inOrder && m_asked.size() == m_loaded)
        return;
    // Only entries modified before now minus 3 seconds are written. A file changed 1 second ago is
    // left out and will be read again at the next check.
    const qint64 recent = ticks(fs::file_time_type::clock::now() - 3s);
    auto settled = [&](qsizetype i) { return m_entries[i].stamp.modified < recent; };
    Writer out;
    out.raw(Magic, sizeof Magic - 1);
    out.number(Version);
    // The count uses the same test as the loop below, so it matches the number of entries written.
    out.number(quint32(std::count_if(m_asked.cbegin(), m_asked.cend(), settled)));
    for (const qsizetype i : std::as_const(m_asked)) {
        if (!settled(i))
            continue;
        const Entry &e = m_entries[i];
        out.text(e.name);
        out.number(e.stamp.size);
        out.number(e.stamp.modified);
        out.number(quint8(e.facts.readable));
        out.text(e.facts.format);
        out.number(qint32(e.facts.size.width()));
        out.number(qint32(e.facts.size.height()));
        out.number(qint32(e.facts.orientation));
        // The tag count is capped at 65535, and the list is cut to the same length so that count
        // and texts agree.
        out.number(quint16(std::min<qsizetype>(e.facts.personalTags.size(), 0xFFFF)));
        for (const QString &tag : e.facts.personalTags.mid(0, 0xFFFF))
            out.text(tag);
    }
    // If the cache folder cannot be made, nothing is written and nothing is reported.
    if (!QDir().mkpath(QFileInfo(m_path).path()))
        return;
    // QSaveFile replaces the old file only on commit. A failed or short write is discarded and
    // leaves the old cache in place.
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly) && file.write(out.data()) == out.data().size())
        file.commit();
}

} // namespace veltor

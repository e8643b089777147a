#include "publish/publisher.h"

#include "publish/curlfailure.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QHash>
#include <QSet>
#include <QThread>

namespace veltor::publish {

namespace {

const QLatin1String TemporaryPrefix(".veltor-tmp-");

QString folderOf(const QString &path)
{
    return path.contains(QLatin1Char('/')) ? path.section(QLatin1Char('/'), 0, -2) : QString();
}

QString temporaryName(const QString &path)
{
    const QString folder = folderOf(path);
    const QString name = TemporaryPrefix + path.section(QLatin1Char('/'), -1);
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

QString summaryLine(const PublishResult &r)
{
    return QStringLiteral("Качени файлове: %1, изтрити: %2, непроменени: %3, изпратени байта: %4")
        .arg(r.uploaded)
        .arg(r.removed)
        .arg(r.unchanged)
        .arg(r.bytesSent);
}

QString remoteManifestName(const QString &variantName)
{
    return QStringLiteral(".veltor-") + variantName + QStringLiteral(".json");
}

Publisher::Publisher(Transport &transport, PublisherOptions options)
    : m_transport(transport), m_options(std::move(options))
{
    if (!m_options.pause)
        m_options.pause = [](std::chrono::milliseconds ms) { QThread::msleep(ulong(ms.count())); };
}

void Publisher::checkCancel() const
{
    if (m_options.cancel && m_options.cancel->load())
        throw TransportError(Failure::Cancelled, failureMessage(Failure::Cancelled, QString(), QString(), QString()));
}

// Runs one step; a dropped connection or a timeout is tried again after a growing pause.
template<typename Step> auto Publisher::retried(Step step)
{
    std::chrono::milliseconds pause = m_options.firstPause;
    for (int attempt = 1;; ++attempt) {
        checkCancel();
        try {
            return step();
        } catch (const TransportError &e) {
            if (!e.transient() || attempt >= m_options.attempts)
                throw;
            if (m_options.progress) {
                m_progress.retrying = e.message() + QStringLiteral(" Нов опит (%1 от %2)…").arg(attempt + 1).arg(m_options.attempts);
                m_options.progress(m_progress);
            }
            // Waits in short steps so that a cancel is not kept waiting.
            for (auto left = pause; left.count() > 0; left -= std::chrono::milliseconds(100)) {
                checkCancel();
                m_options.pause(std::min(left, std::chrono::milliseconds(100)));
            }
            pause *= 2;
            m_transport.reconnect();
            m_progress.retrying.clear();
        }
    }
}

QString Publisher::journalFile() const
{
    return m_options.localManifestFile + QStringLiteral(".journal");
}

// Each finished step is appended to a journal beside the local manifest at once, so that a
// publish killed at any moment is continued, not started over; a saved manifest empties it.
void Publisher::journal(const QString &line)
{
    if (m_options.localManifestFile.isEmpty())
        return;
    if (!m_journal.isOpen()) {
        QDir().mkpath(QFileInfo(m_options.localManifestFile).absolutePath());
        m_journal.setFileName(journalFile());
        // Another destination's journal is started over: its steps mean nothing here.
        const bool continuing = m_journalLines > 0;
        if (!m_journal.open(QIODevice::WriteOnly | (continuing ? QIODevice::Append : QIODevice::Truncate)
                            | QIODevice::Unbuffered))
            return;
        if (!continuing)
            m_journal.write((QStringLiteral("destination\t") + m_options.destination + QLatin1Char('\n')).toUtf8());
    }
    m_journal.write((line + QLatin1Char('\n')).toUtf8());
    ++m_journalLines;
}

const Manifest &Publisher::localManifest()
{
    if (m_local)
        return *m_local;
    Manifest m;
    QFile file(m_options.localManifestFile);
    if (file.open(QIODevice::ReadOnly))
        m = Manifest::fromJson(file.readAll());
    bool ours = m.destination == m_options.destination;
    m_localIsOurs = ours;
    // Steps after the last save, for this destination; a torn last line is left out.
    QFile steps(journalFile());
    if (steps.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = steps.readAll().split('\n');
        if (lines.value(0) == (QStringLiteral("destination\t") + m_options.destination).toUtf8()) {
            if (!ours) {
                m = Manifest{};
                m.destination = m_options.destination;
                ours = true;
            }
            m_journalLines = int(lines.size());
            for (const QByteArray &raw : lines) {
                const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
                if (f.value(0) == QLatin1String("up") && f.size() == 5 && f[3].size() == 64)
                    m.files[f[1]] = {f[2].toLongLong(), f[3].toLatin1(), f[4].toLongLong()};
                else if (f.value(0) == QLatin1String("gone") && f.size() == 2)
                    m.files.erase(f[1]);
            }
            m.written = std::max(m.written, QFileInfo(steps).lastModified().toMSecsSinceEpoch());
        }
    }
    // A manifest of another server says nothing about this one; its hashes still spare reading.
    if (!ours)
        m.written = 0;
    m_local = std::move(m);
    return *m_local;
}

void Publisher::saveLocal(const Manifest &manifest)
{
    if (m_options.localManifestFile.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_options.localManifestFile).absolutePath());
    QSaveFile file(m_options.localManifestFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(manifest.toJson(true));
        if (file.commit()) {
            m_journal.close();
            QFile::remove(journalFile());
        }
    }
}

void Publisher::writeRemote(Manifest manifest)
{
    for (auto &[path, entry] : manifest.files)
        entry.modified = 0;
    const QByteArray json = manifest.toJson(false);
    const QString temporary = temporaryName(m_options.remoteManifest);
    retried([&] {
        m_transport.write(json, temporary);
        m_transport.rename(temporary, m_options.remoteManifest);
    });
}

PublishPlan Publisher::plan(const std::map<QString, LocalFile> &local)
{
    PublishPlan plan;
    const Manifest &mine = localManifest();
    bool found = false;
    const QByteArray remoteJson = retried([&] { return m_transport.read(m_options.remoteManifest, &found); });
    Manifest theirs = found ? Manifest::fromJson(remoteJson) : Manifest{};

    // The server's own listing of every folder the site or either manifest uses.
    QSet<QString> folders{QString()};
    for (const auto &[path, file] : local)
        folders.insert(folderOf(path));
    for (const Manifest *m : std::initializer_list<const Manifest *>{&mine, &theirs})
        for (const auto &[path, entry] : m->files)
            folders.insert(folderOf(path));
    QHash<QString, qint64> onServer;
    for (const QString &folder : folders) {
        bool exists = false;
        const auto entries = retried([&] { return m_transport.list(folder, &exists); });
        for (const RemoteEntry &e : entries) {
            if (e.directory)
                continue;
            const QString path = folder.isEmpty() ? e.name : folder + QLatin1Char('/') + e.name;
            onServer[path] = e.size;
            // What an interrupted publish left under a temporary name goes.
            if (e.name.startsWith(TemporaryPrefix))
                plan.removals << path;
        }
    }

    // Where the manifests disagree, the listing decides: an entry counts only when the server
    // holds a file of that size; of two such entries the newer manifest's wins.
    const bool mineIsNewer = mine.written > theirs.written;
    const Manifest &first = mineIsNewer ? mine : theirs;
    const Manifest &second = mineIsNewer ? theirs : mine;
    plan.start.destination = m_options.destination;
    for (const Manifest *m : std::initializer_list<const Manifest *>{&second, &first}) {
        if (m == &mine && mine.written == 0)
            continue; // another destination's manifest
        for (const auto &[path, entry] : m->files) {
            const auto listed = onServer.find(path);
            if (listed == onServer.end())
                continue;
            ManifestEntry confirmed = entry;
            if (listed.value() != entry.size)
                confirmed.hash.clear(); // ours, but not the bytes we know
            confirmed.size = listed.value();
            const auto already = plan.start.files.find(path);
            if (already == plan.start.files.end() || !confirmed.hash.isEmpty())
                plan.start.files[path] = confirmed;
        }
    }

    // The local times stay this computer's whichever manifest told the bytes.
    if (mine.written != 0 && &first != &mine)
        for (auto &[path, entry] : plan.start.files) {
            const auto local = mine.files.find(path);
            if (local != mine.files.end() && local->second.hash == entry.hash && local->second.size == entry.size)
                entry.modified = local->second.modified;
        }
    plan.remoteManifestStale = !found || theirs.files.size() != plan.start.files.size();
    std::vector<Upload> pages;
    for (const auto &[path, file] : local) {
        const auto known = plan.start.files.find(path);
        if (known != plan.start.files.end() && known->second.size == file.size && known->second.hash == file.hash) {
            if (known->second.modified != file.modified) {
                known->second.modified = file.modified;
                plan.retimed << path;
            }
            ++plan.unchanged;
            continue;
        }
        (file.page ? pages : plan.uploads).push_back({path, file, onServer.contains(path)});
        plan.bytes += file.size;
    }
    for (Upload &page : pages)
        plan.uploads.push_back(std::move(page));
    // A leftover whose file goes up again is taken over by that upload.
    for (const Upload &upload : plan.uploads)
        plan.removals.removeAll(temporaryName(upload.path));
    for (const auto &[path, entry] : plan.start.files)
        if (!local.count(path) && path != m_options.remoteManifest)
            plan.removals << path;
    return plan;
}

PublishResult Publisher::run(const PublishPlan &plan)
{
    PublishResult result;
    result.unchanged = plan.unchanged;
    Manifest manifest = plan.start;
    manifest.destination = m_options.destination;
    m_progress = {};
    m_progress.filesTotal = int(plan.uploads.size()) + int(plan.removals.size());
    m_progress.bytesTotal = plan.bytes;

    QElapsedTimer sinceSaved, sinceWritten;
    sinceSaved.start();
    sinceWritten.start();
    auto checkpoint = [&](bool remoteToo) {
        manifest.written = now();
        saveLocal(manifest);
        if (remoteToo)
            writeRemote(manifest);
    };

    for (const QString &path : plan.retimed) {
        const ManifestEntry &e = manifest.files[path];
        journal(QStringLiteral("up\t%1\t%2\t%3\t%4").arg(path).arg(e.size).arg(QString::fromLatin1(e.hash)).arg(e.modified));
    }
    try {
        for (const Upload &upload : plan.uploads) {
            m_progress.current = upload.path;
            if (m_options.progress)
                m_options.progress(m_progress);
            const qint64 before = m_progress.bytesDone;
            retried([&] {
                m_transport.uploadAndRename(
                    upload.file.source, temporaryName(upload.path), upload.path,
                    [&](qint64 sent) {
                        m_progress.bytesDone = before + sent;
                        return !(m_options.cancel && m_options.cancel->load());
                    },
                    upload.replacing);
            });
            m_progress.bytesDone = before + upload.file.size;
            ++m_progress.filesDone;
            ++result.uploaded;
            result.bytesSent += upload.file.size;
            manifest.files[upload.path] = {upload.file.size, upload.file.hash, upload.file.modified};
            journal(QStringLiteral("up\t%1\t%2\t%3\t%4")
                        .arg(upload.path)
                        .arg(upload.file.size)
                        .arg(QString::fromLatin1(upload.file.hash))
                        .arg(upload.file.modified));
            if (sinceSaved.elapsed() > 30000) {
                // The journal keeps every step; a whole manifest now and then keeps it short, and the
                // server's copy lets another computer continue too.
                const bool remoteToo = sinceWritten.elapsed() > 120000;
                checkpoint(remoteToo);
                sinceSaved.restart();
                if (remoteToo)
                    sinceWritten.restart();
            }
        }
        // The new pages are in place and refer to nothing that is about to go.
        for (const QString &path : plan.removals) {
            m_progress.current = path;
            if (m_options.progress)
                m_options.progress(m_progress);
            retried([&] { m_transport.remove(path); });
            manifest.files.erase(path);
            journal(QStringLiteral("gone\t") + path);
            ++m_progress.filesDone;
            if (!path.section(QLatin1Char('/'), -1).startsWith(TemporaryPrefix))
                ++result.removed;
        }
    } catch (const TransportError &) {
        checkpoint(false);
        throw;
    }
    manifest.written = now();
    if (result.uploaded + result.removed > 0 || !plan.removals.isEmpty() || plan.remoteManifestStale)
        writeRemote(manifest);
    // A few changes stay in the journal; the whole manifest is rewritten once it has grown.
    if (!m_localIsOurs || m_journalLines > 2000)
        saveLocal(manifest);
    else
        m_journal.close();
    m_progress.current.clear();
    if (m_options.progress)
        m_options.progress(m_progress);
    return result;
}

} // namespace veltor::publish

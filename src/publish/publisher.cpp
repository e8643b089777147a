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

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>

namespace veltor::publish {

namespace {

const QLatin1String TemporaryPrefix(".veltor-tmp-");

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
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
    if ((m_options.cancel && m_options.cancel->load()) || m_stop.load())
        throw TransportError(Failure::Cancelled, failureMessage(Failure::Cancelled, QString(), QString(), QString()));
}

// Runs one step; a dropped connection or a timeout is tried again after a growing pause.
template<typename Step> auto Publisher::retried(Step step)
{
    return retriedOn(m_transport, m_options.attempts, step);
}

template<typename Step> auto Publisher::retriedOn(Transport &transport, int attempts, Step step)
{
    std::chrono::milliseconds pause = m_options.firstPause;
    for (int attempt = 1;; ++attempt) {
        checkCancel();
        try {
            return step();
        } catch (const TransportError &e) {
            if (!e.transient() || attempt >= attempts)
                throw;
            {
                const std::lock_guard lock(m_lock);
                m_progress.retrying = e.message() + QStringLiteral(" Нов опит (%1 от %2)…").arg(attempt + 1).arg(attempts);
                report();
            }
            // Waits in short steps so that a cancel is not kept waiting.
            for (auto left = pause; left.count() > 0; left -= std::chrono::milliseconds(100)) {
                checkCancel();
                m_options.pause(std::min(left, std::chrono::milliseconds(100)));
            }
            pause *= 2;
            transport.reconnect();
            const std::lock_guard lock(m_lock);
            m_progress.retrying.clear();
        }
    }
}

void Publisher::report()
{
    if (m_options.progress)
        m_options.progress(m_progress);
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
                if (f.value(0) == QLatin1String("up") && f.size() == 5 && f[3].size() == 64) {
                    m.files[f[1]] = {f[2].toLongLong(), f[3].toLatin1(), f[4].toLongLong()};
                    m.generation.clear(); // a step the server's manifest may not tell yet
                } else if (f.value(0) == QLatin1String("gone") && f.size() == 2) {
                    m.files.erase(f[1]);
                    m.generation.clear();
                } else if (f.value(0) == QLatin1String("server") && f.size() == 2) {
                    m.generation = f[1];
                }
            }
            m.written = std::max(m.written, QFileInfo(steps).lastModified().toMSecsSinceEpoch());
        }
    }
    // A manifest of another server says nothing about this one; its hashes still spare reading.
    if (!ours) {
        m.written = 0;
        m.generation.clear();
    }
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
            m_journalLines = 0; // the next step starts a journal of its own, headed by its destination
        }
    }
}

QString Publisher::changesName() const
{
    QString name = m_options.remoteManifest;
    if (name.endsWith(QLatin1String(".json")))
        name.chop(5);
    return name + QStringLiteral(".changes");
}

// The server's manifest. When the small changes file names the state this computer last left
// there, and the whole manifest still has the size that file names, the local copy tells the
// same and the whole manifest (megabytes for a full catalogue) is not read.
bool Publisher::readRemote(const Manifest &mine, const QHash<QString, qint64> &onServer, Manifest *theirs)
{
    bool found = false;
    const QByteArray text = retried([&] { return m_transport.read(changesName(), &found); });
    m_remoteChanges = found ? ManifestChanges::fromText(text) : std::nullopt;
    const auto base = onServer.find(m_options.remoteManifest);
    if (base == onServer.end() || (m_remoteChanges && base.value() != m_remoteChanges->baseSize))
        m_remoteChanges.reset();
    m_remoteIsLocal = m_remoteChanges && !mine.generation.isEmpty() && mine.generation == m_remoteChanges->generation;
    m_remoteKnown = m_remoteIsLocal;
    if (m_remoteIsLocal)
        return true;
    *theirs = Manifest{};
    if (base != onServer.end()) {
        const QByteArray json = retried([&] { return m_transport.read(m_options.remoteManifest, &found); });
        if (found)
            *theirs = Manifest::fromJson(json);
        if (m_remoteChanges && m_remoteChanges->base == theirs->generation)
            m_remoteChanges->applyTo(*theirs);
        else
            m_remoteChanges.reset();
    }
    m_remoteView = *theirs;
    m_remoteKnown = m_remoteChanges.has_value();
    return false;
}

// Brings the server's manifest to `manifest`: a few changes go into the small changes file, many
// into a new whole manifest, each under a temporary name renamed into place. The whole file is
// written before the changes file that names it, so a reader never applies changes to the
// wrong manifest.
void Publisher::writeRemote(const Manifest &manifest)
{
    std::map<QString, std::optional<ManifestEntry>> diff;
    const Manifest &view = m_remoteIsLocal ? *m_local : m_remoteView;
    auto was = view.files.cbegin();
    for (const auto &[path, entry] : manifest.files) {
        for (; was != view.files.cend() && was->first < path; ++was)
            diff[was->first] = std::nullopt;
        if (was != view.files.cend() && was->first == path) {
            if (was->second.size != entry.size || was->second.hash != entry.hash)
                diff[path] = entry;
            ++was;
        } else {
            diff[path] = entry;
        }
    }
    for (; was != view.files.cend(); ++was)
        diff[was->first] = std::nullopt;
    if (diff.empty() && m_remoteKnown)
        return;

    ManifestChanges changes;
    bool whole = !m_remoteChanges;
    if (!whole) {
        changes = *m_remoteChanges;
        for (auto &[path, entry] : diff)
            changes.changes[path] = std::move(entry);
        whole = changes.changes.size() > std::max<size_t>(1000, manifest.files.size() / 20)
            || std::any_of(changes.changes.begin(), changes.changes.end(),
                           [](const auto &change) { return !ManifestChanges::fits(change.first); });
    }
    changes.generation = newGeneration();
    changes.written = manifest.written;
    auto put = [&](const QByteArray &data, const QString &name) {
        const QString temporary = temporaryName(name);
        retried([&] {
            m_transport.write(data, temporary);
            m_transport.rename(temporary, name);
        });
    };
    if (whole) {
        Manifest base = manifest;
        base.generation = changes.generation;
        for (auto &[path, entry] : base.files)
            entry.modified = 0;
        const QByteArray json = base.toJson(false);
        put(json, m_options.remoteManifest);
        changes.base = base.generation;
        changes.baseSize = json.size();
        changes.changes.clear();
    }
    put(changes.toText(), changesName());
    m_remoteView = manifest;
    m_remoteIsLocal = false;
    m_remoteChanges = std::move(changes);
    m_remoteKnown = true;
}

PublishPlan Publisher::plan(const std::map<QString, LocalFile> &local)
{
    PublishPlan plan;
    const Manifest &mine = localManifest();

    // The server's own listing of every folder the site or either manifest uses; the top
    // folder first, since it holds the server's manifest.
    QHash<QString, qint64> onServer;
    QSet<QString> listed;
    auto listFolder = [&](const QString &folder) {
        if (listed.contains(folder))
            return;
        listed.insert(folder);
        bool exists = false;
        const auto entries = retried([&] { return m_transport.list(folder, &exists); });
        onServer.reserve(onServer.size() + qsizetype(entries.size()));
        for (const RemoteEntry &e : entries) {
            if (e.directory)
                continue;
            const QString path = folder.isEmpty() ? e.name : folder + QLatin1Char('/') + e.name;
            onServer.insert(path, e.size);
            // What an interrupted publish left under a temporary name goes.
            if (e.name.startsWith(TemporaryPrefix))
                plan.removals << path;
        }
    };
    listFolder(QString());
    // When the server's manifest is known to be the local one, it is weighed once.
    Manifest remote;
    const bool same = readRemote(mine, onServer, &remote);
    const Manifest &theirs = same ? mine : remote;
    QSet<QString> folders;
    // Paths come sorted, so a folder's files follow each other: one look per folder.
    auto addFolders = [&](const auto &files) {
        QStringView previous;
        bool any = false;
        for (const auto &[path, entry] : files) {
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            const QStringView folder = slash < 0 ? QStringView() : QStringView(path).left(slash);
            if (any && folder == previous)
                continue;
            any = true;
            previous = folder;
            folders.insert(folder.toString());
        }
    };
    addFolders(local);
    addFolders(mine.files);
    if (!same)
        addFolders(theirs.files);
    for (const QString &folder : folders)
        listFolder(folder);

    // Where the manifests disagree, the listing decides: an entry counts only when the server
    // holds a file of that size; of two such entries the newer manifest's wins.
    const bool mineIsNewer = mine.written > theirs.written;
    const Manifest &first = mineIsNewer ? mine : theirs;
    const Manifest &second = mineIsNewer ? theirs : mine;
    plan.start.destination = m_options.destination;
    const auto order = same ? std::vector<const Manifest *>{&mine} : std::vector<const Manifest *>{&second, &first};
    for (const Manifest *m : order) {
        if (m == &mine && mine.written == 0)
            continue; // another destination's manifest
        const bool alone = plan.start.files.empty();
        for (const auto &[path, entry] : m->files) {
            const auto listed = onServer.constFind(path);
            if (listed == onServer.cend())
                continue;
            ManifestEntry confirmed = entry;
            if (listed.value() != entry.size)
                confirmed.hash.clear(); // ours, but not the bytes we know
            confirmed.size = listed.value();
            if (alone) { // in order: no search
                plan.start.files.emplace_hint(plan.start.files.end(), path, std::move(confirmed));
                continue;
            }
            const auto already = plan.start.files.find(path);
            if (already == plan.start.files.end())
                plan.start.files.emplace_hint(already, path, std::move(confirmed));
            else if (!confirmed.hash.isEmpty())
                already->second = std::move(confirmed);
        }
    }

    // The local times stay this computer's whichever manifest told the bytes.
    if (mine.written != 0 && &first != &mine && !same)
        for (auto &[path, entry] : plan.start.files) {
            const auto local = mine.files.find(path);
            if (local != mine.files.end() && local->second.hash == entry.hash && local->second.size == entry.size)
                entry.modified = local->second.modified;
        }
    std::vector<Upload> pages;
    // Both sorted alike: one walk through the two instead of a search per file.
    auto known = plan.start.files.begin();
    for (const auto &[path, file] : local) {
        while (known != plan.start.files.end() && known->first < path)
            ++known;
        if (known != plan.start.files.end() && known->first == path && known->second.size == file.size
            && known->second.hash == file.hash) {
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

// One file up under its temporary name and into place, its bytes counted as they go.
void Publisher::uploadOne(Transport &transport, const Upload &upload, int attempts)
{
    qint64 reported = 0;
    {
        const std::lock_guard lock(m_lock);
        m_progress.current = upload.path;
        report();
    }
    retriedOn(transport, attempts, [&] {
        transport.uploadAndRename(
            upload.file.source, temporaryName(upload.path), upload.path,
            [&](qint64 sent) {
                const std::lock_guard lock(m_lock);
                m_progress.bytesDone += sent - reported;
                reported = sent;
                report();
                return !((m_options.cancel && m_options.cancel->load()) || m_stop.load());
            },
            upload.replacing);
    });
    const std::lock_guard lock(m_lock);
    m_progress.bytesDone += upload.file.size - reported;
}

// Sends the files over this publish's connection and, when the options allow, a few more at
// once: a server answers each small file's requests in turn, so several connections keep it
// busy where one waits. A connection the server refuses (a limit per user) leaves its file to
// the others; the first real failure stops every connection after its current file.
void Publisher::uploadFiles(const std::vector<const Upload *> &files, const std::function<void(const Upload &)> &done,
                            const std::function<void()> &between)
{
    std::deque<const Upload *> queue(files.begin(), files.end());
    int busy = 0;
    std::condition_variable changed;
    std::exception_ptr failure;
    auto work = [&](Transport &transport, bool extra) {
        bool connected = !extra;
        for (;;) {
            const Upload *upload = nullptr;
            {
                std::unique_lock lock(m_lock);
                // A file handed back by a refused connection may still come.
                changed.wait(lock, [&] { return m_stop || !queue.empty() || busy == 0; });
                if (m_stop || queue.empty())
                    return;
                upload = queue.front();
                queue.pop_front();
                ++busy;
            }
            auto fail = [&] {
                if (!failure)
                    failure = std::current_exception();
                m_stop = true;
            };
            try {
                uploadOne(transport, *upload, connected ? m_options.attempts : 1);
            } catch (...) {
                {
                    const std::lock_guard lock(m_lock);
                    --busy;
                    if (!connected && !m_stop && !(m_options.cancel && m_options.cancel->load()))
                        queue.push_front(upload);
                    else
                        fail();
                }
                changed.notify_all();
                return;
            }
            connected = true;
            {
                const std::lock_guard lock(m_lock);
                --busy;
                done(*upload);
            }
            changed.notify_all();
            try {
                if (!extra && between) // on this publish's own connection only
                    between();
            } catch (...) {
                {
                    const std::lock_guard lock(m_lock);
                    fail();
                }
                changed.notify_all();
                return;
            }
        }
    };
    const int extras = std::min(m_options.connections - 1, int(files.size()) - 1);
    std::vector<std::unique_ptr<Transport>> connections;
    std::vector<std::thread> threads;
    for (int i = 0; i < extras && m_options.openConnection; ++i)
        if (auto connection = m_options.openConnection())
            connections.push_back(std::move(connection));
    for (const auto &connection : connections)
        threads.emplace_back([&work, t = connection.get()] { work(*t, true); });
    work(m_transport, false);
    for (std::thread &thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

PublishResult Publisher::run(const PublishPlan &plan)
{
    PublishResult result;
    result.unchanged = plan.unchanged;
    Manifest manifest = plan.start;
    manifest.destination = m_options.destination;
    m_stop = false;
    m_progress = {};
    m_progress.filesTotal = int(plan.uploads.size()) + int(plan.removals.size());
    m_progress.bytesTotal = plan.bytes;

    QElapsedTimer sinceSaved, sinceWritten;
    sinceSaved.start();
    sinceWritten.start();
    // A file in place: counted and journalled at once. Called with the lock held.
    auto uploaded = [&](const Upload &upload) {
        ++m_progress.filesDone;
        ++result.uploaded;
        result.bytesSent += upload.file.size;
        manifest.files[upload.path] = {upload.file.size, upload.file.hash, upload.file.modified};
        journal(QStringLiteral("up\t%1\t%2\t%3\t%4")
                    .arg(upload.path)
                    .arg(upload.file.size)
                    .arg(QString::fromLatin1(upload.file.hash))
                    .arg(upload.file.modified));
        if (sinceSaved.elapsed() >= m_options.saveEvery.count()) {
            manifest.written = now();
            saveLocal(manifest);
            sinceSaved.restart();
        }
    };
    // Between files on this publish's own connection.
    auto remoteCheckpoint = [&] {
        if (sinceWritten.elapsed() < m_options.writeServerEvery.count())
            return;
        Manifest copy;
        {
            const std::lock_guard lock(m_lock);
            manifest.written = now();
            copy = manifest;
        }
        writeRemote(copy);
        sinceWritten.restart();
    };

    for (const QString &path : plan.retimed) {
        const ManifestEntry &e = manifest.files[path];
        journal(QStringLiteral("up\t%1\t%2\t%3\t%4").arg(path).arg(e.size).arg(QString::fromLatin1(e.hash)).arg(e.modified));
    }
    std::vector<const Upload *> pictures, pages;
    for (const Upload &upload : plan.uploads)
        (upload.file.page ? pages : pictures).push_back(&upload);
    try {
        uploadFiles(pictures, uploaded, remoteCheckpoint);
        // The pages only when every picture is in place, one after another.
        for (const Upload *page : pages) {
            uploadOne(m_transport, *page, m_options.attempts);
            const std::lock_guard lock(m_lock);
            uploaded(*page);
        }
        // The new pages are in place and refer to nothing that is about to go.
        for (const QString &path : plan.removals) {
            m_progress.current = path;
            report();
            retried([&] { m_transport.remove(path); });
            manifest.files.erase(path);
            journal(QStringLiteral("gone\t") + path);
            ++m_progress.filesDone;
            if (!path.section(QLatin1Char('/'), -1).startsWith(TemporaryPrefix))
                ++result.removed;
        }
    } catch (const TransportError &) {
        manifest.written = now();
        saveLocal(manifest);
        throw;
    }
    manifest.written = now();
    writeRemote(manifest); // nothing when the server's manifest already says this
    // The server's manifest now tells what the local one does: the next publish need not read it.
    manifest.generation = m_remoteChanges->generation;
    if (!m_localIsOurs || m_journalLines > 2000) {
        saveLocal(manifest);
    } else {
        if (manifest.generation != localManifest().generation || m_journal.isOpen())
            journal(QStringLiteral("server\t") + manifest.generation);
        m_journal.close();
    }
    m_progress.current.clear();
    report();
    return result;
}

} // namespace veltor::publish

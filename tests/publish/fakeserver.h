#pragma once

// A server in memory for the publishing logic: files by path, a log of what was done, and
// faults on demand. Several connections may use it at once.
#include "publish/transport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class FakeServer : public veltor::publish::Transport {
    friend class FakeConnection;

public:
    QMap<QString, QByteArray> files;
    QStringList log;          // "upload X", "rename X Y", "remove X", "list F", "read X"
    // Called with each operation's log line as it starts; may throw to make the step fail.
    std::function<void(const QString &)> fault;
    int reconnects = 0;
    // Uploads under way at once, and the most seen; with `overlap` each upload waits (for a second
    // at most, all told) until another connection's upload is under way too.
    struct Sharing {
        std::recursive_mutex lock;
        std::atomic<int> sending{0}, mostAtOnce{0};
        bool overlap = false;
        QDeadlineTimer patience{1000};
        // Calls through the publish's own connection (not an extra one) that overlapped: one
        // connection serves one request at a time.
        std::atomic<int> ownBusy{0};
        std::atomic<bool> ownShared{false};
    };
    struct OwnUse {
        Sharing &s;
        explicit OwnUse(Sharing &sharing) : s(sharing)
        {
            if (++s.ownBusy > 1)
                s.ownShared = true;
        }
        ~OwnUse() { --s.ownBusy; }
    };
    std::shared_ptr<Sharing> sharing = std::make_shared<Sharing>();

    std::vector<veltor::publish::RemoteEntry> listImpl(const QString &folder, bool *found)
    {
        const std::lock_guard guard(sharing->lock);
        step("list " + folder);
        std::vector<veltor::publish::RemoteEntry> out;
        const QString prefix = folder.isEmpty() ? QString() : folder + '/';
        QSet<QString> folders;
        *found = folder.isEmpty();
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (!it.key().startsWith(prefix))
                continue;
            *found = true;
            const QString rest = it.key().mid(prefix.size());
            if (rest.contains('/'))
                folders.insert(rest.section('/', 0, 0));
            else
                out.push_back({rest, it.value().size(), false});
        }
        for (const QString &f : folders)
            out.push_back({f, 0, true});
        return out;
    }
    QByteArray readImpl(const QString &path, bool *found)
    {
        const std::lock_guard guard(sharing->lock);
        step("read " + path);
        *found = files.contains(path);
        return files.value(path);
    }
    void uploadImpl(const QString &localFile, const QString &path, const veltor::publish::SendProgress &progress)
    {
        const int now = ++sharing->sending;
        struct Done {
            std::atomic<int> &sending;
            ~Done() { --sending; }
        } done{sharing->sending};
        for (int most = sharing->mostAtOnce; now > most && !sharing->mostAtOnce.compare_exchange_weak(most, now);) {
        }
        while (sharing->overlap && sharing->mostAtOnce < 2 && !sharing->patience.hasExpired())
            QThread::msleep(1);
        qint64 size = 0;
        {
            const std::lock_guard guard(sharing->lock);
            step("upload " + path);
            QFile f(localFile);
            if (!f.open(QIODevice::ReadOnly))
                throw veltor::publish::TransportError(veltor::publish::Failure::Local, "unreadable");
            files[path] = f.readAll();
            size = files[path].size();
        }
        if (progress && !progress(size))
            throw veltor::publish::TransportError(veltor::publish::Failure::Cancelled, "cancelled");
    }
    void writeImpl(const QByteArray &data, const QString &path)
    {
        const std::lock_guard guard(sharing->lock);
        step("upload " + path);
        files[path] = data;
    }
    void renameImpl(const QString &from, const QString &to)
    {
        const std::lock_guard guard(sharing->lock);
        step("rename " + from + " " + to);
        files[to] = files.take(from);
    }
    void removeImpl(const QString &path)
    {
        const std::lock_guard guard(sharing->lock);
        step("remove " + path);
        files.remove(path);
    }
    std::vector<veltor::publish::RemoteEntry> list(const QString &folder, bool *found) override
    {
        const OwnUse use(*sharing);
        return listImpl(folder, found);
    }
    QByteArray read(const QString &path, bool *found) override
    {
        const OwnUse use(*sharing);
        return readImpl(path, found);
    }
    void upload(const QString &localFile, const QString &path, const veltor::publish::SendProgress &progress) override
    {
        const OwnUse use(*sharing);
        return uploadImpl(localFile, path, progress);
    }
    void write(const QByteArray &data, const QString &path) override
    {
        const OwnUse use(*sharing);
        return writeImpl(data, path);
    }
    void rename(const QString &from, const QString &to) override
    {
        const OwnUse use(*sharing);
        return renameImpl(from, to);
    }
    void remove(const QString &path) override
    {
        const OwnUse use(*sharing);
        return removeImpl(path);
    }
    void makeFolder(const QString &) override {}
    void reconnect() override
    {
        const std::lock_guard guard(sharing->lock);
        ++reconnects;
    }

    // The log without reads, listings and the manifest's own traffic (the whole file and its changes).
    QStringList changes() const
    {
        QStringList out;
        for (const QString &line : log)
            if ((line.startsWith("upload") || line.startsWith("rename") || line.startsWith("remove"))
                && !line.contains(".veltor-catalogue."))
                out << line;
        return out;
    }

private:
    void step(const QString &line)
    {
        log << line;
        if (fault)
            fault(line);
    }
};

// Another connection of a publish to the same server; a server that allows one connection per
// user refuses it.
class FakeConnection : public veltor::publish::Transport {
public:
    FakeConnection(FakeServer &server, bool refused) : m_server(server), m_refused(refused) {}
    std::vector<veltor::publish::RemoteEntry> list(const QString &folder, bool *found) override
    {
        return open().listImpl(folder, found);
    }
    QByteArray read(const QString &path, bool *found) override { return open().readImpl(path, found); }
    void upload(const QString &localFile, const QString &path, const veltor::publish::SendProgress &progress) override
    {
        open().uploadImpl(localFile, path, progress);
    }
    void write(const QByteArray &data, const QString &path) override { open().writeImpl(data, path); }
    void rename(const QString &from, const QString &to) override { open().renameImpl(from, to); }
    void remove(const QString &path) override { open().removeImpl(path); }
    void makeFolder(const QString &folder) override { open().makeFolder(folder); }

private:
    FakeServer &open()
    {
        if (m_refused)
            throw veltor::publish::TransportError(veltor::publish::Failure::Refused, "too many connections");
        return m_server;
    }
    FakeServer &m_server;
    bool m_refused;
};

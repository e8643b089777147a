#pragma once

// A server in memory for the publishing logic: files by path, a log of what was done, and
// faults on demand.
#include "publish/transport.h"

#include <QFile>
#include <QMap>

#include <functional>

class FakeServer : public veltor::publish::Transport {
public:
    QMap<QString, QByteArray> files;
    QStringList log;          // "upload X", "rename X Y", "remove X", "list F", "read X"
    // Called with each operation's log line as it starts; may throw to make the step fail.
    std::function<void(const QString &)> fault;
    int reconnects = 0;

    std::vector<veltor::publish::RemoteEntry> list(const QString &folder, bool *found) override
    {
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
    QByteArray read(const QString &path, bool *found) override
    {
        step("read " + path);
        *found = files.contains(path);
        return files.value(path);
    }
    void upload(const QString &localFile, const QString &path, const veltor::publish::SendProgress &progress) override
    {
        step("upload " + path);
        QFile f(localFile);
        if (!f.open(QIODevice::ReadOnly))
            throw veltor::publish::TransportError(veltor::publish::Failure::Local, "unreadable");
        files[path] = f.readAll();
        if (progress)
            progress(files[path].size());
    }
    void write(const QByteArray &data, const QString &path) override
    {
        step("upload " + path);
        files[path] = data;
    }
    void rename(const QString &from, const QString &to) override
    {
        step("rename " + from + " " + to);
        files[to] = files.take(from);
    }
    void remove(const QString &path) override
    {
        step("remove " + path);
        files.remove(path);
    }
    void makeFolder(const QString &) override {}
    void reconnect() override { ++reconnects; }

    // The log without reads, listings and the manifest's own traffic.
    QStringList changes() const
    {
        QStringList out;
        for (const QString &line : log)
            if ((line.startsWith("upload") || line.startsWith("rename") || line.startsWith("remove"))
                && !line.contains(".veltor-catalogue.json"))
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

#pragma once

#include "publish/manifest.h"
#include "publish/sitefiles.h"
#include "publish/transport.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace veltor::publish {

struct Upload {
    QString path;  // remote
    LocalFile file;
    bool replacing = false; // the server holds a file of that name
};

// What a publish will do, worked out from the local files, both manifests and the server's listing.
struct PublishPlan {
    std::vector<Upload> uploads;  // pictures first, pages last
    QStringList removals;         // files a previous publish put there, gone locally; and our leftovers
    int unchanged = 0;
    qint64 bytes = 0;             // to send
    QStringList retimed;          // unchanged files with a new local time, for the hash cache
    Manifest start;               // what is on the server and ours, as far as the listing confirms
};

struct PublishProgress {
    int filesDone = 0, filesTotal = 0;
    qint64 bytesDone = 0, bytesTotal = 0;
    QString current;
    QString retrying; // non-empty while waiting before another try
};

struct PublishResult {
    int uploaded = 0, removed = 0, unchanged = 0;
    qint64 bytesSent = 0;
};

// One line for the user: files uploaded, removed, unchanged, bytes sent.
QString summaryLine(const PublishResult &result);

// The hidden file on the server that records what the site's publishes put there.
QString remoteManifestName(const QString &variantName);

struct PublisherOptions {
    QString destination;            // the destination's address, for the manifests
    QString remoteManifest;         // its name in the remote folder
    QString localManifestFile;      // beside the workbook
    int attempts = 5;               // per step, for a dropped connection
    std::chrono::milliseconds firstPause{1000}; // doubled after each failed try
    const std::atomic<bool> *cancel = nullptr;
    std::function<void(const PublishProgress &)> progress;
    std::function<void(std::chrono::milliseconds)> pause; // waits; tests make it instant
    // While files go up, the whole local manifest (the journal keeps every step between) and
    // the server's copy (so that another computer can continue too) are written this often.
    std::chrono::milliseconds saveEvery{30000}, writeServerEvery{120000};
    // Pictures go up over this many connections at once: this publish's own and more opened
    // here (none when there is no way to open one).
    int connections = 1;
    std::function<std::unique_ptr<Transport>()> openConnection;
};

// Brings the server's copy of a site up to date: uploads under a temporary name and renames,
// pictures before pages, removes only what an earlier publish put there, and keeps the local
// manifest current as it goes so that an interrupted publish continues where it stopped.
class Publisher {
public:
    Publisher(Transport &transport, PublisherOptions options);

    // The local manifest (read once); the files to publish are collected with its hashes.
    const Manifest &localManifest();
    PublishPlan plan(const std::map<QString, LocalFile> &local);
    PublishResult run(const PublishPlan &plan);

private:
    template<typename Step> auto retried(Step step);
    template<typename Step> auto retriedOn(Transport &transport, int attempts, Step step);
    void report(); // the progress as it stands, to the caller
    void uploadOne(Transport &transport, const Upload &upload, int attempts);
    void uploadFiles(const std::vector<const Upload *> &files, const std::function<void(const Upload &)> &done,
                     const std::function<void()> &between);
    void saveLocal(const Manifest &manifest);
    void journal(const QString &line);
    QString journalFile() const;
    // Whether the server's manifest says what the local one does; else reads it into `theirs`.
    bool readRemote(const Manifest &mine, const QHash<QString, qint64> &onServer, Manifest *theirs);
    void writeRemote(const Manifest &manifest);
    QString changesName() const;
    void checkCancel() const;

    Transport &m_transport;
    PublisherOptions m_options;
    PublishProgress m_progress;
    QFile m_journal;
    std::optional<Manifest> m_local;
    // The server's manifest as its files stand: the whole file with its changes applied, and
    // the changes file when there is a valid one. Known when the server's files say exactly this.
    Manifest m_remoteView;
    std::optional<ManifestChanges> m_remoteChanges;
    bool m_remoteKnown = false;
    bool m_remoteIsLocal = false; // the view is the local manifest, not copied
    bool m_localIsOurs = false; // the local manifest file was written for this destination
    int m_journalLines = 0;
    // Guards the progress, the result, the manifest and the journal while several connections send.
    std::mutex m_lock;
    std::atomic<bool> m_stop{false}; // a connection failed: the others stop too
};

} // namespace veltor::publish

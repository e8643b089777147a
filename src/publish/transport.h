#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace veltor::publish {

// Why a transfer failed; decides whether a retry can help and which message the user sees.
enum class Failure {
    HostNotFound,
    Refused,
    Login,        // wrong user, password or key
    NotWritable,  // the folder or file refuses us
    DiskFull,
    Certificate,  // the server's certificate or host key does not match what was accepted
    UnknownKey,   // a certificate or host key seen for the first time, not yet accepted
    Timeout,
    Dropped,      // the connection broke off in the middle: worth another try
    Cancelled,
    Local,        // a file of the site could not be read
    Other,
};

class TransportError : public std::runtime_error {
public:
    TransportError(Failure failure, const QString &message)
        : std::runtime_error(message.toStdString()), m_failure(failure), m_message(message) {}
    Failure failure() const noexcept { return m_failure; }
    // A sentence in Bulgarian for the user.
    const QString &message() const noexcept { return m_message; }
    // Whether trying the same step again after a pause may succeed.
    bool transient() const noexcept
    {
        return m_failure == Failure::Dropped || m_failure == Failure::Timeout || m_failure == Failure::Refused;
    }

private:
    Failure m_failure;
    QString m_message;
};

struct RemoteEntry {
    QString name;
    qint64 size = 0;
    bool directory = false;
};

// Bytes sent of the current file; returning false asks the transfer to stop.
using SendProgress = std::function<bool(qint64 sent)>;

// The few operations publishing needs from a server. Paths are relative to the remote site
// folder and use "/"; failures throw TransportError.
class Transport {
public:
    virtual ~Transport() = default;
    // The entries of a folder; `found` false when the folder does not exist.
    virtual std::vector<RemoteEntry> list(const QString &folder, bool *found) = 0;
    // The contents of a small file; `found` false when there is no such file.
    virtual QByteArray read(const QString &path, bool *found) = 0;
    // Stores the local file under `path`, making missing folders.
    virtual void upload(const QString &localFile, const QString &path, const SendProgress &progress) = 0;
    virtual void write(const QByteArray &data, const QString &path) = 0;
    // Moves `from` to `to`, replacing `to`.
    virtual void rename(const QString &from, const QString &to) = 0;
    virtual void remove(const QString &path) = 0;
    virtual void makeFolder(const QString &folder) = 0;
    // Uploads under `temporary` and moves it over `path`, so that a visitor sees the old file
    // or the new one, never half of one. A transport may do both in one request; `replacing`
    // says whether the server's listing showed a file at `path`.
    virtual void uploadAndRename(const QString &localFile, const QString &temporary, const QString &path,
                                 const SendProgress &progress, bool replacing)
    {
        Q_UNUSED(replacing);
        upload(localFile, temporary, progress);
        rename(temporary, path);
    }
    // Drops the connection so that the next call connects afresh (after a failure).
    virtual void reconnect() {}
};

} // namespace veltor::publish

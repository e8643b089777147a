#pragma once

#include "publish/destination.h"
#include "publish/transport.h"
#include "publish/trust.h"

#include <atomic>

typedef void CURL;
typedef void CURLM;

namespace veltor::publish {

struct CurlOptions {
    QString password;         // or the key file's pass phrase
    QString acceptedKey;      // the pin accepted by an earlier publish; empty the first time
    AcceptKey acceptNewKey;   // asked about a key seen for the first time
    int timeoutSeconds = 30;  // no byte moving for this long ends the step
    const std::atomic<bool> *cancel = nullptr;
};

// FTP, FTP with explicit TLS and SFTP through libcurl. One easy handle serves every call, so
// the connection (and its login, TLS or SSH session) is made once and reused.
class CurlTransport final : public Transport {
public:
    CurlTransport(const Destination &destination, CurlOptions options);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport &) = delete;
    CurlTransport &operator=(const CurlTransport &) = delete;

    std::vector<RemoteEntry> list(const QString &folder, bool *found) override;
    QByteArray read(const QString &path, bool *found) override;
    void upload(const QString &localFile, const QString &path, const SendProgress &progress) override;
    void write(const QByteArray &data, const QString &path) override;
    void rename(const QString &from, const QString &to) override;
    void remove(const QString &path) override;
    void makeFolder(const QString &folder) override;
    void reconnect() override;
    // One request: the upload and the rename that follows it.
    void uploadAndRename(const QString &localFile, const QString &temporary, const QString &path,
                         const SendProgress &progress, bool replacing) override;

    // The server's key as accepted in this session (the stored one, or a new one the user accepted).
    QString acceptedKey() const { return m_options.acceptedKey; }


private:
    struct Request;
    void learnTlsKey();
    void prepare(Request &request, const QString &path, bool folder);
    void perform(Request &request, const QString &what);
    int transfer(); // a CURLcode
    QByteArray url(const QString &path, bool folder) const;
    QString absolute(const QString &path) const; // SFTP commands name whole paths
    QStringList renameCommands(const QString &from, const QString &to, bool replace) const;
    bool missing(long reply) const;
    static int hostKeyCheck(void *self, int keyType, const char *key, size_t length);

    Destination m_destination;
    CurlOptions m_options;
    CURL *m_curl = nullptr;
    CURLM *m_multi = nullptr;
    QString m_newKey; // a key shown by the server that the user refused
    bool m_keyChanged = false;
    int m_lastCode = 0;
};

} // namespace veltor::publish

#include "publish/curltransport.h"

#include "publish/curlfailure.h"
#include "publish/listing.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <mutex>

namespace veltor::publish {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t collect(char *data, size_t size, size_t count, void *into)
{
    static_cast<QByteArray *>(into)->append(data, qsizetype(size * count));
    return size * count;
}

// A pin that no key has: the handshake stops before the login, after libcurl has read the
// certificate for us.
const char *const NoKeyPin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// The longest wait between two looks at a request in flight. libcurl 7.88 sometimes waits on
// neither a socket nor a timer between an FTP passive reply and the data connection, and the
// easy interface then sleeps a whole second: one file in thirty over loopback.
constexpr int LongestWaitMs = 5;

// Longer than any one file takes; a stalled step ends by the low-speed limit long before.
constexpr std::chrono::seconds SftpStepDeadline{24 * 3600};

} // namespace

// What one request carries besides the handle: its data, its commands, its progress.
struct CurlTransport::Request {
    QByteArray body;          // received data
    QFile *source = nullptr;  // upload from a file
    const QByteArray *data = nullptr; // or from memory
    qint64 dataOffset = 0;
    curl_slist *commands = nullptr;
    const SendProgress *progress = nullptr;
    const std::atomic<bool> *cancel = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    Step step = Step::Connect;
    QString path;
    ~Request() { curl_slist_free_all(commands); }
    void addCommand(const QString &command) { commands = curl_slist_append(commands, command.toUtf8().constData()); }
};

CurlTransport::CurlTransport(const Destination &destination, CurlOptions options)
    : m_destination(destination), m_options(std::move(options))
{
    globalInit();
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
}

CurlTransport::~CurlTransport()
{
    curl_multi_cleanup(m_multi);
    curl_easy_cleanup(m_curl);
}

void CurlTransport::reconnect()
{
    curl_multi_cleanup(m_multi); // its connection cache holds the connection
    curl_easy_cleanup(m_curl);
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
}

// The request on the handle to its end, through the multi interface so that the waits are ours.
int CurlTransport::transfer()
{
    CURLcode code = CURLE_OK;
    if (curl_multi_add_handle(m_multi, m_curl) != CURLM_OK)
        return int(CURLE_OUT_OF_MEMORY);
    for (int running = 1; running;) {
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running && curl_multi_poll(m_multi, nullptr, 0, LongestWaitMs, nullptr) != CURLM_OK) {
            code = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_curl)
            code = message->data.result;
    curl_multi_remove_handle(m_multi, m_curl);
    return int(code);
}

QByteArray CurlTransport::url(const QString &path, bool folder) const
{
    QString whole = m_destination.folder;
    if (!whole.endsWith(QLatin1Char('/')))
        whole += QLatin1Char('/');
    whole += path;
    if (folder && !whole.endsWith(QLatin1Char('/')))
        whole += QLatin1Char('/');
    if (!whole.startsWith(QLatin1Char('/')))
        whole.prepend(QLatin1Char('/'));
    QByteArray encoded;
    const QStringList segments = whole.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            encoded += '/';
        encoded += QUrl::toPercentEncoding(segments[i], "~");
    }
    const QByteArray scheme = m_destination.protocol == Protocol::Sftp ? "sftp" : "ftp";
    QByteArray host = QUrl::toAce(m_destination.host);
    if (host.isEmpty())
        host = m_destination.host.toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    return scheme + "://" + host + ':' + QByteArray::number(m_destination.effectivePort()) + encoded;
}

QString CurlTransport::absolute(const QString &path) const
{
    QString whole = m_destination.folder;
    if (!whole.endsWith(QLatin1Char('/')))
        whole += QLatin1Char('/');
    whole += path;
    if (!whole.startsWith(QLatin1Char('/')))
        whole.prepend(QLatin1Char('/'));
    return whole;
}

int CurlTransport::hostKeyCheck(void *self, int, const char *key, size_t length)
{
    auto *t = static_cast<CurlTransport *>(self);
    const QString shown = sshFingerprint(QByteArray(key, qsizetype(length)));
    if (!t->m_options.acceptedKey.isEmpty()) {
        if (shown == t->m_options.acceptedKey)
            return CURLKHMATCH_OK;
        t->m_keyChanged = true;
        t->m_newKey = shown;
        return CURLKHMATCH_MISMATCH;
    }
    const ServerKey offered{shown,
                            QStringLiteral("Ключ на SSH сървъра „%1“:\n%2").arg(t->m_destination.host, shown)};
    if (t->m_options.acceptNewKey && t->m_options.acceptNewKey(offered)) {
        t->m_options.acceptedKey = shown;
        return CURLKHMATCH_OK;
    }
    t->m_newKey = shown;
    return CURLKHMATCH_MISMATCH;
}

// Reads the certificate once without logging in, asks the user about a key seen for the
// first time, and pins it for every later connection of this session.
void CurlTransport::learnTlsKey()
{
    Request request;
    curl_easy_reset(m_curl);
    curl_easy_setopt(m_curl, CURLOPT_URL, url(QString(), true).constData());
    curl_easy_setopt(m_curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(m_curl, CURLOPT_PINNEDPUBLICKEY, NoKeyPin);
    curl_easy_setopt(m_curl, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, long(m_options.timeoutSeconds));
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, request.error);
    const CURLcode code = curl_easy_perform(m_curl);
    QByteArray der;
    curl_certinfo *info = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_CERTINFO, &info) == CURLE_OK && info && info->num_of_certs > 0) {
        QString subject, issuer, expires;
        for (curl_slist *field = info->certinfo[0]; field; field = field->next) {
            const QByteArray line(field->data);
            if (line.startsWith("Cert:"))
                der = pemToDer(line.mid(5));
            else if (line.startsWith("Subject:"))
                subject = QString::fromUtf8(line.mid(8));
            else if (line.startsWith("Issuer:"))
                issuer = QString::fromUtf8(line.mid(7));
            else if (line.startsWith("Expire date:"))
                expires = QString::fromUtf8(line.mid(12));
        }
        const QString pin = tlsPin(der);
        if (!pin.isEmpty()) {
            const ServerKey offered{
                pin, QStringLiteral("Сертификат на сървъра „%1“\nЗа: %2\nИздаден от: %3\nВалиден до: %4\nSHA-256: %5")
                         .arg(m_destination.host, subject, issuer, expires, certificateFingerprint(der))};
            reconnect(); // the probe's connection has no login
            if (!m_options.acceptNewKey || !m_options.acceptNewKey(offered)) {
                m_newKey = pin;
                throw TransportError(Failure::UnknownKey,
                                     failureMessage(Failure::UnknownKey, m_destination.host, QString(), QString()));
            }
            m_options.acceptedKey = pin;
            return;
        }
    }
    const Failure failure = code == CURLE_OK || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH
        ? Failure::Certificate
        : classifyCurl(code, 0, false, Step::Connect);
    throw TransportError(failure, failureMessage(failure, m_destination.host, QString(),
                                                 QString::fromUtf8(request.error)));
}

void CurlTransport::prepare(Request &request, const QString &path, bool folder)
{
    if (m_destination.protocol == Protocol::Ftps && m_options.acceptedKey.isEmpty())
        learnTlsKey();
    curl_easy_reset(m_curl);
    request.path = path;
    request.cancel = m_options.cancel;
    CURL *c = m_curl;
    curl_easy_setopt(c, CURLOPT_URL, url(path, folder).constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    static const bool verbose = qEnvironmentVariableIsSet("VELTOR_CURL_VERBOSE"); // a look at the dialogue
    curl_easy_setopt(c, CURLOPT_VERBOSE, long(verbose));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, request.error);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m_options.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_options.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_options.timeoutSeconds));
    // Larger buffers let SFTP keep more requests in flight: the manifest and the page are megabytes.
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
    const QByteArray user = m_destination.user.toUtf8(), password = m_options.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, user.isEmpty() ? "anonymous" : user.constData());
    if (m_destination.protocol == Protocol::Sftp) {
        // Without a deadline libcurl waits for the SFTP close and rename answers by polling
        // without sleeping: a core spent per connection, taken from the SSH server beside it.
        curl_easy_setopt(c, CURLOPT_TIMEOUT, long(SftpStepDeadline.count()));
        curl_easy_setopt(c, CURLOPT_SSH_HOSTKEYFUNCTION, &CurlTransport::hostKeyCheck);
        curl_easy_setopt(c, CURLOPT_SSH_HOSTKEYDATA, this);
        if (!m_destination.keyFile.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PUBLICKEY));
            curl_easy_setopt(c, CURLOPT_SSH_PRIVATE_KEYFILE, QFile::encodeName(m_destination.keyFile).constData());
            // libssh2 works the public half out from the private key.
            curl_easy_setopt(c, CURLOPT_SSH_PUBLIC_KEYFILE, "");
            if (!password.isEmpty())
                curl_easy_setopt(c, CURLOPT_KEYPASSWD, password.constData());
        } else {
            curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        }
    } else {
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        if (m_destination.protocol == Protocol::Ftps) {
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            // Trust on first use: the accepted key is the check, not a certificate authority.
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
            curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, m_options.acceptedKey.toLatin1().constData());
        }
    }
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &request);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION,
                     +[](void *p, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) -> int {
                         auto *r = static_cast<Request *>(p);
                         if (r->cancel && r->cancel->load())
                             return 1;
                         if (r->progress && *r->progress && !(*r->progress)(qint64(sent)))
                             return 1;
                         return 0;
                     });
}

void CurlTransport::perform(Request &request, const QString &what)
{
    CURL *c = m_curl;
    if (request.commands)
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, request.commands);
    m_keyChanged = false;
    const CURLcode code = CURLcode(transfer());
    m_lastCode = int(code);
    if (code == CURLE_OK)
        return;
    long reply = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    const bool sftp = m_destination.protocol == Protocol::Sftp;
    Failure failure = classifyCurl(code, reply, sftp, request.step);
    QString message;
    if (m_keyChanged || (failure == Failure::Certificate && !m_options.acceptedKey.isEmpty()
                         && code == CURLE_SSL_PINNEDPUBKEYNOTMATCH)) {
        failure = Failure::Certificate;
        message = changedKeyMessage(m_destination.host, m_options.acceptedKey,
                                    m_newKey.isEmpty() ? QStringLiteral("друг ключ") : m_newKey);
    } else if (code == CURLE_PEER_FAILED_VERIFICATION && sftp && !m_newKey.isEmpty()) {
        failure = Failure::UnknownKey;
    }
    if (message.isEmpty())
        message = failureMessage(failure, m_destination.host, what, QString::fromUtf8(request.error).trimmed());
    // A broken connection is not reused for the next try.
    if (failure == Failure::Dropped || failure == Failure::Timeout)
        reconnect();
    throw TransportError(failure, message);
}

// Whether the last request failed only because the file or folder does not exist: FTP answers
// 550 to the CWD or RETR, SFTP "no such file" (2).
bool CurlTransport::missing(long reply) const
{
    if (m_lastCode == CURLE_REMOTE_FILE_NOT_FOUND)
        return true;
    return m_destination.protocol == Protocol::Sftp ? reply == 2 : reply == 550;
}

std::vector<RemoteEntry> CurlTransport::list(const QString &folder, bool *found)
{
    Request request;
    request.step = Step::List;
    prepare(request, folder, true);
    const bool sftp = m_destination.protocol == Protocol::Sftp;
    if (!sftp)
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &request.body);
    *found = true;
    try {
        perform(request, folder);
    } catch (const TransportError &e) {
        long reply = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &reply);
        if (missing(reply)) {
            *found = false;
            return {};
        }
        if (!sftp && reply >= 500 && reply != 530 && e.failure() != Failure::Certificate) {
            // A server without MLSD: the long listing instead.
            Request again;
            again.step = Step::List;
            prepare(again, folder, true);
            curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &collect);
            curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &again.body);
            perform(again, folder);
            return parseListing(again.body, false);
        }
        throw;
    }
    return parseListing(request.body, !sftp);
}

QByteArray CurlTransport::read(const QString &path, bool *found)
{
    Request request;
    request.step = Step::Read;
    prepare(request, path, false);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &request.body);
    *found = true;
    try {
        perform(request, path);
    } catch (const TransportError &e) {
        long reply = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &reply);
        if (missing(reply)) {
            *found = false;
            return {};
        }
        throw;
    }
    return request.body;
}

namespace {

size_t readFile(char *into, size_t size, size_t count, void *p)
{
    auto *file = static_cast<QFile *>(p);
    const qint64 got = file->read(into, qint64(size * count));
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

} // namespace

void CurlTransport::uploadAndRename(const QString &localFile, const QString &temporary, const QString &path,
                                    const SendProgress &progress, bool replacing)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw TransportError(Failure::Local, failureMessage(Failure::Local, m_destination.host, localFile, file.errorString()));
    Request request;
    request.step = Step::Upload;
    prepare(request, temporary, false);
    request.progress = &progress;
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &readFile);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, &file);
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(m_curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    if (temporary != path)
        for (const QString &command : renameCommands(temporary, path, replacing))
            request.addCommand(command);
    try {
        perform(request, path);
    } catch (const TransportError &) {
        // The file arrived but the server would not move it into place (a file appeared there
        // since the listing, or a server that does not rename over a file): the separate
        // rename removes what is in the way first.
        if (temporary != path && m_lastCode == CURLE_QUOTE_ERROR) {
            rename(temporary, path);
            return;
        }
        throw;
    }
}

void CurlTransport::upload(const QString &localFile, const QString &path, const SendProgress &progress)
{
    uploadAndRename(localFile, path, path, progress, true);
}

void CurlTransport::write(const QByteArray &data, const QString &path)
{
    Request request;
    request.step = Step::Upload;
    prepare(request, path, false);
    request.data = &data;
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, &request);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, +[](char *into, size_t size, size_t count, void *p) -> size_t {
        auto *r = static_cast<Request *>(p);
        const qint64 n = std::min<qint64>(qint64(size * count), r->data->size() - r->dataOffset);
        memcpy(into, r->data->constData() + r->dataOffset, size_t(n));
        r->dataOffset += n;
        return size_t(n);
    });
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    curl_easy_setopt(m_curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    perform(request, path);
}

// The name of a file inside its folder, for FTP commands sent after the change into that folder.
static QString leaf(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

static QString folderOf(const QString &path)
{
    return path.contains(QLatin1Char('/')) ? path.section(QLatin1Char('/'), 0, -2) : QString();
}

static QString quoted(const QString &path)
{
    QString q = path;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QStringList CurlTransport::renameCommands(const QString &from, const QString &to, bool replace) const
{
    if (m_destination.protocol == Protocol::Sftp) {
        // OpenSSH's server will not rename over an existing file; "*" lets the removal fail
        // when there is nothing to remove.
        QStringList commands;
        if (replace)
            commands << QStringLiteral("*rm ") + quoted(absolute(to));
        commands << QStringLiteral("rename ") + quoted(absolute(from)) + QLatin1Char(' ') + quoted(absolute(to));
        return commands;
    }
    // Both names lie in the folder the request changed into.
    return {QStringLiteral("RNFR ") + leaf(from), QStringLiteral("RNTO ") + leaf(to)};
}

void CurlTransport::rename(const QString &from, const QString &to)
{
    auto attempt = [&](bool removeFirst) {
        Request request;
        request.step = Step::Rename;
        prepare(request, folderOf(from), true);
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        if (removeFirst && m_destination.protocol != Protocol::Sftp)
            request.addCommand(QStringLiteral("*DELE ") + leaf(to));
        for (const QString &command : renameCommands(from, to, true))
            request.addCommand(command);
        perform(request, to);
    };
    try {
        attempt(false);
    } catch (const TransportError &e) {
        // Servers that refuse RNTO over an existing file get it removed first.
        if (m_destination.protocol == Protocol::Sftp || e.failure() != Failure::NotWritable)
            throw;
        attempt(true);
    }
}

void CurlTransport::remove(const QString &path)
{
    Request request;
    request.step = Step::Remove;
    prepare(request, folderOf(path), true);
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    if (m_destination.protocol == Protocol::Sftp)
        request.addCommand(QStringLiteral("rm ") + quoted(absolute(path)));
    else
        request.addCommand(QStringLiteral("DELE ") + leaf(path));
    try {
        perform(request, path);
    } catch (const TransportError &) {
        // Already gone is what was asked for.
        long reply = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &reply);
        if (!missing(reply))
            throw;
    }
}

void CurlTransport::makeFolder(const QString &folder)
{
    Request request;
    request.step = Step::MakeFolder;
    prepare(request, folder, true);
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    if (m_destination.protocol == Protocol::Sftp)
        request.addCommand(QStringLiteral("*mkdir ") + quoted(absolute(folder)));
    perform(request, folder);
}

} // namespace veltor::publish

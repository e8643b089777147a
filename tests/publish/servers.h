/*
 * Starts real FTP, FTPS and SFTP servers as child processes on the loopback address so the
 * publishing tests speak real protocols. Server holds the child process, its port, the served root
 * and the log path; each subclass builds its own arguments or config, starts the child and learns
 * the port: the FTP script prints it on its first output line, while sshd gets a port chosen here
 * and is polled until it accepts connections. stop is shared and also runs from the destructor.
 * renamedTo reads the server's own log through logMatches with a pattern per protocol. Construct,
 * optionally set readOnly, then start; after stop, start again reuses the kept port.
 */
#pragma once

// Servers on the loopback address for the publishing tests, started and stopped by the test:
// pyftpdlib for FTP and FTPS, an unprivileged (or, as root, an ordinary) OpenSSH sshd for SFTP.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace testservers {

inline QString systemPython()
{
    // pyftpdlib comes from Debian, so Debian's interpreter, not one a user put first in PATH.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
}

// The OS picks an unused port for port 0; the probe closes when it goes out of scope, leaving the
// number for sshd to bind. Returns 0 if even listening fails.
inline int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Each try waits up to 200 ms to connect and pauses 50 ms before the next, until the deadline
// passes; refused connections fail fast, so the loop keeps trying.
inline bool waitForPort(int port, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Every line of a server log that matches, with the first capture.
inline QStringList logMatches(const QString &logFile, const QString &pattern)
{
    QFile f(logFile);
    QStringList found;
    if (!f.open(QIODevice::ReadOnly))
        return found;
    const QRegularExpression re(pattern);
    // A trailing newline yields a last empty line, which simply does not match.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const auto m = re.match(QString::fromUtf8(line));
        if (m.hasMatch())
            found << m.captured(1);
    }
    return found;
}

class Server {
public:
    // Stopping here means resetting the owning pointer ends the child process before its folder
    // goes away.
    virtual ~Server() { stop(); }
    virtual bool start() = 0;
    void stop()
    {
        // Returning early makes stop safe to call twice, as when a test stops the server and the
        // destructor runs later.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        // A polite terminate first, with up to five seconds to exit, then kill, so a hung server
        // cannot stall the test.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Zero means "choose one"; a nonzero value is kept across stop, so a restart comes back on the
    // same port and clients can reconnect.
    int port = 0;
    QString root;    // the folder the server serves
    QString log;
    // The names files were renamed to (our uploads end with a rename), from the server's own log.
    virtual QStringList renamedTo() const = 0;

protected:
    QProcess m_process;
};

class FtpServer : public Server {
public:
    FtpServer(const QString &dir, bool tls, bool readOnly = false) : m_dir(dir), m_tls(tls), m_readOnly(readOnly)
    {
        root = dir + QStringLiteral("/root");
        log = dir + QStringLiteral("/ftp.log");
        QDir().mkpath(root);
        QDir().mkpath(dir + QStringLiteral("/certs"));
    }
    bool start() override
    {
        QStringList args{QStringLiteral(VELTOR_TEST_SERVERS "/ftpserver.py"), root, log, QStringLiteral("--lifetime"),
                         QStringLiteral("600")};
        if (m_tls)
            args << QStringLiteral("--tls") << m_dir + QStringLiteral("/certs");
        if (m_readOnly)
            args << QStringLiteral("--readonly");
        // Passing the kept port makes a restarted FTP server reuse it.
        if (port)
            args << QStringLiteral("--port") << QString::number(port);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(systemPython(), args);
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(20000);
        // Waits up to 20 seconds for one whole line on standard output, which the script is
        // expected to print as "PORT <number>".
        while (!deadline.hasExpired() && !m_process.canReadLine())
            m_process.waitForReadyRead(200);
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (!line.startsWith(QStringLiteral("PORT "))) {
            qWarning() << "ftp server:" << line << m_process.readAllStandardError();
            return false;
        }
        // Skips the five characters of "PORT ", so "PORT 40123" gives 40123.
        port = line.mid(5).toInt();
        return true;
    }
    // A new certificate the next time the server starts.
    void newCertificate() { QFile::remove(m_dir + QStringLiteral("/certs/server.pem")); }
    QStringList renamedTo() const override
    {
        // Captures the target path of each RNTO command whose reply was 250.
        return logMatches(log, QStringLiteral("RNTO (\\S+) 250"));
    }

private:
    QString m_dir;
    bool m_tls, m_readOnly;
};

class SshServer : public Server {
public:
    explicit SshServer(const QString &dir) : m_dir(dir)
    {
        root = dir + QStringLiteral("/root");
        log = dir + QStringLiteral("/sftp.log");
        QDir().mkpath(root);
        userKey = dir + QStringLiteral("/userkey");
        otherKey = dir + QStringLiteral("/otherkey");
        keygen(userKey);
        keygen(otherKey);
        // Only the user key is authorised, so otherKey can serve as a key the server refuses.
        QFile::copy(userKey + QStringLiteral(".pub"), dir + QStringLiteral("/authorized_keys"));
        newHostKey();
    }
    static bool available()
    {
        return QFileInfo::exists(QStringLiteral("/usr/sbin/sshd"))
            && QFileInfo::exists(QStringLiteral("/usr/lib/openssh/sftp-server"));
    }
    void newHostKey()
    {
        QFile::remove(m_dir + QStringLiteral("/hostkey"));
        QFile::remove(m_dir + QStringLiteral("/hostkey.pub"));
        keygen(m_dir + QStringLiteral("/hostkey"));
    }
    bool readOnly = false;
    bool start() override
    {
        // A port is chosen only on the first start; later starts keep it.
        if (!port)
            port = freePort();
        // As root sshd separates privileges and needs its empty folder; as a user it runs
        // without that and lets in only the same user.
        if (::geteuid() == 0)
            QDir().mkpath(QStringLiteral("/run/sshd"));
        const QString config = m_dir + QStringLiteral("/sshd_config");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // -e sends sftp-server's log to stderr, appended here to the log file, and -R makes it
        // read-only; the redirection relies on sshd running the subsystem command through a shell.
        const QString sftp = QStringLiteral("/usr/lib/openssh/sftp-server -e -l INFO%1 2>>%2")
                                 .arg(readOnly ? QStringLiteral(" -R") : QString(), log);
        // %2 appears several times and is filled by m_dir everywhere; %3 takes the sftp command
        // line.
        f.write(QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/hostkey\nPidFile %2/sshd.pid\n"
                               "AuthorizedKeysFile %2/authorized_keys\nStrictModes no\nUsePAM no\n"
                               "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                               "PermitRootLogin yes\nLogLevel VERBOSE\nSubsystem sftp %3\n")
                    .arg(port)
                    .arg(m_dir, sftp)
                    .toUtf8());
        f.close();
        // Merged channels so the warning below shows sshd's errors along with its output.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // -D keeps sshd in the foreground so QProcess owns and can stop it; -e sends its log to
        // standard error.
        m_process.start(QStringLiteral("/usr/sbin/sshd"),
                        {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config});
        if (!m_process.waitForStarted(10000))
            return false;
        if (!waitForPort(port, 10000)) {
            qWarning() << "sshd:" << m_process.readAll();
            return false;
        }
        return true;
    }
    QStringList renamedTo() const override
    {
        // Matches sftp-server's INFO log line for a rename and captures the new name.
        return logMatches(log, QStringLiteral("rename old \"[^\"]*\" new \"([^\"]+)\""));
    }
    QString userKey, otherKey;

private:
    static void keygen(const QString &path)
    {
        // -N with an empty string gives a key without passphrase and -q silences output;
        // newHostKey removes the old files first so ssh-keygen does not stop to ask about
        // overwriting.
        QProcess::execute(QStringLiteral("ssh-keygen"),
                          {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                           QString(), QStringLiteral("-f"), path});
    }
    QString m_dir;
};

} // namespace testservers

/*
 * Turns a typed ftp, ftps or sftp address into a Destination with parseDestination, and rebuilds a
 * password-free address from one with url, filling in the port that effectivePort derives.
 */
#include "publish/destination.h"

#include <QUrl>

namespace veltor::publish {

int Destination::effectivePort() const
{
    // A stored port of 0 means none was given: an sftp destination with port 0 reports 22, and an
    // ftp or ftps one reports 21.
    if (port > 0)
        return port;
    return protocol == Protocol::Sftp ? 22 : 21;
}

QString protocolName(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Ftp: return QStringLiteral("ftp");
    case Protocol::Ftps: return QStringLiteral("ftps");
    case Protocol::Sftp: return QStringLiteral("sftp");
    }
    return {};
}

QString Destination::url() const
{
    QUrl u;
    u.setScheme(protocolName(protocol));
    u.setHost(host);
    u.setUserName(user);
    u.setPort(effectivePort());
    // A folder stored as "site" is written as "/site", because a URL path that follows a host must
    // begin with a slash.
    QString path = folder;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    u.setPath(path);
    return u.toString(QUrl::FullyEncoded);
}

QString parseDestination(const QString &text, Destination *into)
{
    // An address that QUrl finds invalid in strict mode, or one with no host, fails here.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("Адресът „%1“ не е правилен: пример ftp://потребител@сървър/папка, "
                              "ftps://сървър/папка или sftp://потребител@сървър:22/папка.")
            .arg(text);
    // The result is built in a local copy, so *into is written only after every check has passed
    // and keeps its old value on any failure.
    Destination d;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("ftp"))
        d.protocol = Protocol::Ftp;
    else if (scheme == QLatin1String("ftps"))
        d.protocol = Protocol::Ftps;
    else if (scheme == QLatin1String("sftp"))
        d.protocol = Protocol::Sftp;
    else
        return QStringLiteral("Непознат протокол „%1“: използвайте ftp://, ftps:// или sftp://.").arg(url.scheme());
    if (!url.password().isEmpty())
        return QStringLiteral("Не пишете паролата в адреса: тя остава видима в историята на командите. "
                              "Подайте я в променливата VELTOR_PASSWORD.");
    d.host = url.host();
    d.port = url.port(0);
    d.user = url.userName();
    d.folder = url.path();
    if (d.folder.isEmpty())
        d.folder = QStringLiteral("/");
    *into = d;
    return {};
}

} // namespace veltor::publish

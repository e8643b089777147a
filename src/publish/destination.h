#pragma once

#include <QString>

namespace veltor::publish {

enum class Protocol { Ftp, Ftps, Sftp };

// Where a site goes: the server and the folder that becomes the site's root there.
struct Destination {
    Protocol protocol = Protocol::Ftp;
    QString host;
    int port = 0;       // 0: the protocol's usual port
    QString user;
    QString folder;     // as the server names it; "" or "/" for the login folder
    QString keyFile;    // SFTP: a private key instead of a password

    int effectivePort() const;
    // scheme://user@host:port/folder, without any password; the identity of the destination
    // for manifests, the trusted key and the keyring.
    QString url() const;
    bool isValid() const { return !host.isEmpty(); }
};

// Reads ftp://, ftps:// (FTP with explicit TLS) and sftp:// addresses. Returns an empty
// problem on success, else why the address cannot be used, in Bulgarian.
QString parseDestination(const QString &text, Destination *into);

QString protocolName(Protocol protocol);

} // namespace veltor::publish

#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace veltor::publish {

// A server's identity as first seen: its TLS certificate's public key or its SSH host key.
struct ServerKey {
    QString pin;         // what is stored and checked: "sha256//…" (TLS) or "SHA256:…" (SSH)
    QString description; // what the user is shown before accepting it
};

// Asked when the server shows a key that no publish has accepted yet; true accepts it.
using AcceptKey = std::function<bool(const ServerKey &key)>;

// The DER bytes of the SubjectPublicKeyInfo inside a DER certificate; empty when the
// certificate cannot be read.
QByteArray subjectPublicKeyInfo(const QByteArray &certificateDer);

// The DER bytes of the first certificate in PEM text.
QByteArray pemToDer(const QByteArray &pem);

// The pin libcurl checks during the TLS handshake: "sha256//" + base64 of the key's SHA-256.
QString tlsPin(const QByteArray &certificateDer);

// OpenSSH's fingerprint of a host key blob: "SHA256:" + unpadded base64, as ssh-keygen -l prints it.
QString sshFingerprint(const QByteArray &hostKeyBlob);

// "AB:CD:…" hex SHA-256 of the whole certificate, as browsers show it.
QString certificateFingerprint(const QByteArray &certificateDer);

// The warning when a server's key differs from the one accepted before.
QString changedKeyMessage(const QString &host, const QString &accepted, const QString &shown);

} // namespace veltor::publish

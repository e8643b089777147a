/*
 * Computes the pins and fingerprints that identify a server. For TLS, a small DER walker finds the
 * SubjectPublicKeyInfo in a certificate. It steps into the outer certificate SEQUENCE, then the
 * to-be-signed SEQUENCE, then past the optional version and five more fields. The key's SHA-256
 * becomes libcurl's pinned-key string. For SSH, the host key blob is hashed into OpenSSH's
 * fingerprint form. A parse failure yields an empty result rather than an exception.
 */
#include "publish/trust.h"

#include <QCryptographicHash>

namespace veltor::publish {

namespace {

// One DER element: where its contents start and how long they are.
struct Element {
    // Kept so the key can be returned with its header, not just its contents.
    int start = 0;   // first byte of the header
    int content = 0; // first byte of the contents
    // -1 marks an element that could not be read; every caller checks this before using `content`
    // or `end()`.
    int length = -1;
    unsigned char tag = 0;
    int end() const { return content + length; }
};

// Reads a tag byte and a DER length at `at` without reading at or past `limit`. Short form: a
// first byte below 0x80 is the length. Long form: the low seven bits count the big-endian length
// bytes that follow. E.g. 30 82 01 0a gives tag 0x30, two length bytes, length 0x010a = 266, and
// contents starting at at+4.
Element readElement(const QByteArray &der, int at, int limit)
{
    Element e;
    e.start = at;
    // The header needs at least a tag byte and one length byte.
    if (at + 2 > limit)
        return e;
    e.tag = static_cast<unsigned char>(der[at]);
    int pos = at + 1;
    const auto first = static_cast<unsigned char>(der[pos++]);
    qint64 length = 0;
    if (first < 0x80) {
        length = first;
    } else {
        const int bytes = first & 0x7f;
        // A count of zero, or more than four bytes, is rejected; up to four bytes fit in qint64
        // with no overflow.
        if (bytes == 0 || bytes > 4 || pos + bytes > limit)
            return e;
        for (int i = 0; i < bytes; ++i)
            length = (length << 8) | static_cast<unsigned char>(der[pos++]);
    }
    // Done in qint64 so a huge length cannot wrap before it is compared with the limit.
    if (pos + length > limit)
        return e;
    e.content = pos;
    e.length = int(length);
    return e;
}

} // namespace

QByteArray subjectPublicKeyInfo(const QByteArray &der)
{
    constexpr unsigned char Sequence = 0x30, ExplicitVersion = 0xa0;
    const Element certificate = readElement(der, 0, int(der.size()));
    if (certificate.length < 0 || certificate.tag != Sequence)
        return {};
    const Element tbs = readElement(der, certificate.content, certificate.end());
    if (tbs.length < 0 || tbs.tag != Sequence)
        return {};
    // version (optional), serial, signature algorithm, issuer, validity, subject, key
    int pos = tbs.content;
    // The version is the explicit context tag [0] (0xa0); when it is absent, `e` is already the
    // serial number.
    Element e = readElement(der, pos, tbs.end());
    if (e.length >= 0 && e.tag == ExplicitVersion)
        e = readElement(der, pos = e.end(), tbs.end());
    // Starting from the serial, five steps pass the signature algorithm, issuer, validity and
    // subject, leaving `e` on the public key element.
    for (int skip = 0; skip < 5; ++skip) {
        if (e.length < 0)
            return {};
        e = readElement(der, pos = e.end(), tbs.end());
    }
    if (e.length < 0 || e.tag != Sequence)
        return {};
    // Returns header plus contents, the whole SubjectPublicKeyInfo that the pin hashes.
    return der.mid(e.start, e.end() - e.start);
}

QByteArray pemToDer(const QByteArray &pem)
{
    const QByteArray begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
    const qsizetype from = pem.indexOf(begin);
    // The search for the end marker starts at the begin marker, so only the first certificate is
    // taken.
    const qsizetype to = pem.indexOf(end, from);
    if (from < 0 || to < 0)
        return {};
    // simplified() joins the base64 lines that sit between the markers.
    return QByteArray::fromBase64(pem.mid(from + begin.size(), to - from - begin.size()).simplified());
}

QString tlsPin(const QByteArray &certificateDer)
{
    const QByteArray key = subjectPublicKeyInfo(certificateDer);
    // An unreadable certificate gives an empty pin instead of the hash of nothing.
    if (key.isEmpty())
        return {};
    return QStringLiteral("sha256//")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toBase64());
}

QString sshFingerprint(const QByteArray &hostKeyBlob)
{
    // OmitTrailingEquals drops base64 padding to match OpenSSH's printed form.
    return QStringLiteral("SHA256:")
        + QString::fromLatin1(QCryptographicHash::hash(hostKeyBlob, QCryptographicHash::Sha256)
                                  .toBase64(QByteArray::OmitTrailingEquals));
}

QString certificateFingerprint(const QByteArray &certificateDer)
{
    // toHex(':') separates the byte pairs with colons; toUpper gives "AB:CD" rather than "ab:cd".
    return QString::fromLatin1(QCryptographicHash::hash(certificateDer, QCryptographicHash::Sha256).toHex(':').toUpper());
}

QString changedKeyMessage(const QString &host, const QString &accepted, const QString &shown)
{
    // Filled in order: %1 host, %2 the accepted key, %3 the key shown now.
    return QStringLiteral("ВНИМАНИЕ: сървърът „%1“ показа друг ключ, а не приетия при предишното публикуване.\n"
                          "Приет: %2\nСега: %3\n"
                          "Възможно е някой да се представя за вашия сървър. Нищо не е изпратено. Ако доставчикът "
                          "ви потвърди, че е сменил ключа, изберете „Забрави ключа“ в настройките на публикуването.")
        .arg(host, accepted, shown);
}

} // namespace veltor::publish

#include "workbook/xls/biff.h"

namespace veltor::xls {

bool fitsInEightBits(const QString &text)
{
    for (QChar ch : text)
        if (ch.unicode() > 0xFF)
            return false;
    return true;
}

QByteArray encodeCharacters(const QString &text, bool wide)
{
    QByteArray out;
    if (wide) {
        out.resize(text.size() * 2);
        char *p = out.data();
        for (QChar ch : text) {
            qToLittleEndian<quint16>(ch.unicode(), p);
            p += 2;
        }
    } else {
        out.resize(text.size());
        char *p = out.data();
        for (QChar ch : text)
            *p++ = char(ch.unicode());
    }
    return out;
}

ByteWriter &ByteWriter::unicodeString(const QString &text, int countBytes)
{
    const bool wide = !fitsInEightBits(text);
    if (countBytes == 1)
        u8(quint8(text.size()));
    else
        u16(quint16(text.size()));
    u8(wide ? 1 : 0);
    return bytes(encodeCharacters(text, wide));
}

void StreamWriter::record(quint16 type, const QByteArray &data)
{
    Q_ASSERT(data.size() <= MaxRecordData);
    char header[4];
    qToLittleEndian<quint16>(type, header);
    qToLittleEndian<quint16>(quint16(data.size()), header + 2);
    m_bytes.append(header, 4);
    m_bytes.append(data);
}

ContinuedRecord::Place ContinuedRecord::atomic(const QByteArray &bytes, int reserveAfter)
{
    if (int(bytes.size()) + reserveAfter > room())
        m_bodies.append(QByteArray());
    const Place place{int(m_bodies.size()) - 1, int(m_bodies.last().size())};
    m_bodies.last().append(bytes);
    return place;
}

void ContinuedRecord::characters(const QString &text, bool wide)
{
    const QByteArray encoded = encodeCharacters(text, wide);
    const int unit = wide ? 2 : 1;
    qsizetype done = 0;
    while (done < encoded.size()) {
        const int fit = room() / unit * unit;
        if (fit == 0) {
            // The continuation starts with the option byte again, saying 8-bit or UTF-16.
            m_bodies.append(QByteArray(1, char(wide ? 1 : 0)));
            continue;
        }
        const qsizetype n = std::min<qsizetype>(fit, encoded.size() - done);
        m_bodies.last().append(encoded.constData() + done, n);
        done += n;
    }
}

QList<Record> ContinuedRecord::records() const
{
    QList<Record> out;
    for (int i = 0; i < m_bodies.size(); ++i)
        out.append(Record{i == 0 ? m_type : rt::Continue, m_bodies[i]});
    return out;
}

void ContinuedRecord::writeTo(StreamWriter &out) const
{
    for (const Record &r : records())
        out.record(r);
}

} // namespace veltor::xls

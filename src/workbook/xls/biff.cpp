/*
 * Encodes BIFF8 strings and records. ByteWriter builds a body; StreamWriter gathers records and,
 * given a sink, passes them on in 1 MiB pieces, queuing patches that fall into bytes already
 * passed. ContinuedRecord writes a long body straight into a StreamWriter, opening CONTINUE
 * records at 8,224 bytes and filling each header's size in when that record ends.
 */
#include "workbook/xls/biff.h"

namespace veltor::xls {

bool fitsInEightBits(const QString &text)
{
    // Checks UTF-16 code units, so any character above U+00FF (or a surrogate pair) needs the wide
    // form.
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
            // Two bytes per code unit, low byte first: U+042F becomes 2F 04.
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
    // The count is in UTF-16 code units; the option byte after it is 1 for wide, 0 for 8-bit.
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
    handOverIfFull();
}

void StreamWriter::handOverIfFull()
{
    // Without a sink nothing is handed over and the whole stream stays in m_bytes for takeBytes.
    constexpr qsizetype Piece = 1 << 20;
    if (m_sink && m_bytes.size() >= Piece) {
        m_sink(m_bytes.constData(), m_bytes.size());
        // m_handedOver keeps pos() a position in the whole stream, not in the buffer.
        m_handedOver += m_bytes.size();
        m_bytes.truncate(0);
    }
}

void StreamWriter::patch(qsizetype pos, const QByteArray &bytes)
{
    Q_ASSERT(pos + bytes.size() <= this->pos());
    // A position still buffered is written in place, shifted by what was handed over: with
    // 1,048,600 handed over, position 1,048,610 is buffer index 10.
    if (pos >= m_handedOver)
        std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + (pos - m_handedOver));
    else
        m_latePatches.append({pos, bytes});
}

void StreamWriter::finish()
{
    if (m_sink && !m_bytes.isEmpty()) {
        m_sink(m_bytes.constData(), m_bytes.size());
        m_handedOver += m_bytes.size();
        m_bytes.truncate(0);
    }
}

void ContinuedRecord::start(quint16 type)
{
    // The header is appended directly, bypassing record(), so its size can be filled in at
    // finish().
    m_header = m_out.pos();
    char header[4];
    qToLittleEndian<quint16>(type, header);
    qToLittleEndian<quint16>(0, header + 2); // the size is known when the record ends
    m_out.m_bytes.append(header, 4);
    m_bodySize = 0;
}

void ContinuedRecord::finish()
{
    char size[2];
    qToLittleEndian<quint16>(quint16(m_bodySize), size);
    // Nothing between start() and finish() hands bytes over, so the header is still buffered and
    // this patch lands in place; handing over waits until after.
    m_out.patch(m_header + 2, QByteArray(size, 2));
    m_out.handOverIfFull();
}

ContinuedRecord::Place ContinuedRecord::atomic(const QByteArray &bytes, int reserveAfter)
{
    // When the bytes plus what must follow them in the same record do not fit, this record ends
    // and a CONTINUE begins, and the place returned is in the new body.
    if (int(bytes.size()) + reserveAfter > room()) {
        finish();
        start(rt::Continue);
    }
    const Place place{m_out.pos(), m_bodySize};
    m_out.m_bytes.append(bytes);
    m_bodySize += int(bytes.size());
    return place;
}

void ContinuedRecord::characters(const QString &text, bool wide)
{
    const QByteArray encoded = encodeCharacters(text, wide);
    const int unit = wide ? 2 : 1;
    qsizetype done = 0;
    while (done < encoded.size()) {
        // Rounded down to whole units so a UTF-16 character never splits: 5 bytes of room hold 4
        // wide bytes.
        const int fit = room() / unit * unit;
        if (fit == 0) {
            // The continuation starts with the option byte again, saying 8-bit or UTF-16.
            finish();
            start(rt::Continue);
            m_out.m_bytes.append(char(wide ? 1 : 0));
            // The repeated option byte counts toward the new body's size.
            m_bodySize = 1;
            continue;
        }
        const qsizetype n = std::min<qsizetype>(fit, encoded.size() - done);
        m_out.m_bytes.append(encoded.constData() + done, n);
        m_bodySize += int(n);
        done += n;
    }
}

} // namespace veltor::xls

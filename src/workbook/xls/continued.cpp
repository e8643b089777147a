/*
 * Reads one BIFF record and the CONTINUE records right after it as a single byte sequence split
 * into segments. Each read first skips past exhausted segments, so values cross record boundaries
 * freely. unicodeString also handles the width byte that each CONTINUE restates inside a string.
 * Running out of data throws a damaged-file error naming the first record, except where
 * unicodeString is told to keep what is present.
 */
#include "workbook/xls/continued.h"

#include "workbook/xls/readerror.h"

#include <algorithm>

namespace veltor::xls {

namespace {
constexpr quint8 HighByte = 0x01, ExtString = 0x04, RichString = 0x08;
}

ContinuedReader::ContinuedReader(const std::vector<RecordView> &records, size_t index, qsizetype start,
                                 QString area)
    : m_first(records[index]), m_area(std::move(area))
{
    // A start past the first record's end is clamped to its end, so reading then begins in the
    // first CONTINUE.
    m_segments.push_back({m_first.data, m_first.size});
    m_pos = std::min<qsizetype>(start, m_first.size);
    for (size_t i = index + 1; i < records.size() && records[i].type == rt::Continue; ++i)
        m_segments.push_back({records[i].data, records[i].size});
}

void ContinuedReader::outOfData() const
{
    throw damaged(QStringLiteral("данните на %1 свършват преди края на текста или таблицата в него")
                      .arg(recordPlace(m_first.type, m_first.offset, m_area)));
}

void ContinuedReader::nextByte()
{
    // Loops rather than tests once, so empty CONTINUE records are skipped over too.
    while (m_pos >= m_segments[m_segment].size) {
        if (m_segment + 1 >= m_segments.size())
            outOfData();
        ++m_segment;
        m_pos = 0;
    }
}

bool ContinuedReader::atEnd()
{
    while (m_pos >= m_segments[m_segment].size) {
        if (m_segment + 1 >= m_segments.size())
            return true;
        ++m_segment;
        m_pos = 0;
    }
    return false;
}

quint8 ContinuedReader::u8()
{
    nextByte();
    return quint8(m_segments[m_segment].data[m_pos++]);
}

quint16 ContinuedReader::u16()
{
    // The low byte is read in its own statement because the two reads inside one expression would
    // have no fixed order.
    const quint16 lo = u8();
    return quint16(lo | (u8() << 8));
}

quint32 ContinuedReader::u32()
{
    const quint32 lo = u16();
    return lo | (quint32(u16()) << 16);
}

void ContinuedReader::skip(qint64 count)
{
    while (count > 0) {
        nextByte();
        const qsizetype step = std::min<qint64>(count, m_segments[m_segment].size - m_pos);
        m_pos += step;
        count -= step;
    }
}

QString ContinuedReader::unicodeString(int countBytes, bool takePresent)
{
    // A one-byte count is used where the caller passes 1; any other value reads a 16-bit count.
    const qsizetype count = countBytes == 1 ? u8() : u16();
    const quint8 options = u8();
    const quint16 runs = (options & RichString) ? u16() : 0;
    const quint32 phonetic = (options & ExtString) ? u32() : 0;
    bool wide = options & HighByte;

    // At most 65,535 characters: the allocation is bounded whatever the file says.
    QString text(count, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype done = 0;
    while (done < count) {
        if (m_pos >= m_segments[m_segment].size) {
            // Characters go on in the next CONTINUE, which restates the character width.
            if (m_segment + 1 >= m_segments.size()) {
                if (!takePresent)
                    outOfData();
                text.truncate(done);
                return text;
            }
            ++m_segment;
            m_pos = 0;
            // Reading the width byte also moves m_pos past it, so the loop goes on at the first
            // character.
            wide = u8() & HighByte;
            continue;
        }
        const Segment &s = m_segments[m_segment];
        const char *in = s.data + m_pos;
        const qsizetype available = s.size - m_pos;
        if (wide) {
            const qsizetype n = std::min(count - done, available / 2);
            // One byte is left in this segment but a whole wide character is needed. Unless more
            // segments follow, takePresent drops that byte, and the next pass returns the text
            // truncated.
            if (n == 0) { // half a character before the boundary
                if (!takePresent || m_segment + 1 < m_segments.size())
                    outOfData();
                m_pos = s.size;
                continue;
            }
            for (qsizetype i = 0; i < n; ++i)
                out[done + i] = le16(in + 2 * i);
            m_pos += 2 * n;
            done += n;
        } else {
            const qsizetype n = std::min(count - done, available);
            for (qsizetype i = 0; i < n; ++i)
                out[done + i] = quint8(in[i]);
            m_pos += n;
            done += n;
        }
    }
    // Each rich-text run takes 4 bytes; the phonetic block's size was read from the header.
    skip(qint64(runs) * 4);
    skip(phonetic);
    return text;
}

} // namespace veltor::xls

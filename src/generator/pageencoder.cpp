#include "generator/pageencoder.h"

#include <QByteArrayView>
#include <array>

namespace veltor {

namespace {

// Windows-1251 bytes 0x80 to 0xBF; the unassigned 0x98 stands for U+0098, as browsers
// read it. Bytes 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr char16_t UpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// The byte of every UTF-16 unit the code page has, 0 for the others (and for NUL, which
// the ASCII path handles before looking here).
const std::array<unsigned char, 0x10000> &byteTable()
{
    static const auto table = [] {
        std::array<unsigned char, 0x10000> t{};
        for (char16_t u = 1; u < 0x80; ++u)
            t[u] = static_cast<unsigned char>(u);
        for (int i = 0; i < 64; ++i)
            t[UpperHalf[i]] = static_cast<unsigned char>(0x80 + i);
        for (char16_t u = 0x0410; u <= 0x044F; ++u)
            t[u] = static_cast<unsigned char>(0xC0 + (u - 0x0410));
        return t;
    }();
    return table;
}

void appendReference(QByteArray &out, char32_t cp)
{
    out += "&#";
    out += QByteArray::number(quint32(cp));
    out += ';';
}

// Appends text[i...] where text[i] has no byte of its own; returns the units consumed.
qsizetype appendMissing(QByteArray &out, QStringView text, qsizetype i, char16_t *pendingHigh)
{
    const char16_t u = text[i].unicode();
    if (QChar::isHighSurrogate(u)) {
        if (i + 1 < text.size()) {
            if (QChar::isLowSurrogate(text[i + 1].unicode())) {
                appendReference(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
                return 2;
            }
        } else if (pendingHigh) {
            *pendingHigh = u; // its low half may start the next call
            return 1;
        }
        appendReference(out, 0xFFFD);
        return 1;
    }
    appendReference(out, QChar::isSurrogate(u) ? char32_t(0xFFFD) : char32_t(u));
    return 1;
}

} // namespace

void appendWindows1251(QByteArray &out, QStringView text, char16_t *pendingHigh)
{
    if (pendingHigh && *pendingHigh) {
        const char16_t high = std::exchange(*pendingHigh, 0);
        if (!text.isEmpty() && QChar::isLowSurrogate(text.front().unicode())) {
            appendReference(out, QChar::surrogateToUcs4(high, text.front().unicode()));
            text = text.sliced(1);
        } else {
            appendReference(out, 0xFFFD);
        }
    }
    const auto &table = byteTable();
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // One byte per unit until a unit without one: room for all that remain.
        qsizetype at = out.size();
        out.resize(at + (size - i));
        char *p = out.data() + at;
        for (; i < size; ++i) {
            const char16_t u = units[i];
            if (u < 0x80) {
                *p++ = char(u);
                continue;
            }
            const unsigned char b = table[u];
            if (!b)
                break;
            *p++ = char(b);
        }
        out.resize(p - out.constData());
        if (i < size)
            i += appendMissing(out, text, i, pendingHigh);
    }
}

bool PageEncoder::isSafePattern(const QString &from)
{
    bool letter = false;
    for (const QChar ch : from) {
        const char16_t u = ch.unicode();
        if (u >= 0x80 || u == '&' || u == ';' || u == '\r' || u == '\n')
            return false;
        letter = letter || ch.isLetter();
    }
    return letter;
}

PageEncoder::PageEncoder(const QList<Substitution> &substitutions, qsizetype expectedSize)
{
    m_out.reserve(expectedSize);
    setSubstitutions(substitutions);
}

void PageEncoder::setSubstitutions(const QList<Substitution> &substitutions)
{
    process(true);
    m_rules.clear();
    for (const Substitution &s : substitutions) {
        Q_ASSERT_X(isSafePattern(s.from), "PageEncoder", "substitution pattern would not match the bytes as the text");
        Rule rule;
        appendWindows1251(rule.from, s.from);
        appendWindows1251(rule.to, s.to);
        m_rules.append(std::move(rule));
    }
}

void PageEncoder::append(QStringView text)
{
    appendWindows1251(m_pending, text, &m_high);
    if (m_pending.size() >= m_scanned + ChunkSize)
        process(false);
}

// Runs the substitutions over the pending bytes up to their last line break (all of them
// with `all`) and moves the result to the output.
void PageEncoder::process(bool all)
{
    qsizetype end = m_pending.size();
    if (!all) {
        // What lies before m_scanned holds no line break: it was looked at already.
        while (end > m_scanned && m_pending.at(end - 1) != '\n' && m_pending.at(end - 1) != '\r')
            --end;
        if (end == m_scanned) {
            m_scanned = m_pending.size();
            return;
        }
    }
    QByteArrayView chunk(m_pending.constData(), end);
    QByteArray current; // the chunk after the substitutions so far, once one has matched
    for (const Rule &rule : std::as_const(m_rules)) {
        qsizetype found = chunk.indexOf(rule.from);
        if (found < 0)
            continue;
        m_scratch.resize(0);
        qsizetype from = 0;
        while (found >= 0) {
            m_scratch.append(chunk.sliced(from, found - from));
            m_scratch.append(rule.to);
            from = found + rule.from.size();
            found = chunk.indexOf(rule.from, from);
        }
        m_scratch.append(chunk.sliced(from));
        std::swap(current, m_scratch);
        chunk = current;
    }
    m_out.append(chunk);
    m_pending.remove(0, end);
    m_scanned = m_pending.size();
}

QByteArray PageEncoder::take()
{
    if (m_high) {
        appendReference(m_pending, 0xFFFD);
        m_high = 0;
    }
    process(true);
    return std::exchange(m_out, QByteArray());
}

} // namespace veltor

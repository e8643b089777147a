/*
 * Keeps each distinct cell text once in first-added order and writes it as SST, split into
 * CONTINUE records where needed, followed by the EXTSST index of bucket starts, whose positions
 * are taken while the SST is written.
 */
#include "workbook/xls/sst.h"

namespace veltor::xls {

quint32 StringTable::add(const QString &text)
{
    // Every call counts, repeats included, so this becomes SST's total reference count while the
    // index stays unique.
    ++m_references;
    auto it = m_index.constFind(text);
    if (it != m_index.constEnd())
        return *it;
    const quint32 index = quint32(m_strings.size());
    m_index.insert(text, index);
    m_strings.append(text);
    return index;
}

int StringTable::bucketSize() const
{
    constexpr int MaxBuckets = 128;
    // Rounded-up division keeps the buckets at or under 128: 2000 strings give 16 per bucket, 100
    // strings give 8.
    return std::max(8, (uniqueCount() + MaxBuckets - 1) / MaxBuckets);
}

void StringTable::write(StreamWriter &out) const
{
    ContinuedRecord sst(out, rt::Sst);
    sst.atomic(ByteWriter().u32(m_references).u32(quint32(m_strings.size())));
    const int perBucket = bucketSize();
    QList<ContinuedRecord::Place> bucketStarts;
    for (int i = 0; i < m_strings.size(); ++i) {
        const QString &text = m_strings[i];
        const bool wide = !fitsInEightBits(text);
        // The header never splits from its first character.
        const auto place = sst.atomic(ByteWriter().u16(quint16(text.size())).u8(wide ? 1 : 0),
                                      text.isEmpty() ? 0 : (wide ? 2 : 1));
        // Strings 0, perBucket, 2·perBucket… start buckets.
        if (i % perBucket == 0)
            bucketStarts.append(place);
        sst.characters(text, wide);
    }
    sst.finish();

    ByteWriter ext;
    ext.u16(quint16(perBucket));
    for (const auto &place : bucketStarts) // counted from the record header
        ext.u32(quint32(place.pos)).u16(quint16(4 + place.offset)).u16(0);
    out.record(rt::ExtSst, ext);
}

} // namespace veltor::xls

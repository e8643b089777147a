/*
 * Splits a BIFF8 stream into the records of one substream, from its BOF to the EOF that closes it,
 * nested substreams included. Each record's length is checked against the bytes left before its
 * view is kept. The first record and each nested BOF go through checkBof.
 */
#include "workbook/xls/recordstream.h"

#include "workbook/xls/readerror.h"

namespace veltor::xls {

namespace {

constexpr qsizetype HeaderSize = 4;

void checkBof(const RecordView &bof, const QString &area)
{
    if (bof.type == rt::Bof2 || bof.type == rt::Bof3 || bof.type == rt::Bof4)
        throw olderVersion();
    if (bof.type != rt::Bof)
        throw damaged(QStringLiteral("на позиция %1 в %2 няма начало на лист (BOF)").arg(bof.offset).arg(area));
    // The version word sits in the first two bytes of the body, so a shorter BOF cannot be judged.
    if (bof.size < 4)
        throw damaged(QStringLiteral("%1 е по-къс от нужното").arg(recordPlace(bof.type, bof.offset, area)));
    // BIFF5 has the same record number with version 0x0500.
    if (le16(bof.data) != Biff8Version)
        throw olderVersion();
}

} // namespace

Substream readSubstream(const QByteArray &stream, qsizetype offset, const QString &area)
{
    Substream sub;
    sub.begin = offset;
    const char *const base = stream.constData();
    const qsizetype total = stream.size();
    qsizetype pos = offset;
    int depth = 0;
    if (offset < 0 || offset >= total)
        throw damaged(QStringLiteral("данните в %1 трябва да започват на позиция %2, след края на потока (%3 байта)")
                          .arg(area).arg(offset).arg(total));
    // The first record passed checkBof and is a BOF, so depth is at least 1 after it; the loop
    // stops when the matching EOF brings depth back to 0.
    do {
        if (total - pos < HeaderSize)
            throw damaged(QStringLiteral("потокът свършва преди края на данните в %1 (позиция %2 от %3 байта)")
                              .arg(area).arg(pos).arg(total));
        const RecordView r{le16(base + pos), le16(base + pos + 2), pos, base + pos + HeaderSize};
        // With 100 bytes in the stream and pos 90, six body bytes remain, so a size of 7 throws.
        if (r.size > total - pos - HeaderSize)
            throw damaged(QStringLiteral("%1 излиза извън края на потока").arg(recordPlace(r.type, r.offset, area)));
        if (sub.records.empty()) {
            checkBof(r, area);
            sub.kind = le16(r.data + 2);
        } else if (r.type == rt::Bof) {
            checkBof(r, area);
        } else if (r.type == rt::FilePass) {
            // Everything after it is encrypted; nothing further can be trusted.
            throw encrypted();
        }
        if (r.type == rt::Bof)
            ++depth;
        else if (r.type == rt::Eof)
            --depth;
        sub.records.push_back(r);
        pos += HeaderSize + r.size;
    } while (depth > 0);
    // The reader compares these begin–end ranges to find sheets that share bytes.
    sub.end = pos;
    return sub;
}

} // namespace veltor::xls

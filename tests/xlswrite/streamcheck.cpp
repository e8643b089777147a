/*
 * Reads the streams of an OLE compound file with libgsf and checks a BIFF8 workbook stream byte by
 * byte, without the code that wrote it. allStreams walks the compound file's storages into a map
 * from slash-joined path to bytes, and workbookStream and compoundStream pick from that map.
 * splitRecords cuts a stream into records by their 4-byte headers. checkStream works on that
 * record list, with a map from stream position to record index, so that every position stored
 * inside a record (EXTSST buckets, BOUNDSHEET, INDEX, DBCELL) can be looked up and must land on a
 * record of the right type.
 */
#include "streamcheck.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>

#include <QMap>
#include <QString>
#include <QtEndian>
#include <functional>

namespace {

// Little-endian reads at a byte offset; the caller keeps pos+2 (or pos+4) within the array.
quint16 u16(const QByteArray &b, qsizetype pos) { return qFromLittleEndian<quint16>(b.constData() + pos); }
quint32 u32(const QByteArray &b, qsizetype pos) { return qFromLittleEndian<quint32>(b.constData() + pos); }

// Goes depth first through a storage. Children that can hold children are entered with their name
// and a slash as prefix, so a stream one storage down is visited as "dir/name". Each child is
// unreferenced right after its visit, so visit must copy what it needs and not keep the GsfInput.
void walk(GsfInfile *dir, const QString &prefix, const std::function<void(const QString &, GsfInput *)> &visit)
{
    for (int i = 0; i < gsf_infile_num_children(dir); ++i) {
        GsfInput *child = gsf_infile_child_by_index(dir, i);
        const QString name = prefix + QString::fromUtf8(gsf_infile_name_by_index(dir, i));
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0)
            walk(GSF_INFILE(child), name + u'/', visit);
        else
            visit(name, child);
        g_object_unref(child);
    }
}

// Reads the whole stream in one call. A zero-size stream gives an empty array without reading, and
// a failed read also gives an empty array, which looks the same as an empty stream.
QByteArray readInput(GsfInput *in)
{
    QByteArray bytes(qsizetype(gsf_input_size(in)), Qt::Uninitialized);
    if (!bytes.isEmpty() && !gsf_input_read(in, size_t(bytes.size()), reinterpret_cast<guint8 *>(bytes.data())))
        return QByteArray();
    return bytes;
}

QMap<QString, QByteArray> allStreams(const QByteArray &file)
{
    QMap<QString, QByteArray> streams;
    // The memory input borrows file's bytes and does not free them (FALSE), so file must outlive
    // it; both objects are released before returning.
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE);
    // Bytes that are not a compound file give no infile, and so an empty map.
    GsfInfile *ole = gsf_infile_msole_new(input, nullptr);
    if (ole) {
        walk(ole, QString(), [&](const QString &name, GsfInput *in) { streams.insert(name, readInput(in)); });
        g_object_unref(ole);
    }
    g_object_unref(input);
    return streams;
}

} // namespace

QByteArray workbookStream(const QByteArray &compoundFile, QStringList *streamNames)
{
    const auto streams = allStreams(compoundFile);
    if (streamNames)
        *streamNames = streams.keys();
    return streams.value(QStringLiteral("Workbook"));
}

QByteArray compoundStream(const QByteArray &compoundFile, const QString &path)
{
    return allStreams(compoundFile).value(path);
}

QList<RawRecord> splitRecords(const QByteArray &stream)
{
    QList<RawRecord> records;
    qsizetype pos = 0;
    // Each record is a 2-byte type and a 2-byte body length, then the body. A header giving length
    // 8 puts the next record at pos + 12. A trailing fragment shorter than a header is dropped.
    while (pos + 4 <= stream.size()) {
        const quint16 size = u16(stream, pos + 2);
        records.append({pos, u16(stream, pos), stream.mid(pos + 4, size)});
        pos += 4 + size;
    }
    return records;
}

QStringList checkStream(const QByteArray &stream, QStringList *stringsOut)
{
    QStringList problems;
    const QList<RawRecord> records = splitRecords(stream);
    QMap<qsizetype, int> at; // record index by stream position
    for (int i = 0; i < records.size(); ++i) {
        at.insert(records[i].pos, i);
        // Checked for every record, CONTINUE ones included; the walk goes on after a report.
        if (records[i].body.size() > 8224)
            problems << QStringLiteral("record at %1 is longer than 8224 bytes").arg(records[i].pos);
    }
    // Gives the record that starts exactly at pos, and only when it has the given type; a position
    // inside a record matches nothing.
    const auto recordAt = [&](qsizetype pos, quint16 type) -> const RawRecord * {
        auto it = at.constFind(pos);
        return it != at.constEnd() && records[*it].type == type ? &records[*it] : nullptr;
    };

    // The string table: strings run on over CONTINUE, repeating the option byte; headers whole.
    QStringList strings;
    QList<qsizetype> stringStarts;
    int sstIndex = -1, extIndex = -1;
    // The search stops at the first EOF, so only the globals are searched and an SST inside a
    // sheet is never picked up.
    for (int i = 0; i < records.size(); ++i) {
        if (records[i].type == 0x00FC)
            sstIndex = i;
        if (records[i].type == 0x00FF)
            extIndex = i;
        if (records[i].type == 0x000A)
            break;
    }
    if (sstIndex < 0 || extIndex < 0)
        return problems << QStringLiteral("no SST or EXTSST in the globals");
    {
        int rec = sstIndex;
        // The SST body holds two 32-bit counts before its first string, and the one at offset 4
        // sets how many strings are read.
        qsizetype off = 8;
        const quint32 unique = u32(records[rec].body, 4);
        for (quint32 n = 0; n < unique; ++n) {
            // When a string ended exactly at a record's end, the next string starts a CONTINUE at
            // offset 0, because headers are never split and no option byte is repeated for a fresh
            // string.
            if (off == records[rec].body.size()) {
                ++rec;
                off = 0;
                if (rec >= records.size() || records[rec].type != 0x003C)
                    return problems << QStringLiteral("string table ends early");
            }
            const QByteArray *body = &records[rec].body;
            if (off + 3 > body->size())
                return problems << QStringLiteral("string header %1 split across records").arg(n);
            // Stream position of the string's header: the record's position, plus its 4-byte
            // header, plus the offset in the body. The EXTSST buckets are checked against these
            // positions.
            stringStarts.append(records[rec].pos + 4 + off);
            int count = u16(*body, off);
            // Bit 0 of the option byte selects 2-byte characters. Any other set bit is reported,
            // but the string is still read as plain characters.
            bool wide = (*body)[off + 2] & 1;
            if ((*body)[off + 2] & ~1)
                problems << QStringLiteral("string %1 has rich text or extra data").arg(n);
            off += 3;
            QString s;
            while (count > 0) {
                if (off == body->size()) {
                    ++rec;
                    if (rec >= records.size() || records[rec].type != 0x003C)
                        return problems << QStringLiteral("string %1 runs past the table").arg(n);
                    body = &records[rec].body;
                    // A string that runs into a CONTINUE repeats its option byte there, and its
                    // width may change: a string begun with 1-byte characters can go on with
                    // 2-byte ones.
                    wide = (*body)[0] & 1; // repeated option byte
                    off = 1;
                }
                if (wide) {
                    if (off + 2 > body->size())
                        return problems << QStringLiteral("UTF-16 character split across records");
                    s += QChar(u16(*body, off));
                    off += 2;
                } else {
                    s += QChar(char16_t(uchar((*body)[off])));
                    off += 1;
                }
                --count;
            }
            strings << s;
        }
        // After the last string the reader must be at the very end of a record, and the next
        // record must be the EXTSST.
        if (rec + 1 != extIndex || off != records[rec].body.size())
            problems << QStringLiteral("EXTSST does not follow the string table directly");
    }
    if (stringsOut)
        *stringsOut = strings;
    {
        const QByteArray &ext = records[extIndex].body;
        // Strings per bucket, at least 8; each bucket then takes 8 bytes after this field.
        const int perBucket = u16(ext, 0);
        if (perBucket < 8)
            problems << QStringLiteral("EXTSST bucket size %1").arg(perBucket);
        const int buckets = int((ext.size() - 2) / 8);
        // Buckets cover the strings in runs of perBucket, rounded up: 20 strings at 8 per bucket
        // need 3 buckets, and no strings need none.
        const int expected = strings.isEmpty() ? 0 : (int(strings.size()) + perBucket - 1) / perBucket;
        if (buckets != expected)
            problems << QStringLiteral("EXTSST has %1 buckets, expected %2").arg(buckets).arg(expected);
        // Only buckets present on both sides are compared, so a count mismatch already reported
        // cannot index past stringStarts.
        for (int b = 0; b < buckets && b < expected; ++b) {
            const quint32 ib = u32(ext, 2 + 8 * b);
            const quint16 cb = u16(ext, 6 + 8 * b);
            // A bucket's first field is the stream position of the first string in its run; with 8
            // per bucket, bucket 2 points at string 16.
            if (ib != stringStarts[b * perBucket])
                problems << QStringLiteral("EXTSST bucket %1 points at %2, string is at %3").arg(b).arg(ib).arg(stringStarts[b * perBucket]);
            // upperBound and one step back give the last record starting at or before ib, which is
            // where the string starts. The second field must be ib's distance from that record's
            // header, so a string 10 bytes into a body gives 14.
            auto it = at.upperBound(qsizetype(ib));
            --it;
            if (ib - records[*it].pos != cb)
                problems << QStringLiteral("EXTSST bucket %1 record offset %2, expected %3").arg(b).arg(cb).arg(ib - records[*it].pos);
        }
    }

    // Every BOUNDSHEET points at a BOF; each worksheet's INDEX, DBCELL and DIMENSIONS agree.
    for (const RawRecord &r : records) {
        if (r.type != 0x0085)
            continue;
        // A BOUNDSHEET's first 4 bytes are the stream position of its sheet's BOF.
        const quint32 bof = u32(r.body, 0);
        if (bof == 0 || !recordAt(bof, 0x0809)) { // the globals' own BOF is at 0
            problems << QStringLiteral("BOUNDSHEET points at %1, no sheet's BOF there").arg(bof);
            continue;
        }
        // Only worksheet substreams (the BOF subtype at body offset 2) get the DIMENSIONS, INDEX
        // and DBCELL checks; other sheet kinds stop once their BOF is found.
        if (u16(recordAt(bof, 0x0809)->body, 2) != 0x0010)
            continue;
        int i = at.value(bof) + 1;
        const RawRecord *index = nullptr;
        qsizetype defColWidth = 0;
        QList<qsizetype> dbCells;
        quint32 minRow = 0xFFFFFFFF, endRow = 0, cellMinRow = 0xFFFFFFFF, cellEndRow = 0;
        quint16 cellMinCol = 0xFFFF, cellEndCol = 0;
        const RawRecord *dims = nullptr;
        // Walks from the record after the sheet's BOF to its EOF. A nested BOF raises depth, so an
        // embedded substream is skipped up to its own EOF.
        for (int depth = 1; i < records.size() && depth > 0; ++i) {
            const RawRecord &s = records[i];
            if (s.type == 0x0809) ++depth;
            if (s.type == 0x000A) { --depth; continue; }
            if (depth > 1) continue;
            switch (s.type) {
            case 0x020B: index = &s; break;
            case 0x0055: defColWidth = s.pos; break;
            case 0x0200: dims = &s; break;
            case 0x00D7: dbCells << s.pos; break;
            // ROW records give the row span as first row and one past the last, the same
            // end-exclusive form INDEX stores.
            case 0x0208: minRow = std::min<quint32>(minRow, u16(s.body, 0)); endRow = std::max<quint32>(endRow, u16(s.body, 0) + 1); break;
            case 0x00FD: case 0x0203: case 0x027E: case 0x0205: case 0x0201: case 0x0006: case 0x0204: case 0x00D6: {
                // Each cell record listed here starts with row, then column. Spans are
                // end-exclusive, so a lone cell at row 5, column 2 gives rows 5-6 and columns 2-3.
                const quint16 row = u16(s.body, 0), col = u16(s.body, 2);
                cellMinRow = std::min<quint32>(cellMinRow, row);
                cellEndRow = std::max<quint32>(cellEndRow, row + 1u);
                cellMinCol = std::min(cellMinCol, col);
                cellEndCol = std::max<quint16>(cellEndCol, col + 1);
                break;
            }
            case 0x00BD: case 0x00BE: { // row, first column, items, last column
                const quint16 row = u16(s.body, 0), first = u16(s.body, 2), last = u16(s.body, s.body.size() - 2);
                const int item = s.type == 0x00BE ? 2 : 6;
                // The body is row, first column, one item per column, and a trailing last column,
                // so its size minus those 6 bytes must equal columns times item size. For example,
                // a MULBLANK over columns 2-4 holds 3 items of 2 bytes in a 12-byte body.
                if (last < first || (s.body.size() - 6) != (last - first + 1) * item)
                    problems << QStringLiteral("MULRK/MULBLANK at %1 does not match its columns").arg(s.pos);
                cellMinRow = std::min<quint32>(cellMinRow, row);
                cellEndRow = std::max<quint32>(cellEndRow, row + 1u);
                cellMinCol = std::min(cellMinCol, first);
                cellEndCol = std::max<quint16>(cellEndCol, last + 1);
                break;
            }
            default: break;
            }
        }
        if (!dims) {
            problems << QStringLiteral("sheet at %1 has no DIMENSIONS").arg(bof);
        } else if (cellEndRow == 0) {
            // With no cells, only the end row of DIMENSIONS is required to be zero.
            if (u32(dims->body, 4) != 0)
                problems << QStringLiteral("DIMENSIONS of an empty sheet are not empty");
        } else if (u32(dims->body, 0) != cellMinRow || u32(dims->body, 4) != cellEndRow
                   || u16(dims->body, 8) != cellMinCol || u16(dims->body, 10) != cellEndCol) {
            problems << QStringLiteral("DIMENSIONS %1-%2 %3-%4, cells %5-%6 %7-%8")
                            .arg(u32(dims->body, 0)).arg(u32(dims->body, 4)).arg(u16(dims->body, 8)).arg(u16(dims->body, 10))
                            .arg(cellMinRow).arg(cellEndRow).arg(cellMinCol).arg(cellEndCol);
        }
        if (!index)
            continue;
        // With no DBCELL only INDEX's end row must be zero; otherwise its row span at offsets 4
        // and 8 must equal that of the ROW records.
        if (dbCells.isEmpty() ? u32(index->body, 8) != 0 : (u32(index->body, 4) != minRow || u32(index->body, 8) != endRow))
            problems << QStringLiteral("INDEX rows %1-%2, ROW records %3-%4").arg(u32(index->body, 4)).arg(u32(index->body, 8)).arg(minRow).arg(endRow);
        // defColWidth stays 0 when the sheet has no DEFCOLWIDTH, so INDEX must then hold 0 too.
        if (u32(index->body, 12) != quint32(defColWidth))
            problems << QStringLiteral("INDEX points at %1 for DEFCOLWIDTH, it is at %2").arg(u32(index->body, 12)).arg(defColWidth);
        // After a 16-byte head, INDEX lists one 4-byte DBCELL position per block.
        const int count = int((index->body.size() - 16) / 4);
        if (count != dbCells.size())
            problems << QStringLiteral("INDEX lists %1 DBCELL, the sheet has %2").arg(count).arg(dbCells.size());
        for (int k = 0; k < count && k < dbCells.size(); ++k) {
            const qsizetype pos = u32(index->body, 16 + 4 * k);
            const RawRecord *db = recordAt(pos, 0x00D7);
            if (!db) {
                problems << QStringLiteral("INDEX entry %1 points at %2, no DBCELL there").arg(k).arg(pos);
                continue;
            }
            // Back to the first ROW of the block, then forward to each row's first cell.
            const qsizetype firstRowPos = pos - u32(db->body, 0);
            const RawRecord *row = recordAt(firstRowPos, 0x0208);
            if (!row) {
                problems << QStringLiteral("DBCELL at %1 does not point back at a ROW").arg(pos);
                continue;
            }
            int rowIndex = at.value(firstRowPos);
            // A ROW record is 20 bytes with its header, so the first delta counts from the end of
            // the block's first ROW, and each later one from the previous row's first cell.
            qsizetype cellPos = firstRowPos + 20;
            const int rows = int((db->body.size() - 4) / 2);
            for (int n = 0; n < rows; ++n) {
                const quint16 delta = u16(db->body, 4 + 2 * n);
                // A zero delta marks a row without cells and does not move cellPos.
                if (delta == 0)
                    continue;
                cellPos += delta;
                const quint16 wantRow = u16(records[rowIndex + n].body, 0);
                // The n-th delta belongs to the n-th record after the block's first ROW. That
                // record must be a ROW, and the record at cellPos must be a cell in that row.
                if (records[rowIndex + n].type != 0x0208 || !at.contains(cellPos)
                    || u16(records[at.value(cellPos)].body, 0) != wantRow)
                    problems << QStringLiteral("DBCELL at %1: row %2's first cell is not at %3").arg(pos).arg(wantRow).arg(cellPos);
            }
        }
    }
    return problems;
}

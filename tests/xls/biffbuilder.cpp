/*
 * Builds BIFF byte streams and compound files for the tests. Body appends little-endian integers,
 * doubles and strings to a byte buffer, and it converts to QByteArray. The cell helpers pair such
 * bodies with a record type in Record values. record() frames a body with its type and 16-bit
 * length. stream() writes a globals substream and then one substream per sheet, patching each
 * BOUNDSHEET offset once that sheet's position is known, and compoundFile() packs named streams
 * into an in-memory compound file through libgsf.
 */
#include "biffbuilder.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace biff {

Body &Body::u8(quint8 v)
{
    m_data.append(char(v));
    return *this;
}

Body &Body::u16(quint16 v)
{
    // Low byte first, whatever the host byte order: 0x1234 becomes the bytes 34 12.
    return u8(v & 0xFF).u8(v >> 8);
}

Body &Body::u32(quint32 v)
{
    return u16(v & 0xFFFF).u16(v >> 16);
}

Body &Body::f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    // The double's IEEE bit pattern is copied whole and written low 32 bits first, so 1.0
    // (0x3FF0000000000000) ends in the bytes 00 00 F0 3F.
    return u32(quint32(bits)).u32(quint32(bits >> 32));
}

Body &Body::raw(const QByteArray &b)
{
    m_data.append(b);
    return *this;
}

Body &Body::latin1(const QString &s)
{
    m_data.append(s.toLatin1());
    return *this;
}

Body &Body::utf16(const QString &s)
{
    // Each QChar is one UTF-16 code unit, so a character outside the BMP arrives as its surrogate
    // pair and takes two units.
    for (QChar c : s)
        u16(c.unicode());
    return *this;
}

Body &Body::string16(const QString &s, bool wide)
{
    // The count is in characters, not bytes: "ab" with wide set is 4 bytes of text after this
    // 3-byte header.
    u16(quint16(s.size())).u8(wide ? 1 : 0);
    return wide ? utf16(s) : latin1(s);
}

Record labelSst(int row, int column, quint32 index, quint16 xf)
{
    // Each cell body starts with row, column and format index as 16-bit values, and the value
    // follows in the record's own layout.
    return {0x00FD, Body().u16(row).u16(column).u16(xf).u32(index)};
}

Record number(int row, int column, double value, quint16 xf)
{
    return {0x0203, Body().u16(row).u16(column).u16(xf).f64(value)};
}

Record rk(int row, int column, quint32 rk, quint16 xf)
{
    return {0x027E, Body().u16(row).u16(column).u16(xf).u32(rk)};
}

Record boolErr(int row, int column, quint8 value, bool error, quint16 xf)
{
    return {0x0205, Body().u16(row).u16(column).u16(xf).u8(value).u8(error ? 1 : 0)};
}

Record sst(quint32 unique, const QByteArray &strings)
{
    // The same number is written twice, as the total count and the unique count.
    return {0x00FC, Body().u32(unique).u32(unique).raw(strings)};
}

Record continued(const QByteArray &data)
{
    return {0x003C, data};
}

QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(VELTOR_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

QByteArray record(quint16 type, const QByteArray &data)
{
    // The data size is cast to 16 bits, so the caller must keep a body within 65535 bytes for the
    // header to match it.
    return Body().u16(type).u16(quint16(data.size())).raw(data);
}

namespace {

QByteArray bof(quint16 version, quint16 type)
{
    // The BOF body is 16 bytes: version and substream type, then fixed fields.
    return record(0x0809, Body().u16(version).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x0006));
}

QByteArray substream(quint16 version, quint16 type, const QList<Record> &records)
{
    QByteArray out = bof(version, type);
    for (const Record &r : records)
        out += record(r.type, r.data);
    // Every substream closes with an empty EOF record.
    return out + record(0x000A, QByteArray());
}

} // namespace

QByteArray stream(const BookSpec &spec)
{
    QList<Record> globals = spec.globals;
    // Blank 20-byte XF records follow the caller's globals, so format indexes 0 to xfCount-1
    // exist; with the default 16, index 16 is the first one out of range.
    for (int i = 0; i < spec.xfCount; ++i)
        globals.append({0x00E0, QByteArray(20, '\0')});
    QList<int> boundSheetAt; // byte position of each BOUNDSHEET's offset field
    QByteArray head = bof(spec.version, 0x0005);
    for (const Record &r : globals)
        head += record(r.type, r.data);
    for (const SheetSpec &s : spec.sheets) {
        // The offset is the first body field, 4 bytes past this record's header, which starts at
        // the current end of head.
        boundSheetAt.append(int(head.size()) + 4);
        // A name with any character above 0xFF is stored as UTF-16; otherwise each character takes
        // one byte.
        const bool wide = std::any_of(s.name.begin(), s.name.end(), [](QChar c) { return c.unicode() > 0xFF; });
        Body name;
        // Unlike string16, the sheet name's length is a single byte.
        name.u8(quint8(s.name.size())).u8(wide ? 1 : 0);
        wide ? name.utf16(s.name) : name.latin1(s.name);
        // The offset is written as zero here and patched in the loop below.
        head += record(0x0085, Body().u32(0).u8(0).u8(s.bofType == 0x0020 ? 2 : 0).raw(name));
    }
    head += record(0x000A, QByteArray());

    QByteArray out = head;
    QList<int> order;
    for (int i = 0; i < spec.sheets.size(); ++i)
        order.append(spec.sheetsInReverse ? int(spec.sheets.size()) - 1 - i : i);
    for (int i : order) {
        // A sheet's offset is the size of out just before its BOF is appended, written into that
        // sheet's BOUNDSHEET bytes, which were already copied into out.
        qToLittleEndian<quint32>(quint32(out.size()), out.data() + boundSheetAt[i]);
        out += substream(spec.version, spec.sheets[i].bofType, spec.sheets[i].records);
    }
    return out;
}

QByteArray compoundFile(const QList<QPair<QByteArray, QByteArray>> &streams)
{
    // libgsf is initialised before any of its objects are created.
    gsf_init();
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *root = gsf_outfile_msole_new(memory);
    for (const auto &[name, bytes] : streams) {
        // FALSE makes each child a plain stream rather than a storage.
        GsfOutput *child = gsf_outfile_new_child(root, name.constData(), FALSE);
        gsf_output_write(child, size_t(bytes.size()), reinterpret_cast<const guint8 *>(bytes.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    // Closing the root writes the whole compound file into the memory output.
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    // The bytes are copied into a QByteArray before the memory output is released.
    const QByteArray file(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                          qsizetype(gsf_output_size(memory)));
    g_object_unref(memory);
    return file;
}

} // namespace biff

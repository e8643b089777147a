#pragma once

#include "workbook/xls/source.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <functional>

// BIFF8 record types and the little-endian byte handling every record needs.
namespace veltor::xls {

// The longest record body the format allows; longer data goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;
// The longest cell text the other spreadsheet programs accept whole.
constexpr int MaxCellTextLength = 32767;

namespace rt {
// Substream framing, and what marks a workbook we cannot read: encryption, the BOFs of
// BIFF2 to BIFF4.
constexpr quint16 Bof = 0x0809, Eof = 0x000A, Continue = 0x003C, FilePass = 0x002F;
constexpr quint16 Bof2 = 0x0009, Bof3 = 0x0209, Bof4 = 0x0409;
// Globals.
constexpr quint16 BoundSheet = 0x0085, Sst = 0x00FC, ExtSst = 0x00FF, Codepage = 0x0042,
                  Window1 = 0x003D, Font = 0x0031, Xf = 0x00E0, Style = 0x0293, Format = 0x041E,
                  SupBook = 0x01AE, ExternSheet = 0x0017;
// Worksheet structure.
constexpr quint16 Index = 0x020B, Dimensions = 0x0200, DefColWidth = 0x0055, ColInfo = 0x007D, Window2 = 0x023E,
                  Row = 0x0208, DbCell = 0x00D7, WsBool = 0x0081;
// Cell records and the records that belong to a formula.
constexpr quint16 LabelSst = 0x00FD, Label = 0x0204, RString = 0x00D6, Number = 0x0203, Rk = 0x027E,
                  MulRk = 0x00BD, BoolErr = 0x0205, Blank = 0x0201, MulBlank = 0x00BE,
                  Formula = 0x0006, String = 0x0207,
                  // The formula record's numbers in BIFF3 and BIFF4, which some programs
                  // still write into BIFF8 files; same layout.
                  Formula3 = 0x0206, Formula4 = 0x0406, ShrFmla = 0x04BC, Array = 0x0221,
                  Table = 0x0236;
} // namespace rt

// BOF substream kinds, and the version of BIFF8 (BIFF5 has 0x0500 in the same BOF record).
constexpr quint16 BofGlobals = 0x0005, BofWorksheet = 0x0010, BofChart = 0x0020, BofMacroSheet = 0x0040;
constexpr quint16 Biff8Version = 0x0600;

// The records of a worksheet's cell table: the writer rebuilds them from the Sheet, so the
// reader must turn every one of them into cells (or a Formula's extra records).
inline bool isCellTableRecord(quint16 type)
{
    switch (type) {
    case rt::Row: case rt::DbCell: case rt::LabelSst: case rt::Label: case rt::RString:
    case rt::Number: case rt::Rk: case rt::MulRk: case rt::BoolErr: case rt::Blank:
    case rt::MulBlank: case rt::Formula: case rt::Formula3: case rt::Formula4: case rt::String: case rt::ShrFmla: case rt::Array:
    case rt::Table:
        return true;
    default:
        return false;
    }
}

inline quint16 readU16(const QByteArray &data, qsizetype pos)
{
    return qFromLittleEndian<quint16>(data.constData() + pos);
}

inline quint32 readU32(const QByteArray &data, qsizetype pos)
{
    return qFromLittleEndian<quint32>(data.constData() + pos);
}

inline void writeU32At(QByteArray &data, qsizetype pos, quint32 value)
{
    qToLittleEndian<quint32>(value, data.data() + pos);
}

inline void writeU16At(QByteArray &data, qsizetype pos, quint16 value)
{
    qToLittleEndian<quint16>(value, data.data() + pos);
}

// Builds a record body.
class ByteWriter {
public:
    ByteWriter &u8(quint8 v) { m_data.append(char(v)); return *this; }
    ByteWriter &u16(quint16 v) { char b[2]; qToLittleEndian(v, b); m_data.append(b, 2); return *this; }
    ByteWriter &u32(quint32 v) { char b[4]; qToLittleEndian(v, b); m_data.append(b, 4); return *this; }
    ByteWriter &f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
        return *this;
    }
    ByteWriter &bytes(const QByteArray &b) { m_data.append(b); return *this; }
    ByteWriter &zeros(int n) { m_data.append(n, '\0'); return *this; }
    // A string with a 1- or 2-byte character count and the option byte; 8-bit when every
    // character fits, UTF-16 otherwise.
    ByteWriter &unicodeString(const QString &text, int countBytes);
    const QByteArray &data() const { return m_data; }
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// Whether a text can be stored with one byte per character (Latin-1).
bool fitsInEightBits(const QString &text);
// The characters of a text as the file stores them, 8-bit or UTF-16LE.
QByteArray encodeCharacters(const QString &text, bool wide);

// A whole BIFF stream under construction: kept in memory, or handed to a sink in large
// pieces as it is written, so that a large workbook is never whole in memory twice.
class StreamWriter {
public:
    StreamWriter() = default;
    // `sink` receives the bytes in stream order.
    explicit StreamWriter(std::function<void(const char *data, qsizetype size)> sink) : m_sink(std::move(sink)) {}
    qsizetype pos() const { return m_handedOver + m_bytes.size(); }
    // Appends one record; the body must fit one record.
    void record(quint16 type, const QByteArray &data);
    void record(const Record &r) { record(r.type, r.data); }
    void raw(const QByteArray &bytes) { m_bytes.append(bytes); }
    // Overwrites bytes written before (a stream position known only later). Bytes already
    // handed to the sink are patched in latePatches() by the sink's owner.
    void patch(qsizetype pos, const QByteArray &bytes);
    struct Patch { qsizetype pos; QByteArray bytes; };
    const QList<Patch> &latePatches() const { return m_latePatches; }
    // Hands the rest to the sink; without one, the whole stream.
    void finish();
    QByteArray takeBytes() { return std::move(m_bytes); }

private:
    friend class ContinuedRecord;
    void handOverIfFull();

    std::function<void(const char *, qsizetype)> m_sink;
    QByteArray m_bytes;
    qsizetype m_handedOver = 0;
    QList<Patch> m_latePatches;
};

// A record whose body may run on into CONTINUE records, written straight into the stream.
// Texts split between records repeat their option byte at the start of the continuation;
// anything added with atomic() stays in one record, as the format requires for string
// headers. finish() ends the last record.
class ContinuedRecord {
public:
    ContinuedRecord(StreamWriter &out, quint16 type) : m_out(out) { start(type); }
    // Where bytes went: their stream position and their offset in their record's body.
    struct Place { qsizetype pos; int offset; };
    Place atomic(const QByteArray &bytes, int reserveAfter = 0);
    void characters(const QString &text, bool wide);
    void finish();

private:
    void start(quint16 type);
    int room() const { return MaxRecordData - m_bodySize; }
    StreamWriter &m_out;
    qsizetype m_header = 0; // stream position of the open record's header
    int m_bodySize = 0;
};

} // namespace veltor::xls

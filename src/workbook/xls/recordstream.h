#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <vector>

// Splitting a BIFF8 stream into records, with every length checked against the stream.
namespace veltor::xls {

namespace rec {
constexpr quint16 Bof = 0x0809, Eof = 0x000A, Continue = 0x003C, FilePass = 0x002F;
// BOF records of older versions (BIFF2 to BIFF4).
constexpr quint16 Bof2 = 0x0009, Bof3 = 0x0209, Bof4 = 0x0409;
constexpr quint16 BoundSheet = 0x0085, Sst = 0x00FC, Xf = 0x00E0, WsBool = 0x0081;
constexpr quint16 LabelSst = 0x00FD, Label = 0x0204, RString = 0x00D6, Number = 0x0203, Rk = 0x027E,
                  MulRk = 0x00BD, BoolErr = 0x0205, Blank = 0x0201, MulBlank = 0x00BE,
                  Formula = 0x0006, String = 0x0207, ShrFmla = 0x04BC, Array = 0x0221, Table = 0x0236;
} // namespace rec

// The BOF's substream type.
constexpr quint16 BofGlobals = 0x0005, BofWorksheet = 0x0010, BofChart = 0x0020, BofMacroSheet = 0x0040;
constexpr quint16 Biff8Version = 0x0600;

inline quint16 le16(const char *p) { return qFromLittleEndian<quint16>(p); }
inline quint32 le32(const char *p) { return qFromLittleEndian<quint32>(p); }

// One record of a stream; `data` points into the stream, which must outlive the view.
struct RecordView {
    quint16 type;
    quint16 size;
    qsizetype offset; // of the record header in the stream, for messages
    const char *data;
};

// One substream: its BOF, every record up to and including its EOF (substreams nested in
// it, such as embedded charts, included) and the BOF's substream type.
struct Substream {
    std::vector<RecordView> records;
    quint16 kind = 0;
    qsizetype begin = 0;
    qsizetype end = 0; // one past the EOF record
};

// Reads the substream that starts at `offset`; `area` names it in messages ("листа „X“").
// Throws WorkbookError for an encrypted workbook (FILEPASS), an older version's BOF or a
// record or substream that runs past the end of the stream.
Substream readSubstream(const QByteArray &stream, qsizetype offset, const QString &area);

} // namespace veltor::xls

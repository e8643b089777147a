#pragma once

#include "workbook/xls/biff.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <vector>

// Splitting a BIFF8 stream into records, with every length checked against the stream.
namespace veltor::xls {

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

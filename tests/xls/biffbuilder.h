#pragma once

// Hand-made BIFF8 workbooks for the cases other programs do not write.
#include "workbook/xls/source.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace biff {

using veltor::xls::Record;

// Little-endian record bodies.
class Body {
public:
    Body &u8(quint8 v);
    Body &u16(quint16 v);
    Body &u32(quint32 v);
    Body &f64(double v);
    Body &raw(const QByteArray &b);
    Body &latin1(const QString &s);  // characters only, one byte each
    Body &utf16(const QString &s);   // characters only, two bytes each
    // A string with a 2-byte count and the option byte, 8-bit when `wide` is false.
    Body &string16(const QString &s, bool wide);
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// Cell records.
Record labelSst(int row, int column, quint32 index, quint16 xf = 15);
Record number(int row, int column, double value, quint16 xf = 15);
Record rk(int row, int column, quint32 rk, quint16 xf = 15);
Record boolErr(int row, int column, quint8 value, bool error, quint16 xf = 15);
// An SST record: total and unique counts, then the given bytes.
Record sst(quint32 unique, const QByteArray &strings);
Record continued(const QByteArray &data);

struct SheetSpec {
    QString name;
    QList<Record> records;          // between the BOF and the EOF
    quint16 bofType = 0x0010;       // worksheet
};

struct BookSpec {
    QList<Record> globals;          // after the BOF, before the formats and sheets
    QList<SheetSpec> sheets;
    bool sheetsInReverse = false;   // store the substreams last sheet first
    quint16 version = 0x0600;
    int xfCount = 16;
};

// A committed fixture of this folder's data.
QByteArray fixture(const char *name);

QByteArray record(quint16 type, const QByteArray &data);
// The workbook stream; offsets of BOUNDSHEET records point at each sheet's BOF.
QByteArray stream(const BookSpec &spec);
// A compound file holding the given streams.
QByteArray compoundFile(const QList<QPair<QByteArray, QByteArray>> &streams);
inline QByteArray workbookFile(const BookSpec &spec)
{
    return compoundFile({{"Workbook", stream(spec)}});
}

} // namespace biff

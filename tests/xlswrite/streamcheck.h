#pragma once

// A plain walk over a written BIFF8 stream, independent of the codec, for checking the
// positions and tables the writer computes.
#include <QByteArray>
#include <QList>
#include <QStringList>

struct RawRecord {
    qsizetype pos; // of the record header in the stream
    quint16 type;
    QByteArray body;
};

// The "Workbook" stream of a compound file (empty when there is none), and the names of all
// the file's streams, with storages as "dir/name".
QByteArray workbookStream(const QByteArray &compoundFile, QStringList *streamNames = nullptr);
QByteArray compoundStream(const QByteArray &compoundFile, const QString &path);
QList<RawRecord> splitRecords(const QByteArray &stream);

// Checks the string table (CONTINUE splitting, EXTSST) and every stream position: BOUNDSHEET,
// INDEX, DBCELL, DIMENSIONS. Returns the problems found, empty when none; `strings` receives
// the string table.
QStringList checkStream(const QByteArray &stream, QStringList *strings = nullptr);

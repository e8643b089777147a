#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace veltor::xls {

// One BIFF record as it stood in the stream. CONTINUE records that follow a record are
// kept as records of their own, so that a record the engine does not own is written back
// byte for byte.
struct Record {
    quint16 type = 0;
    QByteArray data;
};

// The records of one worksheet substream, in stream order (BOF to EOF).
struct SheetSource {
    QString name;
    QList<Record> records;
};

// What a read workbook keeps for writing it back in patch mode: the globals substream,
// every sheet substream, and the original compound file for the streams other than
// "Workbook" (document properties and the like).
struct Source {
    QList<Record> globals;
    // Every substream (worksheets, chart sheets, macro sheets, ...) named as its BOUNDSHEET
    // names it, in BOUNDSHEET order. The writer finds a sheet's substream by that name and
    // rebuilds the cell table of those that are worksheets of the Workbook.
    QList<SheetSource> sheets;
    QByteArray compoundFile;
};

} // namespace veltor::xls

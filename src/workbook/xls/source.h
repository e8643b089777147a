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

// What a substream holds, from its BOF and the sheet options. Only worksheets become
// Sheets of the Workbook; the others are kept here and written back as they are.
enum class SheetKind : quint8 {
    Worksheet,
    Chart,      // chart sheet
    MacroSheet, // Excel 4.0 macro sheet
    DialogSheet,
    Other,      // any other BOF substream type, kept as it is
};

// The records of one substream, in stream order: its BOF, every record up to its EOF,
// with the substreams nested in it (embedded charts) included, and the EOF.
struct SheetSource {
    QString name; // as its BOUNDSHEET names it
    QList<Record> records;
    SheetKind kind = SheetKind::Worksheet;
    // Index in Source::globals of the BOUNDSHEET record of this substream (the stream
    // position in its first four bytes is the writer's to fix); -1 in a new workbook.
    int boundSheet = -1;
};

// What a read workbook keeps for writing it back in patch mode: the globals substream,
// every sheet substream, and the original compound file for the streams other than
// "Workbook" (document properties and the like).
struct Source {
    QList<Record> globals; // BOF to EOF of the globals substream
    // Every substream (worksheets, chart sheets, macro sheets, dialog sheets) in BOUNDSHEET
    // order. The worksheets among them are the Workbook's sheets, in the same order and
    // under the same names; the writer finds a sheet's substream by that name and rebuilds
    // the cell table of those that are worksheets of the Workbook.
    QList<SheetSource> sheets;
    QByteArray compoundFile;
};

} // namespace veltor::xls

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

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
// with the substreams nested in it (embedded charts) included, and the EOF. The writer
// rebuilds a worksheet's cell table, so of each run of cell records (with their CONTINUEs)
// only the first record's type is kept, to mark where the run stood; holding the cells'
// records twice would double a large workbook's memory.
struct SheetSource {
    QString name; // as its BOUNDSHEET names it
    QList<Record> records;
    SheetKind kind = SheetKind::Worksheet;
    // Index in Source::globals of the BOUNDSHEET record of this substream (the stream
    // position in its first four bytes is the writer's to fix); -1 in a new workbook.
    int boundSheet = -1;
    // The bodies of the worksheet's ROW records (height, row format) by 0-based row.
    QHash<quint32, QByteArray> rows;
};

// A stream or storage of the compound file other than the workbook stream (document
// properties and the like), kept to be written back unchanged.
struct CompoundEntry {
    QByteArray name;
    bool storage = false;
    QByteArray classId; // 16 bytes, or empty when the storage has none
    QByteArray data;    // a stream's bytes
    std::vector<CompoundEntry> children;
};

// What a read workbook keeps for writing it back in patch mode: the globals substream,
// every sheet substream, and the compound file's streams other than "Workbook".
struct Source {
    // BOF to EOF of the globals substream; the string table, rebuilt by the writer, is kept
    // as its SST and EXTSST records without their bodies and CONTINUEs.
    QList<Record> globals;
    // Every substream (worksheets, chart sheets, macro sheets, dialog sheets) in BOUNDSHEET
    // order. The worksheets among them are the Workbook's sheets, in the same order and
    // under the same names; the writer finds a sheet's substream by that name and rebuilds
    // the cell table of those that are worksheets of the Workbook.
    QList<SheetSource> sheets;
    // Everything else in the compound file, in the order it was read, and the root's class id.
    std::vector<CompoundEntry> otherStreams;
    QByteArray rootClassId;
    // One of them could not be read; a save refuses to lose it.
    bool otherStreamsDamaged = false;
};

} // namespace veltor::xls

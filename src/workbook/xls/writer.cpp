// Writing a workbook: the records of the source (a file that was read, or the records of a
// new workbook) go back as they were, except the string table, the cell tables and the
// stream positions, which are rebuilt from the Workbook.
#include "workbook/error.h"
#include "workbook/workbook.h"
#include "workbook/xls/celltable.h"
#include "workbook/xls/compound.h"
#include "workbook/xls/newbook.h"
#include "workbook/xls/xls.h"

#include <QBuffer>
#include <optional>

namespace veltor::xls {

namespace {

QString boundSheetName(const Record &r)
{
    // Position (4), state, kind, then a string with a one-byte length.
    if (r.data.size() < 8)
        return QString();
    const int count = quint8(r.data[6]);
    const bool wide = quint8(r.data[7]) & 1;
    const QByteArray chars = r.data.mid(8);
    if (chars.size() < count * (wide ? 2 : 1))
        return QString();
    if (!wide)
        return QString::fromLatin1(chars.constData(), count);
    QString name(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        name[i] = QChar(readU16(chars, 2 * i));
    return name;
}

bool isWorksheet(const Record &boundSheet, const SheetSource &source)
{
    const bool listedAsWorksheet = boundSheet.data.size() > 5 && quint8(boundSheet.data[5]) == 0;
    return listedAsWorksheet && source.kind == SheetKind::Worksheet;
}

// One substream to write, in BOUNDSHEET order.
struct Part {
    QList<Record> records;
    const Sheet *sheet = nullptr; // set for a worksheet whose cells we rebuild
    std::optional<CellTable> table;
    qsizetype boundSheetPos = -1; // where the BOUNDSHEET body starts in the stream
    const QHash<quint32, QByteArray> *rows = nullptr; // the ROW records it was read with
};

// Walks a worksheet substream: its own records go back as they were, the cell table,
// DIMENSIONS and INDEX are written anew. Embedded substreams (charts) are copied whole.
void writeWorksheet(StreamWriter &out, Part &part)
{
    int depth = 0;
    bool skippingContinues = false;
    bool tableWritten = false, dimensionsWritten = false;
    qsizetype indexPos = -1, defColWidthPos = 0;
    CellTable &table = *part.table;

    const auto writeTable = [&] {
        if (!dimensionsWritten) {
            out.record(rt::Dimensions, table.dimensionsBody());
            dimensionsWritten = true;
        }
        table.write(out);
        tableWritten = true;
    };

    // The cell table goes after the column information (readers apply a column's format
    // to the cells they have already read), even where the original had them the other way.
    qsizetype lastColumnInfo = -1;
    for (qsizetype i = 0, d = 0; i < part.records.size(); ++i) {
        const quint16 type = part.records[i].type;
        d += type == rt::Bof ? 1 : type == rt::Eof ? -1 : 0;
        if (d == 1 && type == rt::Window2)
            break;
        if (d == 1 && (type == rt::ColInfo || type == rt::DefColWidth))
            lastColumnInfo = i;
    }
    bool tableDue = false; // its place came, but column information was still to come

    for (qsizetype i = 0; i < part.records.size(); ++i) {
        const Record &r = part.records[i];
        if (r.type == rt::Bof)
            ++depth;
        if (depth > 1) {
            out.record(r);
            if (r.type == rt::Eof)
                --depth;
            continue;
        }
        if (r.type == rt::Continue) {
            if (!skippingContinues)
                out.record(r);
            continue;
        }
        skippingContinues = false;
        if (r.type == rt::Index) {
            indexPos = out.pos() + 4;
            out.record(rt::Index, table.indexBody(0)); // filled in below
            skippingContinues = true;
        } else if (r.type == rt::Dimensions) {
            if (!dimensionsWritten) {
                out.record(rt::Dimensions, table.dimensionsBody());
                dimensionsWritten = true;
            }
            tableDue = true;
            if (!tableWritten && i > lastColumnInfo)
                writeTable();
            skippingContinues = true;
        } else if (isCellTableRecord(r.type)) {
            tableDue = true;
            if (!tableWritten && i > lastColumnInfo)
                writeTable();
            skippingContinues = true;
        } else {
            if (!tableWritten && (r.type == rt::Window2 || r.type == rt::Eof || (tableDue && i > lastColumnInfo)))
                writeTable();
            if (r.type == rt::DefColWidth)
                defColWidthPos = out.pos();
            out.record(r);
            if (r.type == rt::Eof)
                --depth;
        }
    }
    if (!tableWritten)
        writeTable();
    if (indexPos >= 0) {
        out.patch(indexPos, table.indexBody(defColWidthPos));
    }
}

// Adds sheets to the sheet lists of the globals that count them.
Record withAddedSheets(const Record &r, int added, int total)
{
    Record out = r;
    if (r.type == 0x013D) { // TABID: one id per sheet
        quint16 next = 0;
        for (qsizetype i = 0; i + 1 < r.data.size(); i += 2)
            next = std::max(next, readU16(r.data, i));
        ByteWriter ids;
        for (int i = 0; i < added; ++i)
            ids.u16(++next);
        out.data.append(ids.data());
    } else if (r.type == rt::SupBook && r.data.size() == 4 && readU16(r.data, 2) == 0x0401) {
        writeU16At(out.data, 0, quint16(total)); // this workbook's own sheets
    }
    return out;
}

void writeGlobals(StreamWriter &out, const QList<Record> &globals, QList<Part> &parts,
                  const QList<Record> &addedBoundSheets, const StringTable &strings)
{
    // New BOUNDSHEETs go after the last one there is (or before the string table).
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < globals.size(); ++i) {
        if (globals[i].type == rt::BoundSheet)
            insertAt = i + 1;
        else if (insertAt < 0 && (globals[i].type == rt::Sst || globals[i].type == rt::Eof))
            insertAt = -(i + 2); // before this record, unless a BOUNDSHEET comes later
    }
    const qsizetype insertBefore = insertAt >= 0 ? insertAt : -insertAt - 2;

    bool skippingContinues = false, sstWritten = false;
    int boundSheetIndex = 0;
    for (qsizetype i = 0; i <= globals.size(); ++i) {
        if (i == insertBefore) {
            for (const Record &added : addedBoundSheets) {
                parts[boundSheetIndex++].boundSheetPos = out.pos() + 4;
                out.record(added);
            }
        }
        if (i == globals.size())
            break;
        const Record &r = globals[i];
        if (r.type == rt::Continue) {
            if (!skippingContinues)
                out.record(r);
            continue;
        }
        skippingContinues = false;
        if (r.type == rt::Sst || r.type == rt::ExtSst) {
            if (!sstWritten)
                strings.write(out);
            sstWritten = true;
            skippingContinues = true;
            continue;
        }
        if (r.type == rt::Eof && !sstWritten) {
            strings.write(out);
            sstWritten = true;
        }
        if (r.type == rt::BoundSheet)
            parts[boundSheetIndex++].boundSheetPos = out.pos() + 4;
        out.record(addedBoundSheets.isEmpty() ? r : withAddedSheets(r, int(addedBoundSheets.size()), int(parts.size())));
    }
}

void writeStream(StreamWriter &out, const Workbook &workbook, const Source &source)
{
    if (workbook.sheetCount() == 0)
        throw WorkbookError(QStringLiteral("Работната книга няма нито един лист и не може да бъде записана."));

    // Pair each BOUNDSHEET with its substream, and each worksheet with the Sheet it holds.
    QList<Part> parts;
    QStringList listedNames;
    for (const Record &r : source.globals) {
        if (r.type != rt::BoundSheet)
            continue;
        const QString name = boundSheetName(r);
        const SheetSource *sub = nullptr;
        for (const SheetSource &s : source.sheets)
            if (s.name == name)
                sub = &s;
        if (!sub)
            throw WorkbookError(QStringLiteral("Листът „%1“ липсва в прочетеното съдържание на работната книга; "
                                               "файлът не е записан, за да не се загуби.").arg(name));
        Part part;
        part.records = sub->records;
        part.rows = &sub->rows;
        const Sheet *sheet = workbook.findSheet(name);
        if (sheet && sheet->name() == name && isWorksheet(r, *sub))
            part.sheet = sheet;
        parts.append(std::move(part));
        listedNames.append(name);
    }

    // Sheets added since the file was read get records of their own.
    QList<Record> addedBoundSheets;
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        const Sheet &sheet = workbook.sheetAt(i);
        if (std::any_of(parts.cbegin(), parts.cend(), [&](const Part &p) { return p.sheet == &sheet; }))
            continue;
        if (listedNames.contains(sheet.name(), Qt::CaseInsensitive))
            throw WorkbookError(QStringLiteral("Листът „%1“ не е работен лист и не може да бъде записан с клетки.")
                                    .arg(sheet.name()));
        addedBoundSheets.append(boundSheetRecord(sheet.name()));
        Part part;
        part.records = newSheetRecords(false);
        part.sheet = &sheet;
        parts.append(std::move(part));
    }

    StringTable strings;
    for (Part &part : parts)
        if (part.sheet)
            part.table.emplace(*part.sheet, strings, part.rows);

    writeGlobals(out, source.globals, parts, addedBoundSheets, strings);
    for (Part &part : parts) {
        out.patch(part.boundSheetPos, ByteWriter().u32(quint32(out.pos())));
        if (part.sheet) {
            writeWorksheet(out, part);
            part.table.reset();
        } else {
            for (const Record &r : part.records)
                out.record(r);
        }
    }
}

} // namespace

void writeWorkbook(const Workbook &workbook, QIODevice &device)
{
    if (const auto &source = workbook.source()) {
        writeCompoundFile([&](StreamWriter &out) { writeStream(out, workbook, *source); }, source.get(), device);
        return;
    }
    QStringList names;
    for (int i = 0; i < workbook.sheetCount(); ++i)
        names.append(workbook.sheetAt(i).name());
    const Source source = newWorkbookSource(names);
    writeCompoundFile([&](StreamWriter &out) { writeStream(out, workbook, source); }, nullptr, device);
}

QByteArray writeWorkbook(const Workbook &workbook)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeWorkbook(workbook, buffer);
    return buffer.data();
}

} // namespace veltor::xls

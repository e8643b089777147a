#include "workbook/xls/newbook.h"

#include "workbook/error.h"
#include "workbook/xls/biff.h"

namespace veltor::xls {

namespace {

constexpr int MaxSheetNameLength = 31;

Record bof(quint16 kind)
{
    // BIFF8, build and year of the format's reference program, lowest version BIFF8.
    return {rt::Bof, ByteWriter().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0x000000C1).u32(0x00000006)};
}

Record u16Record(quint16 type, quint16 value)
{
    return {type, ByteWriter().u16(value)};
}

Record font(bool bold)
{
    // Arial 10 pt, automatic colour.
    return {rt::Font, ByteWriter()
                          .u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0)
                          .u8(0).u8(2).u8(0).u8(0)
                          .unicodeString(QStringLiteral("Arial"), 1)};
}

// An extended format: font, number format, style or cell, and which attributes it sets.
Record xf(quint16 fontIndex, quint16 numberFormat, bool style, quint8 usedAttributes)
{
    const quint16 kind = style ? 0xFFF5 : 0x0001; // locked; a style has no parent
    return {rt::Xf, ByteWriter()
                        .u16(fontIndex).u16(numberFormat).u16(kind)
                        .u8(0x20) // bottom-aligned
                        .u8(0).u8(0).u8(usedAttributes)
                        .u32(0).u32(0)
                        .u16(0x20C0)}; // automatic pattern colours
}

Record builtInStyle(quint16 xfIndex, quint8 styleId)
{
    return {rt::Style, ByteWriter().u16(quint16(0x8000 | xfIndex)).u8(styleId).u8(0xFF)};
}

} // namespace

void checkSheetName(const QString &name)
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    bool bad = name.isEmpty() || name.size() > MaxSheetNameLength || name.startsWith(u'\'')
               || name.endsWith(u'\'');
    for (QChar ch : name)
        bad = bad || forbidden.contains(ch) || ch.unicode() < 0x20;
    if (bad)
        throw WorkbookError(QStringLiteral("Името на лист „%1“ не може да бъде записано: то трябва да е от 1 до %2 "
                                           "знака, без : \\ / ? * [ ] и без апостроф в началото или края.")
                                .arg(name)
                                .arg(MaxSheetNameLength));
}

Record boundSheetRecord(const QString &name)
{
    checkSheetName(name);
    // Stream position (filled in by the writer), visible, worksheet.
    return {rt::BoundSheet, ByteWriter().u32(0).u8(0).u8(0).unicodeString(name, 1)};
}

QList<Record> newSheetRecords(bool selected)
{
    return {
        bof(BofWorksheet),
        {rt::Index, ByteWriter().zeros(16)},
        u16Record(0x000D, 1),   // CALCMODE: automatic
        u16Record(0x000C, 100), // CALCCOUNT
        u16Record(0x000F, 1),   // REFMODE: A1
        u16Record(0x0011, 0),   // ITERATION: off
        {0x0010, ByteWriter().f64(0.001)}, // DELTA
        u16Record(0x005F, 1),   // SAVERECALC
        u16Record(0x002A, 0),   // PRINTHEADERS
        u16Record(0x002B, 0),   // PRINTGRIDLINES
        u16Record(0x0082, 1),   // GRIDSET
        {0x0080, ByteWriter().zeros(8)}, // GUTS
        {0x0225, ByteWriter().u16(0).u16(255)}, // DEFAULTROWHEIGHT
        u16Record(0x0081, 0x04C1), // WSBOOL
        u16Record(0x0083, 0),   // HCENTER
        u16Record(0x0084, 0),   // VCENTER
        u16Record(rt::DefColWidth, 8),
        {rt::Dimensions, ByteWriter().zeros(14)},
        // Grid lines, headers, zeros and outline symbols shown; the selected sheet is active.
        {rt::Window2, ByteWriter().u16(selected ? 0x06B6 : 0x00B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0)},
        {rt::Eof, {}},
    };
}

Source newWorkbookSource(const QStringList &sheetNames)
{
    Source s;
    QList<Record> &g = s.globals;
    g.append(bof(BofGlobals));
    g.append(u16Record(0x00E1, 1200)); // INTERFACEHDR
    g.append(u16Record(0x00C1, 0));    // MMS
    g.append(Record{0x00E2, {}});            // INTERFACEEND
    QByteArray user = ByteWriter().unicodeString(QStringLiteral("Veltor"), 2);
    user.append(112 - user.size(), ' ');
    g.append(Record{0x005C, user}); // WRITEACCESS
    g.append(u16Record(rt::Codepage, 1200));
    g.append(u16Record(0x0161, 0)); // DSF
    ByteWriter tabIds;
    for (int i = 0; i < sheetNames.size(); ++i)
        tabIds.u16(quint16(i + 1));
    g.append(Record{0x013D, tabIds}); // TABID
    g.append(u16Record(0x009C, 14)); // FNGROUPCOUNT
    for (quint16 type : {0x0019, 0x0012, 0x0013, 0x01AF, 0x01BC, 0x0040, 0x008D})
        g.append(u16Record(type, 0)); // no protection, no password, no backup, objects shown
    g.append(Record{rt::Window1, ByteWriter().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(600)});
    g.append(u16Record(0x0022, 0)); // DATEMODE: 1900
    g.append(u16Record(0x000E, 1)); // PRECISION: as displayed off
    g.append(u16Record(0x01B7, 0)); // REFRESHALL
    g.append(u16Record(0x00DA, 0)); // BOOKBOOL
    // Readers skip font index 4, so the fifth record is font 5.
    for (int i = 0; i < 4; ++i)
        g.append(font(false));
    g.append(font(true));
    // The 21 built-in formats: 15 style formats, the standard cell format 15, then the
    // comma, currency and percent styles.
    g.append(xf(0, 0, true, 0x00));
    for (quint16 f : {1, 1, 2, 2})
        g.append(xf(f, 0, true, 0xF4));
    for (int i = 5; i < 15; ++i)
        g.append(xf(0, 0, true, 0xF4));
    g.append(xf(0, 0, false, 0x00));
    for (quint16 numberFormat : {0x2B, 0x29, 0x2C, 0x2A, 0x09})
        g.append(xf(1, numberFormat, true, 0xF8));
    g.append(builtInStyle(16, 3)); // Comma
    g.append(builtInStyle(17, 6)); // Comma [0]
    g.append(builtInStyle(18, 4)); // Currency
    g.append(builtInStyle(19, 7)); // Currency [0]
    g.append(builtInStyle(0, 0));  // Normal
    g.append(builtInStyle(20, 5)); // Percent
    for (const QString &name : sheetNames)
        g.append(boundSheetRecord(name));
    // This workbook's own sheets, one EXTERNSHEET entry each, for references between sheets.
    g.append(Record{rt::SupBook, ByteWriter().u16(quint16(sheetNames.size())).u16(0x0401)});
    ByteWriter xti;
    xti.u16(quint16(sheetNames.size()));
    for (int i = 0; i < sheetNames.size(); ++i)
        xti.u16(0).u16(quint16(i)).u16(quint16(i));
    g.append(Record{rt::ExternSheet, xti});
    g.append(Record{rt::Eof, {}});

    for (int i = 0; i < sheetNames.size(); ++i)
        s.sheets.append({sheetNames[i], newSheetRecords(i == 0)});
    return s;
}

} // namespace veltor::xls

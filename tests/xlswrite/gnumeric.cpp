/*
 * Runs Gnumeric's ssconvert as an outside reader of the files under test. readWithGnumeric
 * converts a file to Gnumeric's XML, decompresses it with gzip and parses sheets, cells, bold
 * regions, set widths and heights, and merges into a GnumericBook. recalculatedWithGnumeric
 * exports a CSV after recalculation and splits it into rows. Both call runSsconvert and write into
 * a QTemporaryDir, which is removed when they return; isBold and sheet only look up the parsed
 * data.
 */
#include "gnumeric.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

bool GnumericSheet::isBold(int row, int column) const
{
    // Later regions do not overlap earlier ones in Gnumeric's output; take the one that holds the cell.
    for (const Region &r : styles)
        if (row >= r.firstRow && row <= r.lastRow && column >= r.firstColumn && column <= r.lastColumn)
            return r.bold;
    // A cell outside every region, as in a sheet with no styles, reads as not bold.
    return false;
}

// Returns the first sheet with that name, or nullptr; the pointer is into sheets and holds only
// while the book is not changed or destroyed.
const GnumericSheet *GnumericBook::sheet(const QString &name) const
{
    for (const GnumericSheet &s : sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

QString runSsconvert(const QStringList &arguments, QString *warnings)
{
    QProcess p;
    p.start(QStringLiteral("ssconvert"), arguments);
    // Waits two minutes at most; on a timeout the error carries QProcess's error text and warnings
    // is left untouched.
    if (!p.waitForFinished(120000))
        return QStringLiteral("ssconvert did not finish: ") + p.errorString();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (warnings)
        *warnings = err;
    // A crash and a nonzero exit code both count as failure; once the process has finished, its
    // error output goes to warnings either way.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("ssconvert failed: ") + err;
    return QString();
}

namespace {

QByteArray gunzip(const QString &file)
{
    QProcess p;
    // -d decompresses, -c writes to standard output, and -f lets a file that is not compressed
    // pass through unchanged, so the caller need not know whether the output was compressed. A
    // failure or timeout yields whatever was read, possibly nothing.
    p.start(QStringLiteral("gzip"), {QStringLiteral("-dcf"), file});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

int intAttr(const QXmlStreamReader &x, const char *name)
{
    // A missing or non-numeric attribute gives 0; the parser below relies on this, since no Rows
    // means no array block and no HardSize means no set size.
    return x.attributes().value(QLatin1String(name)).toInt();
}

} // namespace

GnumericBook readWithGnumeric(const QString &file)
{
    GnumericBook book;
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("out.gnumeric"));
    QString warnings;
    const QString error = runSsconvert({QStringLiteral("--export-type=Gnumeric_XmlIO:sax"), file, xml}, &warnings);
    if (!error.isEmpty()) {
        qWarning("%s", qPrintable(error));
        return book;
    }
    // Gnumeric writes a carriage return in a text as it stands, and an XML parser would turn
    // CR LF into LF: keep it as a character reference.
    QXmlStreamReader x(gunzip(xml).replace('\r', "&#13;"));
    // sheet points at the last appended sheet and is set again on each Sheet element; elements
    // before the first sheet are skipped.
    GnumericSheet *sheet = nullptr;
    QHash<QString, QString> shared; // ExprID to expression
    GnumericSheet::Region region{};
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = x.name();
        if (name == QLatin1String("Sheet")) {
            book.sheets.append(GnumericSheet());
            sheet = &book.sheets.last();
        } else if (!sheet) {
            continue;
        } else if (name == QLatin1String("Name") && sheet->name.isEmpty()) {
            sheet->name = x.readElementText();
        } else if (name == QLatin1String("StyleRegion")) {
            // Gnumeric counts from 0 and the book counts from 1. A region is stored only once a
            // Font element gives its boldness, so a StyleRegion without one adds nothing.
            region = {intAttr(x, "startRow") + 1, intAttr(x, "startCol") + 1, intAttr(x, "endRow") + 1,
                      intAttr(x, "endCol") + 1, false};
        } else if (name == QLatin1String("Font")) {
            region.bold = intAttr(x, "Bold") != 0;
            sheet->styles.append(region);
        } else if (name == QLatin1String("ColInfo")) {
            if (intAttr(x, "HardSize") != 0) {
                const int first = intAttr(x, "No") + 1;
                // A ColInfo covers Count columns from No, at least one; e.g. No 2 with Count 3
                // sets columns 3, 4 and 5 to the same width.
                const int count = std::max(1, intAttr(x, "Count"));
                for (int c = first; c < first + count; ++c)
                    sheet->columnWidths.insert(c, x.attributes().value(QLatin1String("Unit")).toDouble());
            }
        } else if (name == QLatin1String("RowInfo")) {
            if (intAttr(x, "HardSize") != 0)
                sheet->rowHeights.insert(intAttr(x, "No") + 1, x.attributes().value(QLatin1String("Unit")).toDouble());
        } else if (name == QLatin1String("Merge")) {
            sheet->merges.append(x.readElementText());
        } else if (name == QLatin1String("Cell")) {
            const int row = intAttr(x, "Row") + 1, column = intAttr(x, "Col") + 1;
            GnumericCell cell;
            cell.valueType = intAttr(x, "ValueType");
            const QString exprId = x.attributes().value(QLatin1String("ExprID")).toString();
            // An array formula is written once, in its first cell; the others are parts of it.
            const int arrayRows = intAttr(x, "Rows"), arrayColumns = intAttr(x, "Cols");
            // Every cell of the array's block first gets an empty entry, then the first cell's own
            // entry overwrites its place at the end; with no Rows or Cols the loops add nothing.
            for (int r = row; r < row + arrayRows; ++r)
                for (int c = column; c < column + arrayColumns; ++c)
                    sheet->cells.insert({r, c}, GnumericCell());
            cell.text = x.readElementText();
            // For cells sharing an ExprID, the first one seen carries the expression and stores
            // it, and later ones come with empty text and take it. Either way the cell counts as a
            // formula.
            if (!exprId.isEmpty()) {
                cell.valueType = 0;
                if (cell.text.isEmpty())
                    cell.text = shared.value(exprId);
                else
                    shared.insert(exprId, cell.text);
            } else if (cell.text.startsWith(u'=') && cell.valueType == 0) {
                cell.valueType = 0;
            }
            sheet->cells.insert({row, column}, cell);
        }
    }
    // A parse error is only warned about; the sheets and cells read up to that point are still
    // returned.
    if (x.hasError())
        qWarning("Gnumeric XML: %s", qPrintable(x.errorString()));
    return book;
}

QList<QStringList> recalculatedWithGnumeric(const QString &file, QString *warnings)
{
    QList<QStringList> rows;
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    const QString error = runSsconvert({QStringLiteral("--recalc"), QStringLiteral("--export-type=Gnumeric_stf:stf_csv"),
                                        file, csv}, warnings);
    if (!error.isEmpty()) {
        qWarning("%s", qPrintable(error));
        return rows;
    }
    QFile f(csv);
    // A CSV that cannot be opened gives no rows, without a warning.
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    // Fields are quoted only when they hold a comma, a quote or a line break; a quote inside
    // is doubled.
    const QString text = QString::fromUtf8(f.readAll());
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, a single one ends the quoting, and
            // commas and line breaks are text; e.g. the line a,"b""c" gives the fields a and b"c.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(std::exchange(field, QString()));
        } else if (c == u'\n') {
            row.append(std::exchange(field, QString()));
            rows.append(std::exchange(row, QStringList()));
        } else if (c != u'\r') {
            field += c;
        }
    }
    // A last line without a line break is still added; an empty line elsewhere gives a row holding
    // one empty field.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

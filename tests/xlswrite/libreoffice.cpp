/*
 * Checks for LibreOffice's soffice and uses it as an outside reader. readWithLibreOffice converts
 * all the given files to flat ODS in a single soffice run, with its own profile in a temporary
 * directory. parseFlatOds then turns each converted file into one text line for each cell with
 * content, as sheet!row,column followed by value type, value, «shown text» and formula, so tests
 * can compare or search the lines.
 */
#include "libreoffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

bool libreOfficeFound()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

namespace {

// Repeated empty cells run to the sheet's end; repeated cells with content are few.
constexpr int MostRepeats = 1000;

QStringList parseFlatOds(const QByteArray &xml)
{
    QStringList cells;
    QXmlStreamReader in(xml);
    QString sheet;
    // row is the row being read and nextRow where the next row element starts; each table starts
    // again at 1, and columns are counted from 0 and printed 1-based.
    int row = 0, nextRow = 1, column = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (!in.isStartElement())
            continue;
        const QStringView name = in.qualifiedName();
        const QXmlStreamAttributes a = in.attributes();
        if (name == u"table:table") {
            sheet = a.value(QLatin1String("table:name")).toString();
            nextRow = 1;
        } else if (name == u"table:table-row") {
            // A repeated row stands for several; its cells are listed for the first.
            row = nextRow;
            // E.g. a row at 3 repeated 4 times covers rows 3 to 6, so the next row is 7.
            nextRow = row + std::max(1, a.value(QLatin1String("table:number-rows-repeated")).toInt());
            column = 0;
        } else if (name == u"table:table-cell" || name == u"table:covered-table-cell") {
            // Covered cells of merged ranges take part too, so the columns after them keep their
            // place.
            const int repeats = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            const QString type = a.value(QLatin1String("office:value-type")).toString();
            const QString formula = a.value(QLatin1String("table:formula")).toString();
            QString value;
            // When a cell has several value attributes, the last one present in this list wins.
            for (const char *attribute : {"office:value", "office:date-value", "office:time-value",
                                          "office:boolean-value", "office:string-value"})
                if (a.hasAttribute(QLatin1String(attribute)))
                    value = a.value(QLatin1String(attribute)).toString();
            // Reading the text with its child elements consumes the whole cell, so its paragraphs
            // are never seen as start elements of their own.
            const QString shown = in.readElementText(QXmlStreamReader::IncludeChildElements);
            // A cell with no type, formula or text adds no line but still moves the column on. A
            // repeated one is written at most MostRepeats times; e.g. a cell repeated 3 times from
            // column 0 gives columns 1 to 3 and leaves column at 3.
            if (!type.isEmpty() || !formula.isEmpty() || !shown.isEmpty()) {
                for (int i = 0; i < std::min(repeats, MostRepeats); ++i)
                    cells << QStringLiteral("%1!%2,%3 %4 %5 «%6» %7")
                                 .arg(sheet).arg(row).arg(column + 1 + i).arg(type, value, shown, formula);
            }
            column += repeats;
        }
    }
    // A parse error becomes a line of its own, so a comparison against the expected cells fails
    // and shows it.
    if (in.hasError())
        cells << QStringLiteral("XML error: ") + in.errorString();
    return cells;
}

} // namespace

QList<QStringList> readWithLibreOffice(const QStringList &files)
{
    QTemporaryDir work;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The profile lives in the temporary directory, so each run starts afresh and the profile is
    // deleted with it; merged channels keep the error output for the failure message.
    p.start(QStringLiteral("soffice"),
            QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                        QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), work.filePath(QStringLiteral("out"))}
                + files);
    // On a timeout the process is killed and waited for before the failure is recorded; qFail does
    // not leave the test, so callers get an empty list and must check it.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        QTest::qFail("soffice did not finish within two minutes", __FILE__, __LINE__);
        return {};
    }
    const QString output = QString::fromUtf8(p.readAll());
    QList<QStringList> books;
    for (const QString &file : files) {
        // Each output is named after its input's complete base name with .fods; a nonzero exit
        // code fails on the first file, even if some conversions were written.
        QFile converted(work.filePath(QStringLiteral("out/") + QFileInfo(file).completeBaseName() + QStringLiteral(".fods")));
        if (p.exitCode() != 0 || !converted.open(QIODevice::ReadOnly)) {
            QTest::qFail(qPrintable(QStringLiteral("soffice could not convert %1: %2").arg(file, output)), __FILE__, __LINE__);
            return {};
        }
        books.append(parseFlatOds(converted.readAll()));
    }
    return books;
}

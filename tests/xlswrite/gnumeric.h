#pragma once

// What Gnumeric's ssconvert makes of a workbook: it is the independent program the tests
// hold our files against.
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct GnumericCell {
    int valueType = 0; // 20 logical, 40 number, 50 error, 60 text; 0 for a formula
    QString text;      // the value, or the expression starting with "=" for a formula
    bool isFormula() const { return valueType == 0; }
};

struct GnumericSheet {
    QString name;
    QMap<QPair<int, int>, GnumericCell> cells; // by 1-based (row, column)
    QHash<int, double> columnWidths;           // 1-based column to points, set widths only
    QHash<int, double> rowHeights;             // 1-based row to points, set heights only
    QStringList merges;                        // merged ranges as "A5:C5"
    struct Region { int firstRow, firstColumn, lastRow, lastColumn; bool bold; };
    QList<Region> styles;
    GnumericCell cell(int row, int column) const { return cells.value({row, column}); }
    bool isBold(int row, int column) const;
};

struct GnumericBook {
    QList<GnumericSheet> sheets;
    const GnumericSheet *sheet(const QString &name) const;
};

// Runs ssconvert with the arguments; returns its error output when it fails, or an empty
// text on success (warnings included in `warnings`).
QString runSsconvert(const QStringList &arguments, QString *warnings = nullptr);
// Converts a workbook file to Gnumeric's XML and parses it. Fails the test on errors.
GnumericBook readWithGnumeric(const QString &file);
// The first sheet's values after Gnumeric recalculated every formula, by row, as its CSV
// export shows them. Fails the test on errors; `warnings` receives what ssconvert printed.
QList<QStringList> recalculatedWithGnumeric(const QString &file, QString *warnings = nullptr);

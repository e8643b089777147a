// veltor-cells: dump the cells of a workbook or set one text cell, for tests and scripts.
#include "workbook/address.h"
#include "workbook/error.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

using namespace veltor;

namespace {

// Doubles backslashes and writes tab, CR and LF as two-character escapes, so each cell stays on
// one tab-separated line. For example, a tab between a and b becomes a, backslash, t, b.
QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar ch : value) {
        switch (ch.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += ch;
        }
    }
    return out;
}

// The formula flag wins over the value's type. An empty value gives empty text, although dump
// never prints empty cells that lack a formula.
QString typeName(const Cell &cell)
{
    if (cell.formula)
        return QStringLiteral("formula");
    switch (cell.value.type()) {
    case Value::Type::Text: return QStringLiteral("text");
    case Value::Type::Number: return QStringLiteral("number");
    case Value::Type::Logical: return QStringLiteral("logical");
    case Value::Type::Error: return QStringLiteral("error");
    case Value::Type::Empty: break;
    }
    return QString();
}

// Prints one line per cell: sheet name, A1 address, type and escaped text, in the order
// forEachCell visits the cells.
int dump(const QString &file)
{
    auto wb = Workbook::open(file, Workbook::OpenMode::ReadOnly);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    for (int i = 0; i < wb->sheetCount(); ++i) {
        const Sheet &sheet = wb->sheetAt(i);
        sheet.forEachCell([&](int row, int column, const Cell &cell) {
            // A formula cell is still printed when its value is empty.
            if (cell.value.isEmpty() && !cell.formula)
                return;
            out << sheet.name() << '\t' << formatA1(row, column) << '\t' << typeName(cell) << '\t'
                << escaped(cell.value.toText()) << '\n';
        });
    }
    return 0;
}

// Stores the value as text at the given address of the named sheet, then saves the workbook.
int set(const QString &file, const QString &sheetName, const QString &address, const QString &value)
{
    auto wb = Workbook::open(file);
    wb->sheet(sheetName).setRange(address, Value(value));
    wb->save();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    // Only WorkbookError is caught here; it prints its description and gives exit code 1.
    try {
        if (args.size() == 2 && args[0] == QLatin1String("dump"))
            return dump(args[1]);
        if (args.size() == 5 && args[0] == QLatin1String("set"))
            return set(args[1], args[2], args[3], args[4]);
    } catch (const WorkbookError &e) {
        err << e.description() << '\n';
        return 1;
    }
    // Any other argument count or command word prints the usage and gives 2.
    err << "usage: veltor-cells dump FILE\n"
           "       veltor-cells set FILE SHEET ADDRESS VALUE\n";
    return 2;
}

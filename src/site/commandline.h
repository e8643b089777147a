#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace veltor {

// What the program was asked to do on its command line.
struct Command {
    enum class Kind { Window, Generate, NewSite, Help, Invalid };
    Kind kind = Kind::Window;
    QString site;                 // --site DIR; for --new-site the folder to make
    bool advertising = false;     // --generate advertising
    QString name = QStringLiteral("index"); // --name NAME
    QString problem;              // Invalid: why, in Bulgarian
};

// Parses the arguments after the program's name.
Command parseCommandLine(const QStringList &arguments);

// Runs a command that needs no window (Generate, NewSite, Help, Invalid): messages in
// UTF-8, the result on `out`, failures on `err`. Returns the exit status: 0 done,
// 1 failed, 2 the command line was wrong.
int runWithoutWindow(const Command &command, QTextStream &out, QTextStream &err);

QString usageText();

} // namespace veltor

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace veltor {

struct Command;

// Work done without a window: messages in UTF-8, the result on `out`, failures on `err`.
// Returns the exit status: 0 done, 1 failed.
using CommandRun = std::function<int(const Command &, QTextStream &out, QTextStream &err)>;

// What the program was asked to do on its command line.
struct Command {
    enum class Kind { Window, Run, Help, Version, Invalid };
    Kind kind = Kind::Window;
    CommandRun run;               // Run: the chosen option's work
    QString runOption;            // Run: that option as typed, "--generate"
    QString site;                 // --site DIR; for --new-site the folder to make
    bool advertising = false;     // --generate, --check or --publish advertising
    bool fix = false;             // --check ... --fix
    bool moveOrphans = false;     // --check ... --fix --move-orphans
    bool undoFix = false;         // --check ... --undo-fix
    QString name = QStringLiteral("index"); // --name NAME
    QString problem;              // Invalid: why, in Bulgarian
    QString publishTo;            // --to URL
    QString keyFile;              // --key FILE (SFTP)
    bool dryRun = false;          // --dry-run
    bool acceptNewKey = false;    // --accept-new-key
};

// Publishing links libcurl, which core does not: main() hands its work in before parsing.
void setPublishRun(CommandRun run);

// One option of the command line. The parser, --help and the manual page all read the one
// list commandLineOptions(), so an option is added there and nowhere else.
struct CommandLineOption {
    QStringList names;   // long name first ("generate"); a one-letter name is a short form
    QString valueName;   // empty: the option takes no value
    QString help;        // one line for --help and the manual page
    // For an option that chooses what the program does: its usage line after "veltor".
    QString usage;
    // Reads the option into the command. `value` is null when the option takes none or
    // when it is missing after the last argument. Returns what is wrong, in Bulgarian.
    std::function<QString(Command &, const QString &value)> apply;
    // Checked once every option is read, for each option given: what is wrong, or empty.
    std::function<QString(const Command &)> check;
};

const QList<CommandLineOption> &commandLineOptions();

// The site check decodes pictures, so its work lives outside core: the program hands it
// over before it parses its command line. Without it --check is refused.
void setCheckRun(CommandRun run);

// The option's names as typed, short forms first: "-h", "--help".
QStringList typedNames(const CommandLineOption &option);

// One line of the usage: the arguments and what they do.
struct UsageLine {
    QString arguments;
    QString help;
};
// The start window's line, then one for each option with a usage line.
QList<UsageLine> usageLines();
// Each option as "-h, --help" or "--site ПАПКА" with its help.
QList<UsageLine> optionLines();

// Parses the arguments after the program's name.
Command parseCommandLine(const QStringList &arguments);

// Runs a command that needs no window (Run, Help, Version, Invalid). Returns the exit
// status: 0 done, 1 failed, 2 the command line was wrong.
int runWithoutWindow(const Command &command, QTextStream &out, QTextStream &err);

QString usageText();
QString versionText();

} // namespace veltor

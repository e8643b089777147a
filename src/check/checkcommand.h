#pragma once

#include <QString>

class QTextStream;

namespace veltor {

// veltor --check catalogue|advertising [--site DIR] [--fix] [--move-orphans] [--undo-fix]
struct CheckOptions {
    bool advertising = false;
    QString site;              // as given; the same choice of folder as --generate
    bool fix = false;          // put right what is safe to put right
    bool moveOrphans = false;  // with the fix: move unused pictures to the kept originals
    bool undoFix = false;      // give the fixed pictures their originals back
};

// Runs the check without a window: the findings on `out`, one a line, then a summary; a
// failure to check on `err`. Returns 0 when nothing is left to fix, 1 when there are
// findings to fix, 2 when the site could not be checked.
int runCheckCommand(const CheckOptions &options, QTextStream &out, QTextStream &err);

struct Command;
// The same for the command line's --check.
int runCheck(const Command &command, QTextStream &out, QTextStream &err);

} // namespace veltor

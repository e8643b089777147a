#pragma once

#include "workbook/editjournal.h"
#include "workbook/value.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace veltor {

class Workbook;

// The edit journal's file: its records, reading it back, and what recovery does with it.
namespace journalfile {

inline constexpr quint32 Version = 1;

QByteArray header();
// A record as stored: its length, the payload, the payload's CRC-32.
QByteArray frame(const QByteArray &payload);
QByteArray cellRecord(const QString &sheet, int row, int column, const Value &value);
// Replaced: `name` went to `other` in the aside folder (empty: the name was free).
// Moved: `name` became `other`. Restored: `other` came back from the aside folder as `name`.
QByteArray fileRecord(EditJournal::Kind kind, const QString &folder, const QString &name, const QString &other);
QByteArray endRecord();

struct Record {
    EditJournal::Kind kind = EditJournal::Kind::End;
    QString place; // the sheet, or the picture folder's name
    int row = 0, column = 0;
    Value value;
    QString name, other;
};

struct Contents {
    bool exists = false;
    bool readable = false; // a journal of ours, of a version we know
    std::vector<std::vector<Record>> actions; // complete actions, in order
    std::vector<Record> unfinished;           // records of an action a crash cut short
    bool torn = false;                        // the last record was cut short
    bool isPending() const { return !actions.empty() || !unfinished.empty(); }
};

Contents read(const QString &journalPath);

// Recovery of a journal left by a crash, for the workbook at `workbook.path()` with its
// picture folders in `siteFolder`.
//
// Applies the complete actions' cell changes to the workbook (as saved) and reverses the
// file operations of an action the crash cut short; the caller saves. Returns the number of
// actions brought back. Pictures that cannot be moved back are skipped and thrown at the
// end as one WorkbookError naming each (the cells are then not applied).
int apply(const Contents &journal, Workbook &workbook, const QString &siteFolder);
// The user does not want the edits back: the pictures are put back as they were at the
// last save, and the journal is kept under another name ("…declined-<time>"), not deleted.
// Returns that name. Throws like apply(), after putting back what it can, with the journal
// left where it was.
QString decline(const Contents &journal, const QString &workbookPath, const QString &siteFolder);

} // namespace journalfile
} // namespace veltor

#pragma once

#include "workbook/sheet.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTimer>
#include <map>
#include <tuple>
#include <vector>

namespace veltor {

class PictureFolder;
class Workbook;

// The edit journal of one workbook: every cell write and every file operation of a picture
// folder, grouped per user action. It serves undo and redo in the editors and, written to a
// file beside the workbook as each action ends, the recovery of unsaved edits after a crash.
//
// A picture that an action deletes or overwrites is moved into the site's aside folder, not
// destroyed, so that undo (and a declined recovery) can put it back; the aside folder is
// emptied when the last editor closes with the workbook saved.
//
// The file: a header, then records, each its length, its bytes and their CRC-32. An action
// is its records followed by an end record; replaying the complete actions on the saved
// workbook gives the cells as they were just before a crash. A record cut short by the
// crash fails its check and ends the reading. File operations are written before they are
// made, so those of an action the crash cut short can be reversed.
class EditJournal {
public:
    explicit EditJournal(Workbook &workbook);
    ~EditJournal();
    EditJournal(const EditJournal &) = delete;
    EditJournal &operator=(const EditJournal &) = delete;

    // ".Baza.xls.journal" beside the workbook.
    static QString journalPath(const QString &workbookPath);
    // ".veltor-aside" in the site folder (the folder that holds the picture folders).
    static QString asideFolder(const QString &siteFolder);

    // An editor starts using the journal; the first one opens the journal file (which must
    // hold nothing left from a crash: that is recovered or declined first). Throws
    // WorkbookError when the file cannot be written.
    void attach();
    // An editor is done with it. `saved`: its workbook was saved as it closed; when the last
    // editor leaves with the workbook saved, the aside folder and the journal file go.
    void detach(bool saved);
    bool isRecording() const { return m_editors > 0; }

    // One user action of an editor (`owner` names the editor). Nested calls belong to the
    // outer action. Consecutive actions with the same non-empty `burst` (keystrokes in one
    // box) become one undo step while they follow each other within BurstPause.
    //
    // An action that opens a step goes to the file as it ends. One that joins the open step
    // (a keystroke) only updates that step in memory, one entry per cell; its cells go to
    // the file within WriteDelay, or sooner when another action records something, and are
    // synced within half a second of that.
    void beginAction(const QString &owner, const QString &burst = QString());
    void endAction();
    static constexpr int BurstPause = 2000; // ms
    static constexpr int WriteDelay = 250;  // ms

    bool canUndo(const QString &owner) const;
    bool canRedo(const QString &owner) const;
    // Undoes or redoes the owner's last step as one action of its own; false when there is none.
    bool undo(const QString &owner);
    bool redo(const QString &owner);

    // Hooks of the engine and the picture folder.
    void cellChanged(Sheet &sheet, int row, int column, const Cell &before, const Cell &after);
    // `name` of `folder` is about to be replaced: its content has gone (or goes) to
    // `aside` in the aside folder, empty when there was no such file.
    void fileReplaced(PictureFolder &folder, const QString &name, const QString &aside);
    // `from` of `folder` is about to be moved to `to` (a free name).
    void fileMoved(PictureFolder &folder, const QString &from, const QString &to);
    // A file operation that failed half-way puts the folder back as it was before it:
    // `name`'s content comes back from `aside` (on disk, so that a crash after it is undone
    // right), and the steps the operation recorded from `mark` (stepCount() before it) on
    // are forgotten, so that undo never meets them.
    void fileReturned(PictureFolder &folder, const QString &name, const QString &aside);
    std::size_t stepCount() const { return m_current.steps.size(); }
    void forgetSince(std::size_t mark);

    // The workbook was saved: the journal file starts empty again (undo keeps its history).
    void saved();
    // Forces every ended action onto the disk (also done by a timer within a second).
    void sync();

    // Record kinds on disk.
    enum class Kind : quint8 { Cell = 1, Replaced = 2, Moved = 3, Restored = 4, End = 5 };

private:
    struct Step {
        Kind kind;
        Sheet *sheet = nullptr;
        int row = 0, column = 0;
        Cell before, after;
        PictureFolder *folder = nullptr;
        QString name, to;
        QString asideBefore, asideAfter; // where the file's content before and after the step waits
    };
    using CellKey = std::tuple<const Sheet *, int, int>;
    struct Group {
        QString burst;
        qint64 endedAt = 0;
        std::vector<Step> steps;
        std::map<CellKey, size_t> cellSteps; // a merged step's entry of each cell
    };
    // A cell's value waiting to be written.
    struct Unwritten {
        QString sheet;
        Value value;
    };

    void merge(Group &into, Group &&from);
    void append(const QByteArray &payload);
    void appendFileRecord(const QByteArray &payload);
    void writeOut();
    void endRecord();
    void writeDeferred();
    void writeDeferredUnlessContinued();
    bool deferredWritable() const;
    void openFile();
    void replay(Group &group, bool backwards);
    void restoreFile(Step &step, bool backwards);

    Workbook &m_workbook;
    QFile m_file;
    QByteArray m_pending; // records not yet handed to the file
    std::map<CellKey, Unwritten> m_unwritten; // cells changed since the last end record
    bool m_deferred = false;                  // ended keystrokes wait for the write timer
    QString m_deferredOwner, m_deferredBurst; // whose, and in which box
    QTimer m_writeTimer;
    QTimer m_syncTimer;
    bool m_unsynced = false;
    int m_editors = 0;
    int m_depth = 0;
    bool m_replaying = false;
    bool m_recordsOpen = false;     // records since the last end record
    bool m_fileRecordsOpen = false; // file records among them (written at once)
    QString m_owner;
    Group m_current;
    QElapsedTimer m_clock;
    std::map<QString, std::vector<Group>> m_undo, m_redo;
};

// CRC-32 (IEEE), the check of each journal record.
quint32 crc32(const QByteArray &bytes);

} // namespace veltor

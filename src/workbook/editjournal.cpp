#include "workbook/editjournal.h"

#include "workbook/error.h"
#include "workbook/journalfile.h"
#include "workbook/picturefolder.h"
#include "workbook/safefile.h"
#include "workbook/workbook.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <array>

namespace veltor {

namespace {
// Marks the journal's own file moves while they run; a failure the folder throws (it has no
// report to go to) must not leave the mark set.
struct Replaying {
    bool &flag;
    explicit Replaying(bool &f) : flag(f) { flag = true; }
    ~Replaying() { flag = false; }
};
} // namespace

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

EditJournal::EditJournal(Workbook &workbook) : m_workbook(workbook)
{
    m_clock.start();
    // Typing reaches the disk within a second of the keystroke: handed to the system within
    // WriteDelay, synced within 500 ms of that.
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(500);
    QObject::connect(&m_syncTimer, &QTimer::timeout, [this] { sync(); });
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(WriteDelay);
    QObject::connect(&m_writeTimer, &QTimer::timeout, [this] {
        if (!deferredWritable()) {
            m_writeTimer.start(); // inside an action that has recorded (a dialog's loop): after it
            return;
        }
        writeDeferred(); // and the sync timer puts it on the disk
    });
}

EditJournal::~EditJournal() = default;

QString EditJournal::journalPath(const QString &workbookPath)
{
    const QFileInfo info(workbookPath);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".journal");
}

QString EditJournal::asideFolder(const QString &siteFolder)
{
    return QDir(siteFolder).absolutePath() + QStringLiteral("/.veltor-aside");
}

void EditJournal::attach()
{
    if (m_editors++ == 0)
        openFile();
}

void EditJournal::openFile()
{
    if (m_workbook.path().isEmpty())
        return; // nothing on disk to recover into
    m_file.close();
    m_file.setFileName(journalPath(m_workbook.path()));
    // Edits of this run not yet saved are in the journal already: it goes on from there.
    const bool goOn = m_workbook.isModified() && journalfile::read(m_file.fileName()).readable;
    m_pending.clear();
    m_unwritten.clear();
    m_deferred = false;
    m_recordsOpen = false;
    m_writeTimer.stop();
    if (goOn && m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WorkbookError(QStringLiteral("Дневникът на промените „%1“ не може да бъде записан: %2")
                                .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    m_file.write(journalfile::header());
    m_file.flush();
}

void EditJournal::detach(bool saved)
{
    if (m_editors == 0 || --m_editors > 0)
        return;
    sync();
    m_file.close();
    if (saved && !m_workbook.isModified()) {
        // Everything is in the workbook: nothing to recover, nothing to undo any more.
        QFile::remove(journalPath(m_workbook.path()));
        QDir(asideFolder(QFileInfo(m_workbook.path()).absolutePath())).removeRecursively();
        m_undo.clear();
        m_redo.clear();
    }
}

void EditJournal::beginAction(const QString &owner, const QString &burst)
{
    if (m_depth++ > 0)
        return;
    m_owner = owner;
    m_current = Group{burst, 0, {}};
}

void EditJournal::endAction()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    const QString burst = m_current.burst;
    if (m_current.steps.empty()) {
        if (!m_deferred)
            endRecord();
    } else {
        m_current.endedAt = m_clock.elapsed();
        std::vector<Group> &undo = m_undo[m_owner];
        m_redo[m_owner].clear();
        if (!undo.empty() && !burst.isEmpty() && undo.back().burst == burst
            && m_current.endedAt - undo.back().endedAt < BurstPause) {
            merge(undo.back(), std::move(m_current));
            // Only cells wait: a file record already in the file needs its end record now.
            if (!m_fileRecordsOpen) {
                m_deferred = true;
                m_deferredOwner = m_owner;
                m_deferredBurst = burst;
                if (!m_writeTimer.isActive())
                    m_writeTimer.start();
            } else {
                endRecord();
            }
        } else {
            endRecord();
            undo.push_back(std::move(m_current));
        }
    }
    m_current = Group{};
}

// The steps of an action join the open step: a cell it had changed already keeps the
// value it had before the step and takes the new one.
void EditJournal::merge(Group &into, Group &&from)
{
    if (into.cellSteps.empty())
        for (size_t i = 0; i < into.steps.size(); ++i)
            if (into.steps[i].kind == Kind::Cell) {
                const Step &s = into.steps[i];
                into.cellSteps[{s.sheet, s.row, s.column}] = i;
            }
    for (Step &step : from.steps) {
        if (step.kind == Kind::Cell) {
            const auto [at, added] = into.cellSteps.try_emplace({step.sheet, step.row, step.column}, into.steps.size());
            if (!added) {
                into.steps[at->second].after = std::move(step.after);
                continue;
            }
        }
        into.steps.push_back(std::move(step));
    }
    into.endedAt = from.endedAt;
}

bool EditJournal::canUndo(const QString &owner) const
{
    const auto it = m_undo.find(owner);
    return it != m_undo.end() && !it->second.empty();
}

bool EditJournal::canRedo(const QString &owner) const
{
    const auto it = m_redo.find(owner);
    return it != m_redo.end() && !it->second.empty();
}

bool EditJournal::undo(const QString &owner)
{
    if (!canUndo(owner) || m_depth > 0)
        return false;
    Group group = std::move(m_undo[owner].back());
    m_undo[owner].pop_back();
    replay(group, true);
    group.burst.clear(); // a redone step never merges with typing that follows it
    m_redo[owner].push_back(std::move(group));
    return true;
}

bool EditJournal::redo(const QString &owner)
{
    if (!canRedo(owner) || m_depth > 0)
        return false;
    Group group = std::move(m_redo[owner].back());
    m_redo[owner].pop_back();
    replay(group, false);
    m_undo[owner].push_back(std::move(group));
    return true;
}

// Undo walks the steps backwards putting back what each found; redo walks them forwards
// putting back what each left. Both go to the file like any action.
void EditJournal::replay(Group &group, bool backwards)
{
    {
        Replaying replaying(m_replaying);
        const auto n = group.steps.size();
        for (size_t i = 0; i < n; ++i) {
            Step &step = group.steps[backwards ? n - 1 - i : i];
            switch (step.kind) {
            case Kind::Cell:
                step.sheet->restoreCell(step.row, step.column, backwards ? step.before : step.after);
                break;
            case Kind::Replaced:
            case Kind::Restored:
                restoreFile(step, backwards);
                break;
            case Kind::Moved:
                if (backwards) {
                    fileMoved(*step.folder, step.to, step.name);
                    step.folder->moveExact(step.to, step.name);
                } else {
                    fileMoved(*step.folder, step.name, step.to);
                    step.folder->moveExact(step.name, step.to);
                }
                break;
            case Kind::End:
                break;
            }
        }
    }
    endRecord();
}

void EditJournal::fileReturned(PictureFolder &folder, const QString &name, const QString &aside)
{
    if (isRecording())
        appendFileRecord(journalfile::fileRecord(Kind::Restored, folder.name(), name, aside));
}

void EditJournal::forgetSince(std::size_t mark)
{
    if (!m_replaying && mark < m_current.steps.size())
        m_current.steps.resize(mark);
}

// The file's present content goes aside (kept for the way back), then the content it had
// on the other side of the step comes back from where it waited.
void EditJournal::restoreFile(Step &step, bool backwards)
{
    PictureFolder &folder = *step.folder;
    QString &keep = backwards ? step.asideAfter : step.asideBefore;
    const QString bring = backwards ? step.asideBefore : step.asideAfter;
    keep.clear();
    if (folder.hasExact(step.name)) {
        keep = folder.newAsideName(step.name);
        fileReplaced(folder, step.name, keep);
        if (!folder.moveAside(step.name, keep))
            keep.clear();
    } else {
        fileReplaced(folder, step.name, QString());
    }
    if (!bring.isEmpty()) {
        appendFileRecord(journalfile::fileRecord(Kind::Restored, folder.name(), step.name, bring));
        folder.takeBack(bring, step.name);
    }
}

void EditJournal::cellChanged(Sheet &sheet, int row, int column, const Cell &before, const Cell &after)
{
    if (!isRecording())
        return;
    writeDeferredUnlessContinued();
    // Encoded when written: a cell typed into many times is written once.
    Unwritten &w = m_unwritten[{&sheet, row, column}];
    if (w.sheet.isEmpty())
        w.sheet = sheet.name();
    w.value = after.value;
    m_recordsOpen = true;
    if (m_replaying)
        return;
    if (m_depth == 0) {
        // A change outside any action (the loading's own writes): on disk, not undoable.
        endRecord();
        return;
    }
    Step step{Kind::Cell};
    step.sheet = &sheet;
    step.row = row;
    step.column = column;
    step.before = before;
    step.after = after;
    m_current.steps.push_back(std::move(step));
}

void EditJournal::fileReplaced(PictureFolder &folder, const QString &name, const QString &aside)
{
    if (!isRecording())
        return;
    // Written before the file moves, so that a crash in between can be undone.
    appendFileRecord(journalfile::fileRecord(Kind::Replaced, folder.name(), name, aside));
    if (m_replaying || m_depth == 0)
        return;
    Step step{Kind::Replaced};
    step.folder = &folder;
    step.name = name;
    step.asideBefore = aside;
    m_current.steps.push_back(std::move(step));
}

void EditJournal::fileMoved(PictureFolder &folder, const QString &from, const QString &to)
{
    if (!isRecording())
        return;
    appendFileRecord(journalfile::fileRecord(Kind::Moved, folder.name(), from, to));
    if (m_replaying || m_depth == 0)
        return;
    Step step{Kind::Moved};
    step.folder = &folder;
    step.name = from;
    step.to = to;
    m_current.steps.push_back(std::move(step));
}

void EditJournal::append(const QByteArray &payload)
{
    m_pending += journalfile::frame(payload);
    m_recordsOpen = true;
}

void EditJournal::appendFileRecord(const QByteArray &payload)
{
    writeDeferredUnlessContinued();
    append(payload);
    m_fileRecordsOpen = true;
    writeOut();
}

void EditJournal::endRecord()
{
    if (!m_recordsOpen)
        return;
    for (const auto &[key, cell] : m_unwritten)
        m_pending += journalfile::frame(
            journalfile::cellRecord(cell.sheet, std::get<1>(key), std::get<2>(key), cell.value));
    m_unwritten.clear();
    append(journalfile::endRecord());
    m_recordsOpen = false;
    m_fileRecordsOpen = false;
    m_deferred = false;
    m_writeTimer.stop();
    writeOut();
}

// The ended keystrokes of the open step go to the file as one action.
void EditJournal::writeDeferred()
{
    if (m_deferred)
        endRecord();
}

// Before anything else is recorded: an action that does not go on with the waiting
// keystrokes (another box, another editor, an undo) puts them in the file first, as an
// action of their own. One that records nothing (a key's own handler) writes nothing.
void EditJournal::writeDeferredUnlessContinued()
{
    if (!m_deferred)
        return;
    const bool continued = m_depth > 0 && !m_replaying && !m_current.burst.isEmpty()
        && m_current.burst == m_deferredBurst && m_owner == m_deferredOwner;
    if (!continued && m_current.steps.empty())
        endRecord();
}

// The waiting keystrokes can go as an action of their own when no action is running, or
// the running one has recorded nothing yet.
bool EditJournal::deferredWritable() const
{
    return m_depth == 0 || (m_current.steps.empty() && !m_fileRecordsOpen && !m_replaying);
}

// Hands the records to the system (a killed program loses nothing from here on) and has
// them synced to the disk shortly.
void EditJournal::writeOut()
{
    if (!m_file.isOpen())
        m_pending.clear(); // a workbook never saved has nothing to recover into
    if (m_pending.isEmpty())
        return;
    m_file.write(m_pending);
    m_file.flush();
    m_pending.clear();
    m_unsynced = true;
    if (!m_syncTimer.isActive())
        m_syncTimer.start();
}

void EditJournal::sync()
{
    if (deferredWritable())
        writeDeferred();
    writeOut();
    if (m_unsynced && m_file.isOpen())
        syncFileToDisk(m_file);
    m_unsynced = false;
}

void EditJournal::saved()
{
    if (!m_file.isOpen())
        return;
    openFile();
    syncFileToDisk(m_file);
}

} // namespace veltor

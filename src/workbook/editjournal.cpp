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
    // Typing reaches the disk within a second of the keystroke.
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(500);
    QObject::connect(&m_syncTimer, &QTimer::timeout, [this] { sync(); });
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
    if (goOn && m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_pending.clear();
        m_recordsOpen = false;
        return;
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WorkbookError(QStringLiteral("Дневникът на промените „%1“ не може да бъде записан: %2")
                                .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    m_file.write(journalfile::header());
    m_file.flush();
    m_pending.clear();
    m_recordsOpen = false;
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
    endRecord();
    if (m_current.steps.empty())
        return;
    m_current.endedAt = m_clock.elapsed();
    std::vector<Group> &undo = m_undo[m_owner];
    m_redo[m_owner].clear();
    if (!undo.empty() && !m_current.burst.isEmpty() && undo.back().burst == m_current.burst
        && m_current.endedAt - undo.back().endedAt < BurstPause) {
        Group &last = undo.back();
        last.steps.insert(last.steps.end(), std::make_move_iterator(m_current.steps.begin()),
                          std::make_move_iterator(m_current.steps.end()));
        last.endedAt = m_current.endedAt;
    } else {
        undo.push_back(std::move(m_current));
    }
    m_current = Group{};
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
    m_replaying = true;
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
    m_replaying = false;
    endRecord();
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
        append(journalfile::fileRecord(Kind::Restored, folder.name(), step.name, bring));
        writeOut();
        folder.takeBack(bring, step.name);
    }
}

void EditJournal::cellChanged(Sheet &sheet, int row, int column, const Cell &before, const Cell &after)
{
    if (!isRecording())
        return;
    append(journalfile::cellRecord(sheet.name(), row, column, after.value));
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
    append(journalfile::fileRecord(Kind::Replaced, folder.name(), name, aside));
    writeOut();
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
    append(journalfile::fileRecord(Kind::Moved, folder.name(), from, to));
    writeOut();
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

void EditJournal::endRecord()
{
    if (!m_recordsOpen)
        return;
    append(journalfile::endRecord());
    m_recordsOpen = false;
    writeOut();
}

// Hands the records to the system (a killed program loses nothing from here on) and has
// them synced to the disk shortly.
void EditJournal::writeOut()
{
    if (m_pending.isEmpty() || !m_file.isOpen())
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

#pragma once

#include "workbook/sheet.h"

#include <QString>
#include <memory>
#include <vector>

namespace veltor {

namespace xls {
struct Source;
}
class WorkbookLock;
class EditJournal;

// An open workbook: its sheets in workbook order, the file it came from and what the
// codec needs to write that file back in patch mode.
class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Opens a workbook file: locks it against a second copy of the program, reads it
    // and keeps what is needed to write it back. Throws WorkbookError.
    // ReadOnly takes no lock (a later save() takes it).
    enum class OpenMode { Edit, ReadOnly };
    static std::unique_ptr<Workbook> open(const QString &path, OpenMode mode = OpenMode::Edit);
    // A workbook with the given sheets and no file yet; save() needs a path first.
    static std::unique_ptr<Workbook> createNew(const QStringList &sheetNames);

    QString name() const;           // file name, for example "Baza.xls"
    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    int sheetCount() const { return int(m_sheets.size()); }
    Sheet &sheetAt(int index) { return *m_sheets.at(index); }
    const Sheet &sheetAt(int index) const { return *m_sheets.at(index); }
    Sheet *findSheet(const QString &name) const;
    // Throws WorkbookError when the sheet is missing.
    Sheet &sheet(const QString &name) const;
    Sheet &addSheet(const QString &name);

    // Writes the workbook to its file: records the engine does not own go back as they
    // were, the file is replaced atomically and the previous one kept as a backup.
    void save();
    // Writes to another file (no backup, no lock taken).
    void saveCopyAs(const QString &path) const;

    // The workbook's edit journal, made on first use; an editor keeps its share, so that
    // the journal outlives a workbook closed under it.
    std::shared_ptr<EditJournal> editJournal();
    EditJournal *journal() const { return m_journal.get(); }

    // True when a cell changed since the workbook was opened or saved.
    bool isModified() const { return m_modified; }
    void markModified() { m_modified = true; }

    // For the codec.
    const std::shared_ptr<const xls::Source> &source() const { return m_source; }
    void setSource(std::shared_ptr<const xls::Source> source) { m_source = std::move(source); }

private:
    QString m_path;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::shared_ptr<const xls::Source> m_source;
    std::unique_ptr<WorkbookLock> m_lock;
    bool m_modified = false;
    std::shared_ptr<EditJournal> m_journal;
};

} // namespace veltor

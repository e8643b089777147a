/*
 * Creates, opens and saves workbooks. open locks the file when editing, finishes an interrupted
 * save, reads the bytes and hands them to the codec, which builds the sheets. save takes the lock
 * if it is not yet held, streams the codec's output into an atomic replacement with a backup, and
 * then tells the journal.
 */
#include "workbook/workbook.h"

#include "workbook/editjournal.h"
#include "workbook/error.h"
#include "workbook/safefile.h"
#include "workbook/xls/xls.h"

#include <QFileInfo>

namespace veltor {

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

std::shared_ptr<EditJournal> Workbook::editJournal()
{
    // Made on first use and shared, so an editor's share keeps it alive.
    if (!m_journal)
        m_journal = std::make_shared<EditJournal>(*this);
    return m_journal;
}

std::unique_ptr<Workbook> Workbook::open(const QString &path, OpenMode mode)
{
    auto wb = std::make_unique<Workbook>();
    // An absolute path keeps the lock, the backup and name() tied to the same file whatever the
    // current folder.
    wb->m_path = QFileInfo(path).absoluteFilePath();
    // Lock first, so that no other copy saves while we read.
    if (mode == OpenMode::Edit) {
        wb->m_lock = std::make_unique<WorkbookLock>(wb->m_path);
        // Runs only once the lock is held, so no other copy can be mid-save.
        finishInterruptedSave(wb->m_path);
    }
    QByteArray bytes = readWholeFile(wb->m_path);
    try {
        xls::readWorkbook(std::move(bytes), *wb);
    } catch (const WorkbookError &e) {
        throw WorkbookError(QStringLiteral("Работната книга „%1“ не може да бъде отворена. %2").arg(wb->name(), e.description()));
    }
    // Building the sheets goes through addSheet and cell writes, which mark the workbook modified;
    // a freshly opened one is not.
    wb->m_modified = false;
    return wb;
}

std::unique_ptr<Workbook> Workbook::createNew(const QStringList &sheetNames)
{
    auto wb = std::make_unique<Workbook>();
    for (const QString &name : sheetNames)
        wb->addSheet(name);
    // A new workbook counts as modified, having nothing on disk yet.
    wb->m_modified = true;
    return wb;
}

QString Workbook::name() const
{
    return QFileInfo(m_path).fileName();
}

Sheet *Workbook::findSheet(const QString &name) const
{
    // Case-insensitive, so "Data" and "data" name one sheet, and addSheet refuses the second.
    for (const auto &s : m_sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

Sheet &Workbook::sheet(const QString &name) const
{
    Sheet *s = findSheet(name);
    if (!s)
        throw WorkbookError(QStringLiteral("В работната книга „%1“ липсва лист „%2“.")
                                .arg(m_path.isEmpty() ? QStringLiteral("(нова)") : this->name(), name));
    return *s;
}

Sheet &Workbook::addSheet(const QString &name)
{
    if (findSheet(name))
        throw WorkbookError(QStringLiteral("Лист „%1“ вече съществува.").arg(name));
    m_sheets.push_back(std::make_unique<Sheet>(this, name));
    m_modified = true;
    return *m_sheets.back();
}

void Workbook::save()
{
    if (m_path.isEmpty())
        throw WorkbookError(QStringLiteral("Работната книга няма файл, в който да се запише."));
    // Opened read-only or created new: the lock is taken here, and it throws before anything is
    // written when another copy holds it.
    if (!m_lock)
        m_lock = std::make_unique<WorkbookLock>(m_path);
    writeFileAtomically(m_path, [this](QIODevice &file) { xls::writeWorkbook(*this, file); }, true);
    // Reached only when writeFileAtomically returned; a throw leaves the workbook marked modified.
    m_modified = false;
    if (m_journal)
        m_journal->saved(); // the journal's edits are in the file now
}

void Workbook::saveCopyAs(const QString &path) const
{
    // No lock and no backup; the workbook's own path and modified flag stay as they are.
    writeFileAtomically(path, [this](QIODevice &file) { xls::writeWorkbook(*this, file); }, false);
}

} // namespace veltor

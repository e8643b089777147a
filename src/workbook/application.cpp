/*
 * An in-process model of a spreadsheet application. One running instance per process sits in a
 * function-local static shared_ptr: attach hands it out, create replaces it, and quit empties it.
 * Each instance's Workbooks owns the open Workbook objects and keeps a raw pointer to the active
 * one.
 */
#include "workbook/application.h"

#include "workbook/error.h"

#include <QFileInfo>

namespace veltor {

namespace {
std::shared_ptr<Application> &running()
{
    // The static keeps the running instance alive; other holders keep a detached instance alive
    // after quit.
    static std::shared_ptr<Application> instance;
    return instance;
}
} // namespace

std::shared_ptr<Application> Application::attach()
{
    if (!running())
        throw WorkbookError(QStringLiteral("Няма стартирано приложение за работни книги."));
    return running();
}

std::shared_ptr<Application> Application::create()
{
    // Holders of the old instance keep it, now with no workbooks.
    if (running())
        running()->quit();
    running() = std::make_shared<Application>();
    return running();
}

Workbook &Application::activeWorkbook() const
{
    if (!m_workbooks.m_active)
        throw WorkbookError(QStringLiteral("Няма активна работна книга."));
    return *m_workbooks.m_active;
}

void Application::quit()
{
    m_workbooks.closeAll();
    // A quit on an instance that has already been replaced leaves the current running one in
    // place.
    if (running().get() == this)
        running().reset();
}

Workbook *Workbooks::find(const QString &name) const
{
    // Names match in any letter case; the first match wins.
    for (const auto &wb : m_open)
        if (wb->name().compare(name, Qt::CaseInsensitive) == 0)
            return wb.get();
    return nullptr;
}

Workbook &Workbooks::open(const QString &fileName)
{
    const QString canonical = QFileInfo(fileName).absoluteFilePath();
    // Paths are made absolute but not resolved through links, and compared exactly. A file that is
    // already open comes back without becoming active.
    for (const auto &wb : m_open)
        if (QFileInfo(wb->path()).absoluteFilePath() == canonical)
            return *wb;
    // If Workbook::open throws, nothing is added and the active workbook is unchanged.
    m_open.push_back(Workbook::open(fileName));
    m_active = m_open.back().get();
    return *m_active;
}

Workbook &Workbooks::add(std::unique_ptr<Workbook> workbook)
{
    if (workbook->path().isEmpty())
        throw WorkbookError(QStringLiteral("Работната книга няма файл и не може да бъде отворена."));
    // A second workbook with the same name is refused even when its path differs, since lookups go
    // by name.
    if (find(workbook->name()))
        throw WorkbookError(QStringLiteral("Работната книга „%1“ вече е отворена.").arg(workbook->name()));
    m_open.push_back(std::move(workbook));
    m_active = m_open.back().get();
    return *m_active;
}

void Workbooks::activate(const QString &name)
{
    // item throws for an unknown name before the assignment, so the active workbook stays as it
    // was.
    m_active = &item(name);
}

Workbook &Workbooks::item(const QString &name) const
{
    Workbook *wb = find(name);
    if (!wb)
        throw WorkbookError(QStringLiteral("Работната книга „%1“ не е отворена.").arg(name));
    return *wb;
}

void Workbooks::closeAll()
{
    // The active pointer is cleared before the workbooks it points into are destroyed.
    m_active = nullptr;
    m_open.clear();
}

} // namespace veltor

#pragma once

#include "workbook/workbook.h"

#include <QString>
#include <memory>
#include <vector>

namespace veltor {

class Application;

// The open workbooks of the application.
class Workbooks {
public:
    // Opens the file, or returns the workbook when that file is open already.
    Workbook &open(const QString &fileName);
    // Takes a workbook made in memory (it needs its path set, so that it has a name) as
    // open and active, as if it had been opened from that path.
    Workbook &add(std::unique_ptr<Workbook> workbook);
    // Makes the workbook with this file name ("Baza.xls") the active one.
    void activate(const QString &name);
    Workbook &item(const QString &name) const;
    int count() const { return int(m_open.size()); }
    void closeAll();

private:
    friend class Application;
    Workbook *find(const QString &name) const;
    std::vector<std::unique_ptr<Workbook>> m_open;
    Workbook *m_active = nullptr;
};

// The spreadsheet application of this process; the start window creates it and the
// editors attach to it.
class Application {
public:
    // The running instance; throws WorkbookError when none runs in this process yet.
    static std::shared_ptr<Application> attach();
    // Creates the instance, invisible, and makes it the running one.
    static std::shared_ptr<Application> create();

    Workbooks &workbooks() { return m_workbooks; }
    // Throws WorkbookError when no workbook is active.
    Workbook &activeWorkbook() const;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool displayAlerts() const { return m_displayAlerts; }
    void setDisplayAlerts(bool on) { m_displayAlerts = on; }

    // Ends the instance: closes every workbook without saving and detaches it.
    void quit();

private:
    Workbooks m_workbooks;
    bool m_visible = false;
    bool m_displayAlerts = true;
};

} // namespace veltor

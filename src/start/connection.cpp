/*
 * Opens the site folder's workbook inside an application instance: first the instance already
 * running in this process, then a freshly created one. Opening the two sheets confirms the
 * workbook is usable before the connection is handed back.
 */
#include "start/connection.h"

#include "workbook/application.h"
#include "workbook/workbook.h"

namespace veltor {

namespace {
const QString WorkbookName = QStringLiteral("Baza.xls");

WorkbookConnection openIn(std::shared_ptr<Application> application, const QString &siteFolder)
{
    const QString path = siteFolder + QLatin1Char('/') + WorkbookName;
    application->workbooks().open(path);
    // Activation is needed because Workbooks::open returns an already-open file without making it
    // active.
    application->workbooks().activate(WorkbookName);
    Workbook &workbook = application->activeWorkbook();
    // Taking the sheets now makes a workbook without them fail at once.
    workbook.sheet(QStringLiteral("TABLICA"));
    workbook.sheet(QStringLiteral("SABIRANE"));
    return {std::move(application), &workbook};
}
} // namespace

WorkbookConnection connectToWorkbook(const QString &siteFolder)
{
    try {
        return openIn(Application::attach(), siteFolder);
    } catch (const std::exception &) {
        // Any exception from attach or from the first open lands here. create quits the old
        // instance first, and a second failure propagates to the caller.
        return openIn(Application::create(), siteFolder);
    }
}

} // namespace veltor

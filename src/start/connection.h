#pragma once

#include <QString>
#include <memory>

namespace veltor {

class Application;
class Workbook;

// The start window's hold on the workbook for the program's lifetime.
struct WorkbookConnection {
    std::shared_ptr<Application> application;
    Workbook *workbook = nullptr;
};

// Attaches to the running spreadsheet application, opens Baza.xls from the site folder,
// activates it and takes the sheets TABLICA and SABIRANE; after any failure it creates a new
// application and tries once more. A failure of the second attempt is thrown (WorkbookError).
WorkbookConnection connectToWorkbook(const QString &siteFolder);

} // namespace veltor

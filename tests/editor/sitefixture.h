#pragma once

#include "variants/variant.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace veltor {

class Application;
class Workbook;
class Sheet;

// A small site in a temporary folder: the workbook lives in memory inside a fresh spreadsheet
// application (as if Baza.xls had been opened from the folder), the picture folders hold the
// placeholder, the header picture and the link picture.
//
// Both catalogue sheets get three types: "Мебели" at column 1 with "Стол", "Маса";
// "Лампи" at column 7 with "Нощна", "Лампион", "Аплик"; "Килими" at column 13 with no objects.
class SiteFixture {
public:
    SiteFixture();
    ~SiteFixture();

    QString folder() const { return m_dir.path(); }
    QString pictureFolder(const Variant &v) const;
    Workbook &workbook() const { return *m_workbook; }
    Sheet &sheet(const QString &name) const;
    Sheet &catalogue(const Variant &v) const { return sheet(v.catalogueSheet); }
    Sheet &settings(const Variant &v) const { return sheet(v.settingsSheet); }
    std::shared_ptr<Application> application() const { return m_application; }

    // A picture file of the given pixel size (JPEG content whatever the name says).
    static void writePicture(const QString &path, const QSize &size, Qt::GlobalColor colour = Qt::darkGreen);

private:
    QTemporaryDir m_dir;
    std::shared_ptr<Application> m_application;
    Workbook *m_workbook = nullptr;
};

} // namespace veltor

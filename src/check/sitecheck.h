#pragma once

#include "pictures/webpicture.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace veltor {

class Workbook;
struct Variant;

// One thing the check found, told as the user knows the site: the type and the object by
// their names, what is wrong, what to do. Coordinates let the window select the object.
struct Finding {
    enum class Kind {
        MissingPicture,    // a file the page refers to is not in the picture folder
        NotAPicture,       // the file is there but no picture
        NotJpeg,           // a picture under a .JPG name in another format
        Oversized,         // over the web limit in pixels or bytes
        Rotated,           // shown upright only by its EXIF orientation
        PersonalData,      // GPS position, serial number, owner name
        LinkWithoutSlash,  // server path + file name run together
        MissingLocalPage,  // a link to a page of the site folder that is not there
        DuplicateName,     // two objects (or types) of the same name
        NearLimit,         // near the number of types or objects the site can hold
        NumericReferences, // characters the page writes as &#...; (information)
        Orphans,           // pictures no object refers to
    };
    enum class Severity { Error, Warning, Information };

    Kind kind;
    Severity severity;
    QString typeName;    // empty for the whole site
    QString objectName;  // empty for a type or the whole site
    int typeColumn = 0;  // first column of the type's block; 0 for the whole site
    int row = 0;         // the object's row; 0 for a type or the whole site
    int slot = 0;        // picture slot 1 to 4 when the finding is about one
    QStringList files;   // names in the picture folder the finding is about
    QString what;
    QString todo;

    // "Вид „Столове“, обект „Стол Виена“" or "Сайтът": the finding's subject for a reader.
    QString subject() const;
    // The fix can put it right without asking: scaling, turning upright, removing metadata,
    // writing JPEG under a JPEG name.
    bool fixable() const;
};

struct CheckReport {
    QList<Finding> findings;
    qint64 orphanBytes = 0;
    QStringList orphans; // file names in the picture folder

    // Something to fix: any finding but information.
    bool needsFixing() const;
};

// Checks the variant's site: its catalogue and settings sheets of `workbook` (as they are
// in memory, nothing is written) and the picture folder in `siteFolder`. Pictures are read
// from their headers and metadata only. Throws WorkbookError when a sheet is missing.
CheckReport checkSite(const Workbook &workbook, const Variant &variant, const QString &siteFolder,
                      const WebLimits &limits);

// A readable size: "2,3 MB", "480 KB".
QString byteSizeText(qint64 bytes);

} // namespace veltor

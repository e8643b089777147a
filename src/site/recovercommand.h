#pragma once

#include <QString>

class QTextStream;

namespace veltor {

// `veltor --recover [--site DIR]`: brings back the unsaved edits that a crash left in the
// workbook's edit journal and saves the workbook, or says that there are none (both exit 0).
// A journal or workbook that cannot be read or saved: a Bulgarian message, exit 1.
int recoverSite(const QString &siteFolder, QTextStream &out, QTextStream &err);

} // namespace veltor

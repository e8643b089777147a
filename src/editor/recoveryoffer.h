#pragma once

#include <QString>

namespace veltor {

class Dialogs;
class Workbook;

// On opening a workbook whose edit journal was left by a crash, a kill or a power loss:
// asks the user whether to bring the unsaved edits back. Yes: they are applied and the
// workbook is saved; no: the workbook and the pictures stay as saved and the journal is
// kept under another name. Nothing is asked when there is no such journal.
void offerRecovery(Dialogs &dialogs, Workbook &workbook, const QString &siteFolder);

} // namespace veltor

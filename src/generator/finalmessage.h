#pragma once

#include <QString>

namespace veltor {

struct Variant;

// The message that ends a generation run, the same in the editor and without a window.
QString finalMessageTitle();
// What a run found against what was there before it.
struct GenerationOutcome {
    bool cellsChanged = true; // the run changed a cell of the workbook
    bool pageSame = false;    // the page file already held exactly the page's bytes
};

// `fileName` is the name the user gave, without ".html"; lines are separated by CR LF. A
// run that found the page as it was says so after the usual lines, and also that the
// workbook is unchanged when it is.
QString finalMessageText(const Variant &variant, const QString &fileName, const GenerationOutcome &outcome = {});

} // namespace veltor

#pragma once

#include <QString>

namespace veltor {

struct Variant;

// The message that ends a generation run, the same in the editor and without a window.
QString finalMessageTitle();
// `fileName` is the name the user gave, without ".html"; lines are separated by CR LF.
QString finalMessageText(const Variant &variant, const QString &fileName);

} // namespace veltor

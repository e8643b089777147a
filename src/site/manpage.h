#pragma once

#include <QString>

namespace veltor {

// The manual page veltor(1) in roff, UTF-8: the usage and the options from the command
// line's own option list, then the site folder, the exit status and the files.
QString manPage();

} // namespace veltor

#pragma once

namespace veltor::xls {

// Starts libgsf once per process and takes its GLib messages: on a damaged file it logs
// "CRITICAL" lines of its own before it returns the error we turn into a clear message.
// They go to the logging category "veltor.libgsf", off unless a debug run asks for it
// (QT_LOGGING_RULES="veltor.libgsf.debug=true"); other GLib messages go on as before.
void prepareGsf();

} // namespace veltor::xls

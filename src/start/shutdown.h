#pragma once

class QApplication;

namespace veltor {

// The end of a session (logout, shutdown: the session manager asks to save) and a request
// to stop (SIGTERM, SIGHUP, SIGINT) save every open editor's workbook, as closing it does;
// a request to stop then closes the windows and quits.
void saveOnSessionEnd(QApplication &app);

} // namespace veltor

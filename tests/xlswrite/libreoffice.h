#pragma once

// What LibreOffice Calc makes of a workbook: a second independent reader, for what Gnumeric
// cannot tell (how Calc types error values, shows number formats, reads formulas).
#include <QString>
#include <QList>
#include <QStringList>

// Whether LibreOffice's soffice is installed.
bool libreOfficeFound();

// Every non-empty cell of every sheet as Calc reads each of `files` (converted headless to
// its flat XML format in one run, with a user profile of its own, within two minutes): one
// line per cell, "sheet!row,column type value «shown text» formula". The files' names must
// differ apart from their folders. Fails the test on errors.
QList<QStringList> readWithLibreOffice(const QStringList &files);

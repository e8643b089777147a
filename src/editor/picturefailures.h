#pragma once

#include <QObject>
#include <QStringList>

namespace veltor {

class PictureFolder;

// Gathers the failures of the picture folder's copies, removals and renames while a command
// goes on with its next steps, and tells them once the command is over: one message for a
// deletion that could not move a hundred pictures, not a hundred.
class PictureFailures : public QObject {
    Q_OBJECT
public:
    // Becomes `folder`'s failure report.
    PictureFailures(PictureFolder &folder, QObject *parent);

signals:
    // Every failure since the last one told, a line each.
    void failed(const QString &description);

private:
    void add(const QString &description);
    void tell();

    QStringList m_pending;
};

} // namespace veltor

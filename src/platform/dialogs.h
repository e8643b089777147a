#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace veltor {

enum class MessageButtons { Ok, OkCancel };
enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageAnswer { Ok, Cancel };

struct FontChoice {
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontChoice &) const = default;
};

// Every modal question the windows ask goes through here, so that tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box; closing it counts as Cancel (or as OK when OK is the only button).
    virtual MessageAnswer message(const QString &prompt, const QString &title, MessageButtons buttons,
                                  MessageIcon icon) = 0;
    // A message box with OK and one more button captioned `action`; true when the user
    // chose that button, false for OK or closing the box.
    virtual bool messageWithAction(const QString &prompt, const QString &title, MessageIcon icon,
                                   const QString &action) = 0;
    // Opens a local file in the desktop's default program for it (a page: the browser).
    // False when nothing could be started.
    virtual bool openInBrowser(const QString &filePath) = 0;
    // The input box: the typed text, or empty text when cancelled.
    virtual QString input(const QString &prompt, const QString &title, const QString &defaultText) = 0;
    // An open-file dialog. `filter` is in the "description|*.ext|description|*.*" form.
    // Returns the chosen file, or nothing when cancelled.
    virtual std::optional<QString> openFile(const QString &title, const QString &filter,
                                            const QString &fileName) = 0;
    virtual std::optional<QColor> colour(const QColor &initial) = 0;
    virtual std::optional<FontChoice> font(const FontChoice &preset) = 0;
};

// "JPEG Изображение|*.jpg|Всички файлове|*.*" -> "JPEG Изображение (*.jpg);;Всички файлове (*.*)".
QString qtFileFilter(const QString &barFilter);

} // namespace veltor

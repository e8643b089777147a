#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

class QCoreApplication;

namespace veltor {

// The dialogs as the user sees them: Qt's message box, input, file, colour and font dialogs.
class QtDialogs : public Dialogs {
public:
    // Dialogs open over the active window, or over `fallbackParent` when none is active.
    explicit QtDialogs(QWidget *fallbackParent = nullptr) : m_fallbackParent(fallbackParent) {}

    MessageAnswer message(const QString &prompt, const QString &title, MessageButtons buttons,
                          MessageIcon icon) override;
    bool messageWithAction(const QString &prompt, const QString &title, MessageIcon icon,
                           const QString &action) override;
    bool openInBrowser(const QString &filePath) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    std::optional<QString> openFile(const QString &title, const QString &filter, const QString &fileName) override;
    std::optional<QColor> colour(const QColor &initial) override;
    std::optional<FontChoice> font(const FontChoice &preset) override;

private:
    QWidget *parent() const;
    QPointer<QWidget> m_fallbackParent;
};

// Loads Qt's own Bulgarian translations so that standard buttons and dialogs speak Bulgarian.
// Returns false when the translation files are not installed.
bool installBulgarianTranslations(QCoreApplication &app);

} // namespace veltor

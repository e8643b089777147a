#pragma once

#include "platform/dialogs.h"

#include <stdexcept>

namespace veltor {

// A cancelled dialog while the cancellation setting is on.
class DialogCancelled : public std::runtime_error {
public:
    DialogCancelled() : std::runtime_error("Отказано от потребителя.") {}
};

// The one shared dialog of an editor: its settings carry over from one command to the next
// (the cancellation setting, the last file name, the last colour and font).
class CommonDialog {
public:
    explicit CommonDialog(Dialogs &dialogs) : m_dialogs(dialogs) {}

    bool cancelError = false;
    QString fileName;
    int colourNumber = 0; // blue-green-red, as the platform numbers colours
    FontChoice font;

    // The chosen file name, or empty text when cancelled with the setting off.
    // Throws DialogCancelled when cancelled with the setting on.
    QString showOpen(const QString &title, const QString &filter);
    // Offers the colour chosen last; false when cancelled, whatever the cancellation setting:
    // a colour the user did not choose must never be stored.
    bool showColour();
    // Presets from `font`; the same cancellation rule.
    void showFont();

    Dialogs &dialogs() const { return m_dialogs; }

private:
    Dialogs &m_dialogs;
};

QColor colourFromNumber(long number);
long numberFromColour(const QColor &colour);

} // namespace veltor

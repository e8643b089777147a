/*
 * Runs the editor's shared dialog through the injected Dialogs and keeps each accepted choice in
 * the public fields, so the next command starts from it. A cancel either throws DialogCancelled or
 * leaves the fields unchanged, and colours convert to and from a packed number.
 */
#include "platform/commondialog.h"

namespace veltor {

QString CommonDialog::showOpen(const QString &title, const QString &filter)
{
    const auto chosen = m_dialogs.openFile(title, filter, fileName);
    if (!chosen) {
        if (cancelError)
            throw DialogCancelled();
        return QString();
    }
    fileName = *chosen;
    return fileName;
}

bool CommonDialog::showColour()
{
    const auto chosen = m_dialogs.colour(colourFromNumber(colourNumber));
    if (!chosen)
        return false;
    colourNumber = int(numberFromColour(*chosen));
    return true;
}

void CommonDialog::showFont()
{
    const auto chosen = m_dialogs.font(font);
    if (!chosen) {
        if (cancelError)
            throw DialogCancelled();
        return;
    }
    font = *chosen;
}

QColor colourFromNumber(long number)
{
    // Red is the low byte and blue the third: 0x0000FF gives pure red, 0xFF0000 pure blue.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

long numberFromColour(const QColor &colour)
{
    return long(colour.red()) | (long(colour.green()) << 8) | (long(colour.blue()) << 16);
}

} // namespace veltor

/*
 * Fits a single-line title box to its text by shrinking the font it shows, while the font last set
 * from outside stays recorded as the stored font. Edits, resizes, focus loss and font changes all
 * call fit(). fit() changes the shown font through setFont, which raises a FontChange event, so
 * the m_fitting flag tells changeEvent to leave the stored font alone while a fit is running.
 */
#include "editor/titlebox.h"

#include <QEvent>
#include <QFontMetricsF>
#include <cmath>

namespace veltor {

namespace {
// QLineEdit sizes itself to 17 'x' of its font; what it adds to that is its frame and margins.
constexpr int HintCharacters = 17;
} // namespace

TitleBox::TitleBox(QWidget *parent) : TextBox(parent), m_stored(font())
{
    connect(this, &QLineEdit::textChanged, this, [this] { fit(); });
}

QSize TitleBox::sizeHint() const
{
    return {TextBox::sizeHint().width(), m_measure.sizeHint().height()};
}

int TitleBox::textRoom() const
{
    const int chrome = TextBox::sizeHint().width() - fontMetrics().horizontalAdvance(QLatin1Char('x')) * HintCharacters;
    return width() - chrome - 2; // the cursor's own width
}

void TitleBox::fit()
{
    // The setFont call below re-enters fit() through changeEvent; this flag stops that.
    if (m_fitting)
        return;
    m_fitting = true;
    QFont shown = m_stored;
    const double needed = QFontMetricsF(m_stored).horizontalAdvance(text());
    const int room = textRoom();
    bool whole = true;
    if (room > 0 && needed > room && m_stored.pointSizeF() > 0) {
        // First guess, scaled by room/needed and floored to a half point: a 12 pt font, room 200
        // and needed 300 give floor(16)/2 = 8.0 pt.
        double size = std::max(SmallestSize, std::floor(m_stored.pointSizeF() * room / needed * 2) / 2);
        shown.setPointSizeF(size);
        // Metrics do not scale exactly with the size: step down until it fits.
        while (size > SmallestSize && QFontMetricsF(shown).horizontalAdvance(text()) > room) {
            size = std::max(SmallestSize, size - 0.5);
            shown.setPointSizeF(size);
        }
        whole = QFontMetricsF(shown).horizontalAdvance(text()) <= room;
    }
    if (shown != font())
        setFont(shown);
    // The tool tip is empty only when the text is shown whole in the stored font.
    setToolTip(shown == m_stored && whole ? QString() : text());
    if (!whole && !hasFocus())
        setCursorPosition(0);
    m_fitting = false;
}

void TitleBox::changeEvent(QEvent *event)
{
    TextBox::changeEvent(event);
    // A font set from outside becomes the new stored font; one set by fit() itself does not.
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_stored = font();
        m_measure.setFont(m_stored);
        fit();
    }
}

void TitleBox::resizeEvent(QResizeEvent *event)
{
    TextBox::resizeEvent(event);
    fit();
}

void TitleBox::focusOutEvent(QFocusEvent *event)
{
    TextBox::focusOutEvent(event);
    fit();
}

} // namespace veltor

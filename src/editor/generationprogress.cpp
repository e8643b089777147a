/*
 * Counts the run's steps and moves the dialog's bar at most every 50 ms while painting stays off;
 * finish, called directly or by the destructor, hides the dialog and turns painting back on.
 */
#include "editor/generationprogress.h"

#include <QCoreApplication>

namespace veltor {

GenerationProgress::GenerationProgress(QWidget *window, int steps)
    : m_window(window),
      m_dialog(QStringLiteral("Обновяване на типовете и обектите и създаване на страницата…"), QString(), 0,
               std::max(steps, 1), window)
{
    m_dialog.setWindowTitle(QStringLiteral("СЪЗДАВА HTML"));
    m_dialog.setMinimumDuration(400);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_window->setUpdatesEnabled(false);
    m_sinceEvents.start();
}

void GenerationProgress::step()
{
    ++m_steps;
    // Steps are counted even between updates, so the next update shows every step so far.
    if (m_finished || m_sinceEvents.elapsed() < 50)
        return;
    // Capped, since more steps may come than the constructor's count.
    m_dialog.setValue(std::min(m_steps, m_dialog.maximum()));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceEvents.restart();
}

void GenerationProgress::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_dialog.hide();
    m_window->setUpdatesEnabled(true);
}

} // namespace veltor

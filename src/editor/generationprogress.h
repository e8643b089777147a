#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

namespace veltor {

// The progress of one "СЪЗДАВА HTML" run over a large catalogue: a dialog that appears when
// the run takes a moment, and events handled every 50 ms so the window keeps painting while
// the user's input waits until the run is over. The window itself does not repaint
// meanwhile: repainting it at every step would cost more than the run.
class GenerationProgress {
public:
    GenerationProgress(QWidget *window, int steps);
    ~GenerationProgress() { finish(); }
    GenerationProgress(const GenerationProgress &) = delete;
    GenerationProgress &operator=(const GenerationProgress &) = delete;

    void step();
    // Closes the dialog and lets the window repaint again; the messages that follow the run
    // must not sit under a progress dialog.
    void finish();

    // Whether cells changed before the shared refresh ran (the walk's selections), for the
    // final message.
    void noteCellsChanged(bool changed) { m_cellsChanged = m_cellsChanged || changed; }
    bool cellsChanged() const { return m_cellsChanged; }

private:
    QWidget *m_window;
    QProgressDialog m_dialog;
    QElapsedTimer m_sinceEvents;
    int m_steps = 0;
    bool m_finished = false;
    bool m_cellsChanged = false;
};

} // namespace veltor

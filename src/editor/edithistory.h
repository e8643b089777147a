#pragma once

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;

namespace veltor {

// Undo and redo as the user reaches them: two small buttons ("Отмени", "Върни") and the
// keys Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z anywhere in the window, also inside a text box,
// whose own undo would otherwise take the keys and undo only its text.
class EditHistory : public QObject {
    Q_OBJECT
public:
    explicit EditHistory(QWidget *window);

    QPushButton *undoButton() const { return m_undo; }
    QPushButton *redoButton() const { return m_redo; }
    // Enables the buttons by what the journal holds.
    void setAvailable(bool canUndo, bool canRedo);

signals:
    void undoRequested();
    void redoRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QPushButton *m_undo;
    QPushButton *m_redo;
};

} // namespace veltor

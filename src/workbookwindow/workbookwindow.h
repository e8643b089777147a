#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace veltor {

class Dialogs;
class FlatStyle;
class MemoBox;
class Sheet;
class SheetView;
class Workbook;

// The workbook window behind the editor's "EXCEL" button: every sheet of the open workbook
// as a grid over the same cells the editor works on. Edits go through the engine's normal
// write path; the editor hears of them through `cellsChanged`.
class WorkbookWindow : public QWidget {
    Q_OBJECT
public:
    // `owner` is the editor: the window belongs to it and hides with it.
    WorkbookWindow(Workbook &workbook, Dialogs &dialogs, QWidget *owner);

    // "B11" on the current sheet or "SABIRANE!A8"; a message for anything else.
    bool goTo(const QString &address);
    // The next or previous cell, over all sheets in workbook order, whose text holds the text
    // of the find box (letter case ignored). False, with a note in the status line, when none.
    bool findNext();
    bool findPrevious();
    void openFind();

    SheetView *currentView() const;
    // The current cell as "SHEET!A1".
    QString currentAddress() const;
    // Opens the multi-line editor on the current cell.
    void openLongEditor();
    // Shows what the file is now: name, size, last save; and repaints cells changed elsewhere.
    void refreshStatus();

signals:
    void cellsChanged(const veltor::Sheet *sheet);
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void addSheetTab(Sheet &sheet);
    SheetView *viewAt(int index); // made on first use
    void showCurrentCell();
    void writeEditLine();
    void writeLongEditor();
    void closeLongEditor();
    bool find(int direction);
    void select(int sheetIndex, int row, int column);
    void refused(const QString &description);
    void note(const QString &text);

    Workbook &m_workbook;
    Dialogs &m_dialogs;
    QWidget *m_owner;
    QLineEdit *m_address, *m_editLine, *m_findText;
    QPushButton *m_longButton;
    QWidget *m_longPanel, *m_findBar;
    QLabel *m_longCell, *m_status, *m_note;
    MemoBox *m_longText;
    QTabWidget *m_tabs;
    QList<Sheet *> m_sheets; // in tab order
    FlatStyle *m_flatStyle; // of the edit lines and the grids' scroll bars
    QTimer *m_statusTimer;
    QPoint m_longEditing; // column and row of the cell in the multi-line editor
    int m_longSheet = -1;
};

} // namespace veltor

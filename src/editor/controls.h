#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <functional>

namespace veltor {

// The editor's controls raise their handler both when the user changes them and when the
// program does, the way the editor relies on: setting a box's text runs its change handler
// (only when the text differs), selecting a list entry runs the list's click handler (only
// when the selection moves), setting an option or check box runs its click handler (only when
// its value changes). Program changes call the handler directly, so a failure inside it
// reaches the procedure that made the change. User changes are announced by `userChanged`,
// which the window connects to its guarded handler.

class TextBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onChange;
    void assign(const QString &text);
signals:
    void userChanged();
};

// A multi-line text box whose text, like a Windows text box's, separates lines with CR LF:
// the cells keep the line breaks the page composition expects and other tools write.
// QPlainTextEdit shows LF only, so a box's text is converted on the way in and out.
// QPlainTextEdit announces every setPlainText, even of the same text; this one only real changes.
class MemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoBox(QWidget *parent = nullptr);
    std::function<void()> onChange;
    QString text() const;
    void assign(const QString &text);
    // Shows the text without running the change handler.
    void display(const QString &text);
    // Replaces every double quote by two backquotes through assign, keeping the cursor
    // after the character it was after.
    void cleanQuotes();
signals:
    void userChanged();

private:
    bool m_assigning = false;
};

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);
    std::function<void()> onClick;
    // Selects entry `index`; throws EditorFailure when there is no such entry.
    void setListIndex(int index);
    // Selects entry `index` (or none) without running the click handler.
    void showIndex(int index);
    int listIndex() const { return currentRow(); }
    void clearList();
    void addEntry(const QString &text);
    void addEntries(const QStringList &texts);
    // The text of entry `index`, empty text when there is none.
    QString entry(int index) const;
signals:
    void userClicked();

private:
    bool m_programChange = false;
    bool m_userChosen = false; // the current entry was chosen by the user
};

class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(const QString &caption, QWidget *parent = nullptr);
    std::function<void()> onClick;
signals:
    void userClicked();
};

// Option buttons of one group: at most one is selected, and all may be clear.
class OptionGroup {
public:
    void add(OptionButton *b);
    // Selects `b`; raises its click only when it was not selected yet.
    void select(OptionButton *b);
    void clear(OptionButton *b);
    void clearAll();
    OptionButton *selected() const;
    // For a user click: select `b` without raising (the caller raises).
    void selectQuietly(OptionButton *b);

private:
    QList<OptionButton *> m_buttons;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    std::function<void()> onClick;
    // Sets the value; raises the click only when the value changes.
    void setValue(bool checked);
signals:
    void userClicked();
};

} // namespace veltor

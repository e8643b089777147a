#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace veltor {

// Dialogs for tests: answers are queued beforehand and every call is recorded, so a test can
// assert the exact prompts, titles, buttons and filters. An unqueued message box answers OK
// (a box with an action button too), an unqueued file, colour or font dialog is cancelled, an
// unqueued input box returns its default. Nothing is opened in a browser: the files asked
// for are recorded.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, MessageWithAction, Input, OpenFile, Colour, Font };
    struct Call {
        Kind kind;
        QString prompt; // message and input prompt; the file dialog's start file name
        QString title;
        MessageButtons buttons = MessageButtons::Ok;
        MessageIcon icon = MessageIcon::None;
        QString filter; // open-file filter; the input box's default; the action button's caption
    };

    void answerMessage(MessageAnswer a) { m_messages.enqueue(a); }
    // For a box with an action button: true chooses the action.
    void answerAction(bool chooseAction) { m_actions.enqueue(chooseAction); }
    // What openInBrowser answers (true unless told otherwise).
    void setBrowserStarts(bool starts) { m_browserStarts = starts; }
    const QStringList &openedInBrowser() const { return m_opened; }
    void answerInput(const QString &text) { m_inputs.enqueue(text); }
    void answerOpenFile(const std::optional<QString> &file) { m_files.enqueue(file); }
    void answerColour(const std::optional<QColor> &c) { m_colours.enqueue(c); }
    void answerFont(const std::optional<FontChoice> &f) { m_fonts.enqueue(f); }

    const QList<Call> &calls() const { return m_calls; }
    QList<Call> takeCalls() { return std::exchange(m_calls, {}); }
    // Answers queued but never asked for: a test that queues one expects the dialog.
    int unusedAnswers() const
    {
        return int(m_messages.size() + m_actions.size() + m_inputs.size() + m_files.size() + m_colours.size() + m_fonts.size());
    }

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
    QList<Call> m_calls;
    QQueue<MessageAnswer> m_messages;
    QQueue<bool> m_actions;
    QStringList m_opened;
    bool m_browserStarts = true;
    QQueue<QString> m_inputs;
    QQueue<std::optional<QString>> m_files;
    QQueue<std::optional<QColor>> m_colours;
    QQueue<std::optional<FontChoice>> m_fonts;
};

} // namespace veltor

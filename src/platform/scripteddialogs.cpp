/*
 * Answers each dialog from its own queue in call order and records the call first. Call's prompt
 * and filter fields are reused for whatever text each kind carries. openInBrowser is recorded in
 * its own list, not in calls.
 */
#include "platform/scripteddialogs.h"

namespace veltor {

MessageAnswer ScriptedDialogs::message(const QString &prompt, const QString &title, MessageButtons buttons,
                                       MessageIcon icon)
{
    m_calls.append({Kind::Message, prompt, title, buttons, icon, {}});
    if (m_messages.isEmpty())
        return MessageAnswer::Ok;
    const MessageAnswer a = m_messages.dequeue();
    // The answer is dequeued even for an OK-only box, which always answers OK, so a queued Cancel
    // is used up there.
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : a;
}

bool ScriptedDialogs::messageWithAction(const QString &prompt, const QString &title, MessageIcon icon,
                                        const QString &action)
{
    m_calls.append({Kind::MessageWithAction, prompt, title, MessageButtons::Ok, icon, action});
    // An empty queue gives false, the same as choosing OK.
    return !m_actions.isEmpty() && m_actions.dequeue();
}

bool ScriptedDialogs::openInBrowser(const QString &filePath)
{
    m_opened.append(filePath);
    return m_browserStarts;
}

QString ScriptedDialogs::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    m_calls.append({Kind::Input, prompt, title, MessageButtons::OkCancel, MessageIcon::None, defaultText});
    // With nothing queued, the box acts as if the user accepted the default unchanged.
    return m_inputs.isEmpty() ? defaultText : m_inputs.dequeue();
}

std::optional<QString> ScriptedDialogs::openFile(const QString &title, const QString &filter, const QString &fileName)
{
    m_calls.append({Kind::OpenFile, fileName, title, MessageButtons::OkCancel, MessageIcon::None, filter});
    return m_files.isEmpty() ? std::nullopt : m_files.dequeue();
}

std::optional<QColor> ScriptedDialogs::colour(const QColor &initial)
{
    // Records the initial colour's "#rrggbb" name as the prompt.
    m_calls.append({Kind::Colour, initial.name(), {}, MessageButtons::OkCancel, MessageIcon::None, {}});
    return m_colours.isEmpty() ? std::nullopt : m_colours.dequeue();
}

std::optional<FontChoice> ScriptedDialogs::font(const FontChoice &preset)
{
    m_calls.append({Kind::Font, preset.name, {}, MessageButtons::OkCancel, MessageIcon::None, {}});
    return m_fonts.isEmpty() ? std::nullopt : m_fonts.dequeue();
}

} // namespace veltor

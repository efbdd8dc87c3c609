/*
 * Plays back scripted dialog answers. Each dialog call first appends a Shown entry, then takes the
 * front answer from the queue of its kind, so a dialog is recorded even when no answer is left.
 * The queues are separate: the order between a message and a file dialog is not enforced.
 */
#include "ScriptedPrompter.h"

MessageAnswer ScriptedPrompter::message(const QString &text, const QString &title,
                                        MessageButtons buttons, MessageIcon icon)
{
    m_shown.append({Shown::Message, text, title, buttons, icon, false, {}});
    // A box with only an Ok button has nothing to cancel, so it falls back to Ok.
    if (m_messageAnswers.empty())
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    const MessageAnswer a = m_messageAnswers.front();
    m_messageAnswers.pop_front();
    return a;
}

std::optional<QString> ScriptedPrompter::input(const QString &prompt, const QString &title,
                                               const QString &, bool masked)
{
    m_shown.append({Shown::Input, prompt, title, MessageButtons::OkCancel, MessageIcon::None, masked, {}});
    if (m_inputAnswers.empty())
        return std::nullopt;
    const InputAnswer a = m_inputAnswers.front();
    m_inputAnswers.pop_front();
    // A scripted nullopt cancels this one dialog and is used up like any answer.
    if (!a.given)
        return std::nullopt;
    return a.text;
}

QString ScriptedPrompter::openFileName(const QString &title, const QString &filter)
{
    // value(0) turns an empty list into an empty string.
    return openFileNames(title, filter, {}).value(0);
}

QStringList ScriptedPrompter::openFileNames(const QString &title, const QString &,
                                            const QString &startFolder)
{
    m_shown.append({Shown::OpenFile, {}, title, MessageButtons::OkCancel, MessageIcon::None, false,
                    startFolder});
    if (m_fileAnswers.empty())
        return {};
    const QStringList a = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return a;
}

QString ScriptedPrompter::existingDirectory(const QString &title)
{
    QString answer = openFileName(title, {});
    // The call above has just appended an OpenFile entry, so last() is this dialog's.
    m_shown.last().kind = Shown::Directory;
    return answer;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

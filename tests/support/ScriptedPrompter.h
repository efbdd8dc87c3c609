#pragma once
// Test double for the person at the screen: answers dialogs from a script and
// records everything shown (text, title, buttons, icon).

#include "base/Prompter.h"

#include <QList>
#include <QStringList>

#include <deque>

class ScriptedPrompter final : public Prompter
{
public:
    struct Shown
    {
        enum Kind { Message, Input, OpenFile, Directory } kind;
        QString text;
        QString title;
        MessageButtons buttons = MessageButtons::Ok;
        MessageIcon icon = MessageIcon::None;
        bool masked = false;
        QString startFolder; // where a file dialog opens
    };

    // Answers are used in order; a dialog with no scripted answer is cancelled.
    void answerMessage(MessageAnswer a) { m_messageAnswers.push_back(a); }
    void answerInput(std::optional<QString> a)
    {
        m_inputAnswers.push_back({a.has_value(), a.value_or(QString())});
    }
    void answerFile(const QString &path) { m_fileAnswers.push_back({path}); }
    // The files a several-file dialog answers (a one-file dialog takes the first).
    void answerFiles(const QStringList &paths) { m_fileAnswers.push_back(paths); }

    MessageAnswer message(const QString &text, const QString &title, MessageButtons buttons,
                          MessageIcon icon) override;
    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText, bool masked) override;
    QString openFileName(const QString &title, const QString &filter) override;
    QStringList openFileNames(const QString &title, const QString &filter,
                              const QString &startFolder) override;
    QString existingDirectory(const QString &title) override;

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    std::deque<MessageAnswer> m_messageAnswers;
    struct InputAnswer
    {
        bool given;
        QString text;
    };
    std::deque<InputAnswer> m_inputAnswers;
    std::deque<QStringList> m_fileAnswers;
};

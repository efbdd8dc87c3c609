#pragma once
// Every modal message box, input box and file or folder dialog of the program goes
// through this interface, so operations ask the user without knowing any window.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class Prompter
{
public:
    virtual ~Prompter() = default;

    virtual MessageAnswer message(const QString &text, const QString &title,
                                  MessageButtons buttons = MessageButtons::Ok,
                                  MessageIcon icon = MessageIcon::None) = 0;
    // An input box; std::nullopt when cancelled. Masked entries never echo what is typed.
    virtual std::optional<QString> input(const QString &prompt, const QString &title,
                                         const QString &defaultText = {}, bool masked = false) = 0;
    // A file to open; empty when cancelled.
    virtual QString openFileName(const QString &title, const QString &filter = {}) = 0;
    // One or more files to open, in the order the dialog gives them; empty when cancelled.
    // The dialog opens in startFolder (empty: the user's home).
    virtual QStringList openFileNames(const QString &title, const QString &filter = {},
                                      const QString &startFolder = {}) = 0;
    // A folder; empty when cancelled.
    virtual QString existingDirectory(const QString &title) = 0;

    // The window that asks (set through PromptAsker); none: the main window.
    QObject *asker() const { return m_asker; }
    void setAsker(QObject *asker) { m_asker = asker; }

private:
    QPointer<QObject> m_asker;
};

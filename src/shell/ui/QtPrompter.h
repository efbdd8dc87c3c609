#pragma once
// The prompter that shows real Qt dialogs. A dialog belongs to the window that asked
// (PromptAsker), else to the main window; the window that asked comes back to the front
// once its dialog closes.

#include "base/Prompter.h"

#include <QPointer>

class QWidget;

class QtPrompter final : public Prompter
{
public:
    explicit QtPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    MessageAnswer message(const QString &text, const QString &title, MessageButtons buttons,
                          MessageIcon icon) override;
    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText, bool masked) override;
    QString openFileName(const QString &title, const QString &filter) override;
    QStringList openFileNames(const QString &title, const QString &filter,
                              const QString &startFolder) override;
    QString existingDirectory(const QString &title) override;

private:
    // The asking window, or the main window; none while minimised: a window manager may
    // keep a minimised window's dialogs out of sight.
    QWidget *owner() const;
    // After a dialog: an asking window other than the main one stays in front of it.
    void bringBack(QWidget *owner) const;

    QPointer<QWidget> m_parent;
};

#pragma once
// Names the window that asks the questions of one scope: every dialog the prompter shows
// meanwhile belongs to that window, and the earlier asker comes back at the scope's end.

#include "base/Prompter.h"

#include <QPointer>

class PromptAsker
{
public:
    PromptAsker(Prompter &prompter, QObject *asker) : m_prompter(prompter), m_previous(prompter.asker())
    {
        prompter.setAsker(asker);
    }
    ~PromptAsker() { m_prompter.setAsker(m_previous); }
    PromptAsker(const PromptAsker &) = delete;
    PromptAsker &operator=(const PromptAsker &) = delete;

private:
    Prompter &m_prompter;
    QPointer<QObject> m_previous;
};

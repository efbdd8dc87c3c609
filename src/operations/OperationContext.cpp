/*
 * Bundles what an operation works with and gives it short ways to ask and tell the user through
 * the prompter. It owns none of these objects: it keeps references, so each must outlive it. The
 * time helpers work in whole seconds since midnight, and an operation keeps the start value
 * itself.
 */
#include "operations/OperationContext.h"

#include "base/Clock.h"
#include "base/Settings.h"
#include "library/LibraryNames.h"
#include "operations/CheckOperationAccess.h"
#include "operations/MainWindowPort.h"
#include "operations/StoreStartFolder.h"

#include <cmath>

using namespace Qt::StringLiterals;

OperationContext::OperationContext(const Settings &settings_, LibraryConnection &connection_,
                                   FileStore &store_, Prompter &prompter_, Clock &clock_,
                                   MainWindowPort &window_)
    : settings(settings_), connection(connection_), store(store_), prompter(prompter_),
      clock(clock_), window(window_)
{
}

void OperationContext::tell(const QString &text) const
{
    prompter.message(text, settings.ApplicationTitle, MessageButtons::Ok, MessageIcon::None);
}

void OperationContext::tellCaptioned(const QString &text, MessageIcon icon) const
{
    prompter.message(text, Caption, MessageButtons::Ok, icon);
}

void OperationContext::tellFailure(const QString &text) const
{
    prompter.message(text, Caption, MessageButtons::Ok, MessageIcon::Critical);
}

bool OperationContext::confirm(const QString &question) const
{
    // Any answer but Yes counts as a refusal.
    return prompter.message(question, Caption, MessageButtons::YesNo, MessageIcon::Warning) ==
           MessageAnswer::Yes;
}

bool OperationContext::granted(const QString &requiredCode) const
{
    return CheckOperationAccess(prompter, settings.ApplicationTitle, requiredCode);
}

QStringList OperationContext::pickFilesToStore() const
{
    const QStringList picked =
        prompter.openFileNames(u""_s, u"所有文件 (*.*)"_s, StoreStartFolder::folder());
    StoreStartFolder::remember(picked);
    return picked;
}

QString OperationContext::typedText() const
{
    const QString text = window.text1();
    // The hint counts as nothing typed, so a folder cannot be created under the hint's own text.
    return text == LibraryNames::NotePlaceholder ? QString() : text;
}

int OperationContext::secondsNow() const
{
    // Rounded down: 36000.9 gives 36000.
    return static_cast<int>(std::floor(clock.secondsSinceMidnight()));
}

int OperationContext::secondsSince(int start) const
{
    // The end is rounded down by secondsNow just as the start was, so both ends are whole seconds.
    return static_cast<int>(Clock::elapsed(start, secondsNow()));
}

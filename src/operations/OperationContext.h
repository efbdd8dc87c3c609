#pragma once
// What every library operation works with, and the few ways it talks to the user:
// plain messages titled with ApplicationTitle, captioned ones titled
// "vossfelArdune", Yes/No confirmations, and failure messages.

#include "base/Outcome.h"
#include "base/Prompter.h"
#include "operations/MainWindowPort.h"

#include <QString>

#include <optional>

class Clock;
class FileStore;
class LibraryConnection;
struct Settings;

class OperationContext
{
public:
    static inline const QString Caption = QStringLiteral("vossfelArdune");
    static inline const QString NoAccess = QStringLiteral("权限不够，不能进行此项操作！");

    OperationContext(const Settings &settings, LibraryConnection &connection, FileStore &store,
                     Prompter &prompter, Clock &clock, MainWindowPort &window);

    const Settings &settings;
    LibraryConnection &connection;
    FileStore &store;
    Prompter &prompter;
    Clock &clock;
    MainWindowPort &window;

    // OK button, no icon, the application's title.
    void tell(const QString &text) const;
    // Titled "vossfelArdune".
    void tellCaptioned(const QString &text, MessageIcon icon) const;
    // A failure: error icon, titled "vossfelArdune".
    void tellFailure(const QString &text) const;
    // Yes/No with the warning icon, titled "vossfelArdune"; true only for Yes.
    bool confirm(const QString &question) const;
    // The access code of the setting; false when refused (already told).
    bool granted(const QString &requiredCode) const;

    // The files picked for a store, the dialog opening in the folder picked from last time.
    QStringList pickFilesToStore() const;

    // Text1, or empty when it is empty or holds the hint as text.
    QString typedText() const;
    // A short store call, run off the window thread; returns what the call returns.
    template <typename Call>
    auto offWindow(Call call) const -> decltype(call())
    {
        std::optional<decltype(call())> result;
        window.runQuietly([&] { result.emplace(call()); });
        return std::move(*result);
    }

    // Seconds since midnight, to the second, for the closing messages.
    int secondsNow() const;
    int secondsSince(int start) const;
};

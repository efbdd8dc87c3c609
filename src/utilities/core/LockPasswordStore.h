#pragma once
// The folder-lock password in the user's program settings (application
// "vossfel bxs 0.0.1", section "_System"): "_ ps" holds its salted hash, never the
// password itself; "_ShowSelect" is written at set-up.

#include "base/Outcome.h"

#include <QString>

class LockPasswordStore
{
public:
    static QString applicationName();

    // True when a lock password has been set up.
    bool isSet() const;
    // Stores the password's hash; a settings store that cannot be written fails.
    Status setUp(const QString &password);
    // True when typed is the lock password. A value an older build stored in clear
    // is accepted once and then replaced by its hash.
    bool verify(const QString &typed);

    // The stored text of "_ ps" (for tests and for moving settings).
    QString storedValue() const;

private:
    void write(const QString &key, const QString &value, Status &status);
};

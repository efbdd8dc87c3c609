#pragma once
// The folder-lock password in the user's program settings (application
// "vossfel bxs 0.0.1", section "_System"): "_ ps" holds its salted hash, never the
// password itself; "_ShowSelect" is written at set-up. The settings file is read and
// written as text, so a value in it is never deserialized: a "_ ps" that is not a plain
// text, or not a value of ours, counts as no password at all.

#include "base/Outcome.h"
#include "utilities/core/PasswordHash.h"

#include <QString>

class LockPasswordStore
{
public:
    // iterations: what a new hash is made with (tests make cheap ones).
    explicit LockPasswordStore(int iterations = PasswordHash::DefaultIterations);

    static QString applicationName();
    // The settings file (here, where native settings are an ini file).
    static QString fileName();

    // True when a lock password of ours is stored.
    bool isSet() const;
    // Stores the password's hash; a settings store that cannot be written fails.
    Status setUp(const QString &password);
    // True when typed is the lock password. A value an older build stored in clear
    // is accepted once and then replaced by its hash.
    bool verify(const QString &typed);

    // The text of "_ ps" when it is a plain text (for tests and for moving settings).
    QString storedValue() const;

private:
    enum class Stored
    {
        Nothing, // absent, empty, not a plain text, or not a value of ours
        Hash,
        Clear, // an older build's password in clear
    };
    static Stored kindOf(const QString &value);
    Status write(const QString &hash, bool setUp);

    int m_iterations;
};

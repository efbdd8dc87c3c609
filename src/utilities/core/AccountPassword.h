#pragma once
// Changes the account's password in name, where it equals the one given: one
// parameterised statement whose affected-row count decides.

#include "shell/core/Outcome.h"

#include <QString>

class LibraryConnection;

namespace AccountPassword {

// True when the row was changed; false when the account has no row with that
// password; a failure when the database could not be reached or written.
Outcome<bool> change(LibraryConnection &connection, const QString &account, const QString &current,
                     const QString &replacement);

} // namespace AccountPassword

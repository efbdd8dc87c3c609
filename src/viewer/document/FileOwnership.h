#pragma once
// Whether an account may write a stored file back: it has a row of its own in lbname
// under that name that is not a copy someone shared with it ("分享").

#include "shell/core/Outcome.h"

#include <QString>

class LibraryConnection;

namespace FileOwnership {

Outcome<bool> ownsFile(LibraryConnection &connection, const QString &account, const QString &name);

} // namespace FileOwnership

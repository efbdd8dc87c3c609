#pragma once
// What a failed read or write of the library's tables says. None of them quotes
// the driver, which may echo values the user need not see.

#include <QString>

namespace LibraryMessages {
QString databaseReadFailed();
QString databaseWriteFailed();
QString accountMissing(const QString &account);
} // namespace LibraryMessages

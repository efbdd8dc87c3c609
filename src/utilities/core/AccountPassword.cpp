/*
 * Replaces an account's password with a single UPDATE whose WHERE clause also tests the current
 * one, so check and change cannot come apart and no earlier read is needed.
 */
#include "utilities/core/AccountPassword.h"

#include "shell/core/LibraryConnection.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace AccountPassword {

Outcome<bool> change(LibraryConnection &connection, const QString &account, const QString &current,
                     const QString &replacement)
{
    if (Status connected = connection.ConnectLibrary(); !connected)
        return connected.failure();
    QSqlQuery q(connection.database());
    const bool prepared = q.prepare(u"UPDATE name SET password = ? WHERE us = ? AND password = ?"_s);
    // Values bind by position, so this order must follow the question marks.
    q.addBindValue(replacement);
    q.addBindValue(account);
    q.addBindValue(current);
    if (!prepared || !q.exec()) {
        connection.noteFailure(q.lastError());
        return Failure{u"写入资料库失败，请稍后再试！"_s, 0};
    }
    return q.numRowsAffected() > 0;
}

} // namespace AccountPassword

/*
 * Asks the library database whether an account holds a file of its own under a name, by counting
 * the lbname rows not marked as shared. A failed connection or query comes back as a Failure,
 * which keeps "not the owner" apart from "could not find out".
 */
#include "viewer/document/FileOwnership.h"

#include "shell/core/LibraryConnection.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace FileOwnership {

Outcome<bool> ownsFile(LibraryConnection &connection, const QString &account, const QString &name)
{
    if (Status open = connection.ConnectLibrary(); !open)
        return open.failure();
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // The chain stops at the first failing step, so nothing is bound or run after a failed
    // prepare.
    const bool ran =
        query.prepare(u"SELECT COUNT(*) FROM lbname WHERE us = ? AND name = ? AND lx <> ?"_s) &&
        [&] {
            query.addBindValue(account);
            query.addBindValue(name);
            query.addBindValue(u"分享"_s);
            return query.exec();
        }() &&
        query.next();
    if (!ran) {
        connection.noteFailure(query.lastError());
        return Failure{u"数据库查询失败"_s};
    }
    return query.value(0).toLongLong() > 0;
}

} // namespace FileOwnership

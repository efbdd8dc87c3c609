#pragma once
// One prepared statement on the library connection, with every value bound. Text is
// bound as an empty string rather than a null one (the text columns refuse NULL),
// and a failure tells the connection, so a lost server is reconnected next time.

#include "base/Outcome.h"

#include <QSqlQuery>
#include <QVariant>

class LibraryConnection;

class SqlStatement
{
public:
    SqlStatement(LibraryConnection &connection, const QString &sql);

    SqlStatement &bind(const QString &text);
    SqlStatement &bind(const QVariant &value);

    // Runs it; the failure carries the given plain message.
    Status exec(const QString &failureMessage);
    QSqlQuery &query() { return m_query; }

private:
    LibraryConnection &m_connection;
    QSqlQuery m_query;
    bool m_prepared = false;
};

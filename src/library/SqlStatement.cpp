/*
 * Runs one SQL statement with positional values. A failed prepare is only remembered, and surfaces
 * in exec through the same log line, connection note and Failure as a failed run.
 */
#include "library/SqlStatement.h"

#include "base/LibraryConnection.h"

#include <QLoggingCategory>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcOperationsSql, "vat.operations.sql")
}

SqlStatement::SqlStatement(LibraryConnection &connection, const QString &sql)
    : m_connection(connection), m_query(connection.database())
{
    m_prepared = m_query.prepare(sql);
}

SqlStatement &SqlStatement::bind(const QString &text)
{
    // Each bind call fills the next placeholder, so calls must follow the order of the
    // placeholders in the SQL.
    m_query.addBindValue(text.isNull() ? u""_s : text);
    return *this;
}

SqlStatement &SqlStatement::bind(const QVariant &value)
{
    m_query.addBindValue(value);
    return *this;
}

Status SqlStatement::exec(const QString &failureMessage)
{
    if (m_prepared && m_query.exec())
        return {};
    const QSqlError error = m_query.lastError();
    // The driver's text stays in the log: it may quote values the user need not see.
    qCWarning(lcOperationsSql) << "statement failed:" << error.nativeErrorCode() << error.text();
    m_connection.noteFailure(error);
    return Failure{failureMessage, 0};
}

/*
 * Asks the connection to connect, then opens a transaction on it; begin and commit errors are
 * noted on the connection and come back as a plain Failure.
 */
#include "library/LibraryTransaction.h"

#include "library/LibraryMessages.h"

#include "base/LibraryConnection.h"

LibraryTransaction::LibraryTransaction(LibraryConnection &connection) : m_connection(connection)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected) {
        m_begun = connected;
        return;
    }
    QSqlDatabase db = m_connection.database();
    m_open = db.transaction();
    if (!m_open) {
        m_connection.noteFailure(db.lastError());
        m_begun = Failure{LibraryMessages::databaseWriteFailed(), 0};
    }
}

LibraryTransaction::~LibraryTransaction()
{
    if (m_open)
        m_connection.database().rollback();
}

Status LibraryTransaction::commit()
{
    if (!m_open)
        return m_begun;
    QSqlDatabase db = m_connection.database();
    // Cleared before the attempt: whichever way the commit goes, the destructor then has no
    // transaction left to roll back.
    m_open = false;
    if (db.commit())
        return {};
    m_connection.noteFailure(db.lastError());
    db.rollback();
    return Failure{LibraryMessages::databaseWriteFailed(), 0};
}

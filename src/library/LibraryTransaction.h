#pragma once
// Two writes that must both happen: begun on construction, rolled back unless committed.

#include "base/Outcome.h"

class LibraryConnection;

class LibraryTransaction
{
public:
    explicit LibraryTransaction(LibraryConnection &connection);
    ~LibraryTransaction();
    LibraryTransaction(const LibraryTransaction &) = delete;
    LibraryTransaction &operator=(const LibraryTransaction &) = delete;

    Status begun() const { return m_begun; }
    Status commit();

private:
    LibraryConnection &m_connection;
    Status m_begun;
    bool m_open = false;
};

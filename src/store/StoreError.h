#pragma once
// Kinds of store failure, carried in Failure::code so callers can tell them apart
// (a cancelled transfer from a lost connection) without reading the message.

#include "base/Outcome.h"

enum class StoreError : int
{
    InvalidName = 1,  // not one plain file name
    NotFound,         // no such file in the store
    AlreadyExists,    // the new name of a rename is taken
    CannotTell,       // the store could not say whether a name exists
    BadSettings,      // host, port or folder unusable
    ConnectFailed,    // no connection to the server (control or data)
    LoginRefused,     // user or password refused
    TimedOut,         // the server stopped answering
    ConnectionLost,   // the connection broke during a transfer
    TlsFailed,        // encryption required but not offered, or certificate refused
    StoreFull,        // disk full or quota reached on the store side
    Refused,          // the server or the file system refused the operation
    LocalReadFailed,  // the local source file cannot be read
    LocalWriteFailed, // the local target cannot be written
    Cancelled,        // the caller cancelled the transfer
    Other,
};

inline Failure storeFailure(StoreError kind, QString message)
{
    return Failure{std::move(message), static_cast<int>(kind)};
}

inline StoreError storeErrorOf(const Failure &failure)
{
    return static_cast<StoreError>(failure.code);
}

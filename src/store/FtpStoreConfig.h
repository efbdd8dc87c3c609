#pragma once
// How to reach the FTP store. The password is a secret: never logged, never in a message.

#include <QString>

struct FtpStoreConfig
{
    enum class Tls
    {
        Off,         // never asked for: for a server whose TLS cannot be made to work
        WhenOffered, // used whenever the server offers it, its certificate checked
        Required,    // a server without it is refused before the password goes out
    };

    QString host;
    int port = 21;
    QString user;
    QString password;
    // Active mode (the server connects back) unless the client sits behind NAT.
    bool passive = false;
    // Logged-in connections a batch may store over at once (FtpConnections).
    int connections = 3;
    Tls tls = Tls::WhenOffered;
    // CA bundle (or the server's own certificate) for a certificate the system does not
    // know, as a school's self-signed one; empty uses the system's.
    QString caFile;
    // Code page of the names on a server that does not announce UTF-8 (its Windows
    // clients' code page).
    QString nameEncoding = QStringLiteral("GB18030");
    int connectTimeoutSec = 20;
    // A transfer or reply that makes no progress for this long is given up.
    int stallTimeoutSec = 60;
    // A logged-in connection kept for the next call is closed after this long unused.
    int keptIdleSec = 30;
    // The teacher (AccountName) whose uploads this store makes: all teachers may share one
    // FTP login, so only this tells whose broken-off upload a temporary continues.
    QString account;
    // The journal of broken-off uploads (a file in the user's data folder); empty: uploads
    // always start from the beginning.
    QString resumeJournal;
};

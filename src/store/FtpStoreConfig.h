#pragma once
// How to reach the FTP store. The password is a secret: never logged, never in a message.

#include <QString>

struct FtpStoreConfig
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    // Active mode (the server connects back) unless the client sits behind NAT.
    bool passive = false;
    // TLS is used whenever the server offers it; with this set, a server without it is refused.
    bool requireTls = false;
    // CA bundle for a server certificate the system does not know; empty uses the system's.
    QString caFile;
    int connectTimeoutSec = 20;
    // A transfer or reply that makes no progress for this long is given up.
    int stallTimeoutSec = 60;
};

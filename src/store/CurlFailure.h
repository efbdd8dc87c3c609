#pragma once
// Turns what libcurl reports for a failed FTP call into a plain message and a kind.
// libcurl's own error text is never passed on: it is English and may name the account.

#include "base/Outcome.h"

#include <QString>

#include <curl/curl.h>

class CurlFailure
{
public:
    // `reply` is the server's last FTP reply code (0 if none), `server` is "host:port",
    // `name` the file the call was about.
    static Failure of(CURLcode code, long reply, const QString &server, const QString &name);
};

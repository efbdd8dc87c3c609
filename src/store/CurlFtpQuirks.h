#pragma once
// Faults of the linked libcurl on FTPS data connections, told by its version number
// (curl_version_info), so the store chooses what works rather than failing.

class CurlFtpQuirks
{
public:
    // The running libcurl's version as 0xXXYYZZ.
    static unsigned linkedVersion();
    // The same as text, for the log.
    static const char *linkedVersionText();

    // 7.87.0 up to 8.0.0 open an active data connection without TLS, so a TLS session in
    // active mode hangs at its first transfer.
    static bool activeDataSkipsTls(unsigned version);
    // A data connection under TLS 1.3 does not reuse the control connection's session
    // (the session ticket arrives after the handshake); vsftpd and proftpd refuse such
    // a data connection by default. No release has been seen to do it reliably, so no
    // version is spared.
    static bool tls13DataSessionNotReused();
};

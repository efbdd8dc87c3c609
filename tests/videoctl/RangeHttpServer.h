#pragma once
// A real HTTP server on loopback (range_http_server.py) over one folder, answering byte
// ranges; it goes with the object, and with the test if the test crashes.

#include <QProcess>
#include <QString>

class RangeHttpServer
{
public:
    RangeHttpServer() = default;
    ~RangeHttpServer();
    RangeHttpServer(const RangeHttpServer &) = delete;
    RangeHttpServer &operator=(const RangeHttpServer &) = delete;

    // Serves `folder` on a free port and waits until it listens; the text says what went wrong.
    // With a log file, each request's method and path is appended to it as a line.
    QString start(const QString &folder, const QString &requestLog = {});
    quint16 port() const { return m_port; }
    // The server's process, for a test that stops it (SIGSTOP) as a server that hangs.
    qint64 processId() const { return m_server.processId(); }

private:
    QProcess m_server;
    quint16 m_port = 0;
};

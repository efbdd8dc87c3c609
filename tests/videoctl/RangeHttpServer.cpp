/*
 * Runs a Python HTTP server as a child process that lives no longer than the object. start() finds
 * a free port, launches the script on it and tries connections until one succeeds; the destructor
 * kills the child if it is still running. An empty text from start() means success, and the port
 * is known only after that call.
 */
#include "RangeHttpServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

RangeHttpServer::~RangeHttpServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString RangeHttpServer::start(const QString &folder)
{
    {
        // Port 0 lets the system choose. The probe closes at the end of this block, because the
        // script needs the port for itself.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return u"no free port"_s;
        m_port = probe.serverPort();
    }
#if defined(Q_OS_LINUX)
    // a test that crashes must not leave its server behind
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    const QString script = QStringLiteral(RANGE_HTTP_SERVER);
    if (!QFileInfo::exists(script))
        return u"missing "_s + script;
    m_server.start(u"/usr/bin/python3"_s, {script, QString::number(m_port), folder});
    if (!m_server.waitForStarted(10000))
        return u"the HTTP server did not start"_s;
    // ready once it accepts a connection
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200))
            return {};
        // A script that ends early is reported at once, not after the full 15 s.
        if (m_server.state() == QProcess::NotRunning)
            return u"the HTTP server ended"_s;
        m_server.waitForFinished(100); // lets the server come up without a bare sleep
    }
    return u"the HTTP server did not listen"_s;
}

#include "RangeHttpServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>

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

QString RangeHttpServer::start(const QString &folder, const QString &requestLog)
{
#if defined(Q_OS_LINUX)
    // a test that crashes must not leave its server behind
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString script = QStringLiteral(RANGE_HTTP_SERVER);
    if (!QFileInfo::exists(script))
        return u"missing "_s + script;
    // The server binds port 0 itself and says which it got: a port probed here and then
    // freed could be taken by another test's server before this one binds it.
    QStringList arguments{script, u"0"_s, folder};
    if (!requestLog.isEmpty())
        arguments << requestLog;
    m_server.start(u"/usr/bin/python3"_s, arguments);
    if (!m_server.waitForStarted(10000))
        return u"the HTTP server did not start"_s;
    const QDeadlineTimer deadline(15000);
    while (!m_server.canReadLine() && m_server.state() == QProcess::Running &&
           !deadline.hasExpired())
        m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    const QByteArray line = m_server.readLine().trimmed();
    bool ok = false;
    const int port = line.startsWith("PORT ") ? line.mid(5).toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535)
        return m_server.state() == QProcess::Running ? u"the HTTP server did not listen"_s
                                                     : u"the HTTP server ended"_s;
    m_port = quint16(port);
    return {};
}

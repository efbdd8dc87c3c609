/*
 * Runs Python's http.server as a child process and finds out which port it was given by reading
 * its startup banner. start() has to succeed before urlOf() is of use, because the port stays 0
 * until the banner is parsed. stop() ends the child and can be called again without harm, so the
 * destructor calls it too.
 */
#include "HttpFolderServer.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

HttpFolderServer::HttpFolderServer(QString folder) : m_folder(std::move(folder)) {}

HttpFolderServer::~HttpFolderServer()
{
    stop();
}

bool HttpFolderServer::start()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free port. -u is needed because Python buffers output to a
    // pipe, and the banner could sit there unseen until the deadline.
    m_process->start(u"/usr/bin/python3"_s, {u"-u"_s, u"-m"_s, u"http.server"_s, u"0"_s, u"--bind"_s,
                                           u"127.0.0.1"_s, u"--directory"_s, m_folder});
    if (!m_process->waitForStarted(10000)) {
        m_error = m_process->errorString();
        return false;
    }
    // "Serving HTTP on 127.0.0.1 port 12345 (http://127.0.0.1:12345/) ..."
    static const QRegularExpression banner(u"port (\\d+)"_s);
    QByteArray seen;
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (!m_process->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            // A wait can also fail by timing out, so only a child that has exited ends the loop
            // early.
            if (m_process->state() != QProcess::Running)
                break;
            continue;
        }
        seen += m_process->readAll();
        if (const auto match = banner.match(QString::fromUtf8(seen)); match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
    }
    m_error = u"http.server did not start: "_s + QString::fromUtf8(seen);
    return false;
}

void HttpFolderServer::stop()
{
    if (!m_process)
        return;
    // The port is kept, so urlOf() goes on naming the dead server's address.
    m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
}

QUrl HttpFolderServer::urlOf(const QString &name) const
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_port);
    url.setPath(u"/"_s + name);
    return url;
}

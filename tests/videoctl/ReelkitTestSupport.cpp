#include "ReelkitTestSupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

IsolatedSettings::IsolatedSettings()
{
    m_hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

IsolatedSettings::~IsolatedSettings()
{
    if (m_hadPrevious)
        qputenv("XDG_CONFIG_HOME", m_previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

bool IsolatedSettings::ok() const
{
    // QSettings fixes its folder on first use: this must be before any other QSettings
    const QSettings probe(QSettings::UserScope, u"Reelkit"_s, u"Reelkit"_s);
    return m_dir.isValid() && probe.fileName().startsWith(m_dir.path());
}

MediaServer::~MediaServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString MediaServer::start(int seconds)
{
    if (!m_dir.isValid())
        return u"no temporary folder"_s;
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(m_dir.path());
    const QString duration = QString::number(seconds);
    ffmpeg.start(u"ffmpeg"_s,
                 {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s,
                  u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=duration=%1:size=240x200:rate=25"_s.arg(duration),
                  u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=%1"_s.arg(duration),
                  u"-c:v"_s, u"flv1"_s, u"-c:a"_s, u"libmp3lame"_s, u"-ar"_s, u"44100"_s,
                  // the keyframe index in the metadata is what lets a player seek over HTTP
                  u"-flvflags"_s, u"add_keyframe_index"_s, u"test.flv"_s});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return u"ffmpeg failed: "_s + QString::fromLocal8Bit(ffmpeg.readAllStandardError());

    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return u"no free port"_s;
        m_port = probe.serverPort();
    }
    m_server.setWorkingDirectory(m_dir.path());
#if defined(Q_OS_LINUX)
    // a test that crashes must not leave its server behind
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    const QString script = QStringLiteral(VIDEOCTL_TEST_DIR) + u"/range_http_server.py"_s;
    if (!QFileInfo::exists(script))
        return u"missing "_s + script;
    m_server.start(u"/usr/bin/python3"_s, {script, QString::number(m_port), m_dir.path()});
    if (!m_server.waitForStarted(10000))
        return u"the HTTP server did not start"_s;
    // ready once it accepts a connection
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200))
            return {};
        if (m_server.state() == QProcess::NotRunning)
            return u"the HTTP server ended"_s;
        m_server.waitForFinished(100); // lets the server come up without a bare sleep
    }
    return u"the HTTP server did not listen"_s;
}

QUrl MediaServer::url(const QString &name) const
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_port);
    url.setPath(u"/"_s + name);
    return url;
}

QString MediaServer::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

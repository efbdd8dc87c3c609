#include "ViewerTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

PrivateSettings::PrivateSettings()
{
    m_hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

PrivateSettings::~PrivateSettings()
{
    if (m_hadPrevious)
        qputenv("XDG_CONFIG_HOME", m_previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

bool PrivateSettings::ok() const
{
    // QSettings fixes its folder on first use
    const QSettings probe(QSettings::UserScope, u"Reelkit"_s, u"Reelkit"_s);
    return m_dir.isValid() && probe.fileName().startsWith(m_dir.path());
}

UploadServer::~UploadServer()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString UploadServer::start()
{
    if (!m_root.isValid() || !QDir(m_root.path()).mkpath(u"upload"_s))
        return u"no temporary folder"_s;
    {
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
    const QString script = QStringLiteral(VIEWER_RANGE_SERVER);
    if (!QFileInfo::exists(script))
        return u"missing "_s + script;
    m_server.start(u"/usr/bin/python3"_s, {script, QString::number(m_port), m_root.path()});
    if (!m_server.waitForStarted(10000))
        return u"the HTTP server did not start"_s;
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200))
            return {};
        if (m_server.state() == QProcess::NotRunning)
            return u"the HTTP server ended"_s;
        m_server.waitForFinished(100);
    }
    return u"the HTTP server did not listen"_s;
}

QString UploadServer::uploadBaseUrl() const
{
    return u"http://127.0.0.1:%1/upload/"_s.arg(m_port);
}

QString UploadServer::folder() const
{
    return m_root.filePath(u"upload"_s);
}

QString UploadServer::filePath(const QString &name) const
{
    return QDir(folder()).filePath(name);
}

namespace {

QString ffmpeg(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return u"ffmpeg failed: "_s + QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

QStringList testPattern(int seconds, bool sound)
{
    QStringList args{u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"testsrc=duration=%1:size=320x240:rate=25"_s.arg(seconds)};
    if (sound)
        args << u"-f"_s << u"lavfi"_s << u"-i"_s << u"sine=duration=%1"_s.arg(seconds);
    return args;
}

} // namespace

namespace TestMedia {

QString flv(const QString &folder, const QString &name, int seconds)
{
    // the keyframe index is what lets a player seek over HTTP
    return ffmpeg(folder, testPattern(seconds, true)
                              + QStringList{u"-c:v"_s, u"flv1"_s, u"-c:a"_s, u"libmp3lame"_s,
                                            u"-ar"_s, u"44100"_s, u"-flvflags"_s,
                                            u"add_keyframe_index"_s, name});
}

QString mp4(const QString &folder, const QString &name, int seconds)
{
    return ffmpeg(folder, testPattern(seconds, true)
                              + QStringList{u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                                            u"-c:a"_s, u"aac"_s, u"-movflags"_s, u"+faststart"_s, name});
}

QString mp3(const QString &folder, const QString &name, int seconds)
{
    return ffmpeg(folder, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=%1"_s.arg(seconds),
                           u"-c:a"_s, u"libmp3lame"_s, name});
}

QString swf(const QString &folder, const QString &name, int seconds)
{
    return ffmpeg(folder, testPattern(seconds, false)
                              + QStringList{u"-c:v"_s, u"flv1"_s, u"-f"_s, u"swf"_s, name});
}

QString png(const QString &folder, const QString &name)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, 160, 100, Qt::red);
    painter.fillRect(160, 100, 160, 100, Qt::blue);
    painter.end();
    return image.save(QDir(folder).filePath(name), "PNG") ? QString() : u"cannot write "_s + name;
}

QString pdf(const QString &folder, const QString &name, int pages)
{
    QPdfWriter writer(QDir(folder).filePath(name));
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    if (!painter.isActive())
        return u"cannot write "_s + name;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        QFont font = painter.font();
        font.setPointSize(48);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter,
                         u"第 %1 页"_s.arg(page));
    }
    return {};
}

} // namespace TestMedia

int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            colours.insert(image.pixel(x, y) & 0xF0F0F0u);
    return int(colours.size());
}

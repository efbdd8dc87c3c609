/*
 * Makes FLV clips with ffmpeg in a temporary folder and serves that folder over HTTP on loopback.
 * start() writes test.flv and then starts the server over the folder; addCircleClip() puts further
 * clips beside it, and url() and filePath() name the same file for the network and for the disk.
 * The makers return an empty string on success and the reason otherwise. The server logs into the
 * served folder, and requests() reads that log back.
 */
#include "ReelkitTestSupport.h"

#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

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
    // Also catches a missing ffmpeg: waitForFinished() is false for a process that did not start,
    // as it is after 60 seconds.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return u"ffmpeg failed: "_s + QString::fromLocal8Bit(ffmpeg.readAllStandardError());

    return m_server.start(m_dir.path(), m_dir.filePath(u"requests.log"_s));
}

QString MediaServer::addCircleClip(const QString &name, QSize size, int seconds)
{
    // square pixels: the disc is round exactly where a player keeps the shape
    const QString inside = u"lt(hypot(X-W/2,Y-H/2),0.4*min(W,H))"_s;
    // The single quotes keep the expression's commas from splitting the filter graph. For 320x240
    // the radius is 0.4*240 = 96, a disc 192 pixels across.
    const QString picture = u"color=c=black:s=%1x%2:r=25:d=%3,format=gbrp,"
                            "geq=r='if(%4,230,0)':g='if(%4,0,160)':b='0',setsar=1"_s
                                .arg(size.width()).arg(size.height()).arg(seconds).arg(inside);
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(m_dir.path());
    ffmpeg.start(u"ffmpeg"_s,
                 {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s,
                  u"-f"_s, u"lavfi"_s, u"-i"_s, picture,
                  u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=%1"_s.arg(seconds),
                  u"-c:v"_s, u"flv1"_s, u"-q:v"_s, u"3"_s, u"-g"_s, u"25"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                  u"-c:a"_s, u"libmp3lame"_s, u"-ar"_s, u"44100"_s,
                  u"-flvflags"_s, u"add_keyframe_index"_s, name});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return u"ffmpeg failed: "_s + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return {};
}

QStringList MediaServer::requests() const
{
    QFile log(m_dir.filePath(u"requests.log"_s));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QUrl MediaServer::url(const QString &name) const
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    // The port is 0 until start() has succeeded.
    url.setPort(m_server.port());
    url.setPath(u"/"_s + name);
    return url;
}

QString MediaServer::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

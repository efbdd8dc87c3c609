/*
 * Makes a short FLV with ffmpeg in a temporary folder and serves that folder over loopback HTTP.
 * start() has to succeed before url() is of use, because the port is chosen there. The same file
 * name gives an address from url() and a place on disk from filePath().
 */
#include "ReelkitTestSupport.h"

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
    // waitForFinished() is also false when ffmpeg could not be started; the message then has
    // nothing after the colon.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return u"ffmpeg failed: "_s + QString::fromLocal8Bit(ffmpeg.readAllStandardError());

    return m_server.start(m_dir.path());
}

QUrl MediaServer::url(const QString &name) const
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_server.port());
    url.setPath(u"/"_s + name);
    return url;
}

QString MediaServer::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

/*
 * Makes the viewer tests' media on the spot and puts it where a local HTTP server can serve it.
 * UploadServer owns the temporary folder and the server; its start() has to succeed before the
 * base URL means anything. The TestMedia functions write into whatever folder they are given, and
 * most of them build an argument list and hand it to one shared ffmpeg runner. Functions that can
 * fail return a text, empty on success. Two helpers stand apart: one judges a rendered image, the
 * other prepares the command line.
 */
#include "ViewerTestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

QString UploadServer::start()
{
    if (!m_root.isValid() || !QDir(m_root.path()).mkpath(u"upload"_s))
        return u"no temporary folder"_s;
    // The server gets the root, not the upload folder, so upload/a.flv on disk answers to
    // /upload/a.flv.
    return m_server.start(m_root.path());
}

QString UploadServer::uploadBaseUrl() const
{
    // The port is asked of the server on each call, so call this after start().
    return u"http://127.0.0.1:%1/upload/"_s.arg(m_server.port());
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

// Runs in the target folder, so callers pass a bare file name as the output. With -y an existing
// file is overwritten; ffmpeg would otherwise ask.
QString ffmpeg(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + arguments);
    // The wait fails both when ffmpeg can't be started and after two minutes. If it never started,
    // its error output is empty, but the prefix still makes the text non-empty and so a failure.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return u"ffmpeg failed: "_s + QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

// Gives only the inputs; the caller appends codecs and the output name. For 4 seconds the source
// is testsrc=duration=4:size=320x240:rate=25, which makes 100 frames. Sound is a second input.
QStringList testPattern(int seconds, bool sound, QSize size = {320, 240})
{
    QStringList args{u"-f"_s, u"lavfi"_s, u"-i"_s,
                     u"testsrc=duration=%1:size=%2x%3:rate=25"_s.arg(seconds).arg(size.width())
                         .arg(size.height())};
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
    // faststart moves the index to the front of the file, so playback can begin before the whole
    // file has arrived. yuv420p is set because the pattern is RGB and many decoders refuse the
    // H.264 format x264 might pick for it.
    return ffmpeg(folder, testPattern(seconds, true)
                              + QStringList{u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                                            u"-c:a"_s, u"aac"_s, u"-movflags"_s, u"+faststart"_s, name});
}

QString mp4Shaped(const QString &folder, const QString &name, QSize size, const QString &pixelAspect,
                  int seconds)
{
    // setsar only marks the pixel shape and leaves the stored size alone: 320x240 with 16/15
    // should be shown about 341 wide.
    return ffmpeg(folder, testPattern(seconds, false, size)
                              + QStringList{u"-vf"_s, u"setsar=%1"_s.arg(pixelAspect), u"-c:v"_s,
                                            u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s, name});
}

QString circle(const QString &folder, const QString &name, QSize size, int seconds)
{
    // True for points inside the disc. At 320x240 the radius is 0.4 * 240 = 96, a diameter of 192.
    const QString inside = u"lt(hypot(X-W/2,Y-H/2),0.4*min(W,H))"_s;
    // The picture is worked out once and repeated: per frame, the pixel expression cost a
    // busy two-core machine more than a test's patience.
    const QString picture = u"color=c=black:s=%1x%2:r=25:d=0.04,format=gbrp,"
                            "geq=r='if(%3,230,0)':g='if(%3,0,160)':b='0',setsar=1,"
                            "loop=loop=%4:size=1:start=0"_s
                                .arg(size.width()).arg(size.height()).arg(inside)
                                .arg(seconds * 25 - 1);
    // The loop count above is the number of repeats after the first frame: 4 seconds give 4 * 25 -
    // 1 = 99, so 100 frames in all.
    const QStringList input{u"-f"_s, u"lavfi"_s, u"-i"_s, picture, u"-f"_s, u"lavfi"_s, u"-i"_s,
                            u"sine=duration=%1"_s.arg(seconds)};
    // The FLV gets a keyframe every 25 frames, one a second, because its index can only lead a
    // seek to a keyframe.
    const QStringList codecs = name.endsWith(u".flv"_s)
        ? QStringList{u"-c:v"_s, u"flv1"_s, u"-q:v"_s, u"3"_s, u"-g"_s, u"25"_s, u"-pix_fmt"_s,
                      u"yuv420p"_s, u"-c:a"_s, u"libmp3lame"_s, u"-ar"_s, u"44100"_s,
                      u"-flvflags"_s, u"add_keyframe_index"_s}
        : QStringList{u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s,
                      u"-movflags"_s, u"+faststart"_s};
    return ffmpeg(folder, input + codecs + QStringList{name});
}

QString mp3(const QString &folder, const QString &name, int seconds)
{
    return ffmpeg(folder, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=%1"_s.arg(seconds),
                           u"-c:a"_s, u"libmp3lame"_s, name});
}

QString swf(const QString &folder, const QString &name, int seconds)
{
    // The format is named outright, so it doesn't depend on the extension of the file name.
    return ffmpeg(folder, testPattern(seconds, false)
                              + QStringList{u"-c:v"_s, u"flv1"_s, u"-f"_s, u"swf"_s, name});
}

QString png(const QString &folder, const QString &name)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Red fills the top left quarter and blue the bottom right, so a mirrored picture differs from
    // a correct one.
    painter.fillRect(0, 0, 160, 100, Qt::red);
    painter.fillRect(160, 100, 160, 100, Qt::blue);
    painter.end();
    return image.save(QDir(folder).filePath(name), "PNG") ? QString() : u"cannot write "_s + name;
}

QString pdf(const QString &folder, const QString &name, int pages)
{
    QPdfWriter writer(QDir(folder).filePath(name));
    writer.setPageSize(QPageSize(QPageSize::A5));
    // Declared after the writer, so it is destroyed first and finishes the document while the
    // writer still exists.
    QPainter painter(&writer);
    if (!painter.isActive())
        return u"cannot write "_s + name;
    for (int page = 1; page <= pages; ++page) {
        // The painter begins on page one already; three pages take two calls of newPage.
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
    // Samples every eighth pixel both ways and keeps the upper four bits of each channel, so
    // slight shades count as one: 0x12 and 0x1F both become 0x10. An empty image gives 0.
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            colours.insert(image.pixel(x, y) & 0xF0F0F0u);
    return int(colours.size());
}

std::vector<char *> takeSharedContextsFlag(int argc, char **argv)
{
    // Copies the pointers only; the strings stay in argv. The result has no null at its end, so
    // pass its size as the argument count.
    std::vector<char *> args(argv, argv + argc);
    const auto shared = std::find_if(args.begin(), args.end(),
                                     [](const char *a) { return qstrcmp(a, "--shared-contexts") == 0; });
    if (shared != args.end()) {
        // Qt reads this attribute when the application object is made, so setting it later is too
        // late.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        args.erase(shared);
    }
    return args;
}

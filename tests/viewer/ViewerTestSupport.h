#pragma once
// Fixtures for the viewer's tests: media made by ffmpeg (and pictures and PDFs made by Qt) in
// a folder that a real HTTP server on loopback serves under /upload/, byte ranges included.

#include "IsolatedSettings.h"
#include "RangeHttpServer.h"

#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

class UploadServer
{
public:
    // Starts the server; the text says what went wrong.
    QString start();
    // "http://127.0.0.1:port/upload/"
    QString uploadBaseUrl() const;
    QString folder() const; // the folder served as /upload/
    QString filePath(const QString &name) const;
    qint64 processId() const { return m_server.processId(); }

private:
    QTemporaryDir m_root;
    RangeHttpServer m_server;
};

namespace TestMedia {

// Each writes the file into folder under name; the text says what went wrong.
QString flv(const QString &folder, const QString &name, int seconds);
QString mp4(const QString &folder, const QString &name, int seconds);
// An MP4 stored at `size` whose pixels have the shape `pixelAspect` ("16/15": wider than tall).
QString mp4Shaped(const QString &folder, const QString &name, QSize size, const QString &pixelAspect,
                  int seconds);
// A red disc (a diameter of 0.8 of the shorter side) on green, still, square pixels, with a
// sine tone; an FLV or, for any other name, an MP4.
QString circle(const QString &folder, const QString &name, QSize size, int seconds);
QString mp3(const QString &folder, const QString &name, int seconds);
QString swf(const QString &folder, const QString &name, int seconds);
QString png(const QString &folder, const QString &name);
QString pdf(const QString &folder, const QString &name, int pages);

} // namespace TestMedia

// The arguments without "--shared-contexts", which, when given, makes the application share
// its OpenGL contexts as the program does; call before the application is made.
std::vector<char *> takeSharedContextsFlag(int argc, char **argv);

// Distinct colours on a coarse grid over the image: a test pattern has many, a blank one.
int distinctColours(const QImage &image);

/*
 * Registers the program's URL scheme and answers its requests from three sources: the compiled-in
 * page, the bytes held in memory and the files in the ruffle folder. Registration runs once per
 * process and also makes the page resource available, so it must precede the first request. Each
 * request is matched by path and ends in a reply or in a not-found failure.
 */
#include "viewer/flash/FlashScheme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

using namespace Qt::StringLiterals;

// The page is a resource of a static library: nothing pulls it in unless asked.
static void initPageResource()
{
    // The macro declares a function of the global namespace, so it cannot be used inside
    // FlashScheme; that is why this wrapper stands outside.
    Q_INIT_RESOURCE(flash);
}

namespace FlashScheme {

void registerOnce()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    initPageResource();
    QWebEngineUrlScheme scheme(Name);
    // Host syntax means the URLs have a host but no port or user part, as in
    // "://viewer/index.html".
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // XMLHttpRequest reaches the scheme only when it counts as CORS-enabled
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString ruffleFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"ruffle"_s);
}

} // namespace FlashScheme

namespace {

void replyWith(QWebEngineUrlRequestJob *job, const QByteArray &type, const QByteArray &data)
{
    // The engine reads the reply after this function has returned, so the buffer belongs to the
    // job and lives as long as it does.
    auto *buffer = new QBuffer(job);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}

QByteArray typeOf(const QString &fileName)
{
    // Browsers compile WebAssembly from a stream only when it comes as application/wasm.
    if (fileName.endsWith(u".wasm"_s))
        return "application/wasm";
    if (fileName.endsWith(u".js"_s))
        return "text/javascript";
    return "application/octet-stream";
}

} // namespace

FlashSchemeHandler::FlashSchemeHandler(QByteArray movie, QJsonObject ruffleConfig, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_movie(std::move(movie)),
      m_config("window.RufflePlayer = window.RufflePlayer || {};\nwindow.RufflePlayer.config = "
               + QJsonDocument(ruffleConfig).toJson(QJsonDocument::Compact) + ";\n")
{
}

void FlashSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QString path = job->requestUrl().path();
    if (path == u"/index.html"_s) {
        QFile page(u":/viewer/flash/index.html"_s);
        if (page.open(QIODevice::ReadOnly))
            return replyWith(job, "text/html", page.readAll());
    } else if (path == u"/config.js"_s) {
        return replyWith(job, "text/javascript", m_config);
    } else if (path == u"/movie.swf"_s) {
        return replyWith(job, "application/x-shockwave-flash", m_movie);
    } else if (path.startsWith(u"/ruffle/"_s)) {
        // only plain names inside Ruffle's folder
        const QString name = path.mid(8);
        // "/ruffle/" is 8 characters, so "/ruffle/a.js" gives "a.js", while "/ruffle/x/a.js" gives
        // a name with a slash and is refused.
        if (!name.isEmpty() && !name.contains(u'/') && !name.startsWith(u'.')) {
            auto *file = new QFile(QDir(FlashScheme::ruffleFolder()).filePath(name), job);
            if (file->open(QIODevice::ReadOnly))
                return job->reply(typeOf(name), file);
        }
    }
    // A page or file that could not be opened falls through to here too, so no job is left
    // unanswered.
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

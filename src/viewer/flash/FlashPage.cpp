/*
 * Turns console lines from the Flash page into Qt signals. The web engine passes each console
 * message to the override, which drops those from other sources or without the prefix, splits the
 * rest into an event word and optional JSON, and emits the matching signal. Unknown words are
 * ignored.
 */
#include "viewer/flash/FlashPage.h"

#include "viewer/flash/FlashScheme.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

FlashPage::FlashPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    // a movie's sound starts with the movie, as it did in the Flash control
    settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

QUrl FlashPage::pageUrl()
{
    return QUrl(QString::fromLatin1(FlashScheme::Name) + u"://viewer/index.html"_s);
}

void FlashPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                         int lineNumber, const QString &sourceId)
{
    Q_UNUSED(level)
    Q_UNUSED(lineNumber)
    static const QString prefix = u"vossfel-flash:"_s;
    // Ruffle's own scripts log too; only the page's lines carry events
    if (QUrl(sourceId) != pageUrl() || !message.startsWith(prefix))
        return;
    // With "vossfel-flash:error {...}" the prefix is 14 long and the space is at 19, so the word
    // is "error" and the JSON starts at 20. Without a space the whole rest is the word.
    const qsizetype space = message.indexOf(u' ');
    const QString what = message.mid(prefix.size(), space < 0 ? -1 : space - prefix.size());
    // Malformed JSON gives an empty object, so the signal still goes out, with an empty map or
    // text.
    const QJsonObject detail =
        space < 0 ? QJsonObject{} : QJsonDocument::fromJson(message.mid(space + 1).toUtf8()).object();
    if (what == u"metadata"_s)
        emit metadataReceived(detail.toVariantMap());
    else if (what == u"loaded"_s)
        emit movieLoaded();
    else if (what == u"missing"_s)
        emit playerMissing();
    else if (what == u"error"_s)
        emit movieFailed(detail.value(u"message"_s).toString());
}

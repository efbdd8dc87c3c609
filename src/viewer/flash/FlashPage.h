#pragma once
// The page that hosts Ruffle: it reports the player's events through console lines of its
// own, which only the page itself can write.

#include <QVariantMap>
#include <QWebEnginePage>

class FlashPage : public QWebEnginePage
{
    Q_OBJECT
public:
    FlashPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    static QUrl pageUrl();

signals:
    // The movie's header was read (width, height, frameRate, numFrames, swfVersion...).
    void metadataReceived(const QVariantMap &metadata);
    // The movie's first frame is ready.
    void movieLoaded();
    void playerMissing();
    void movieFailed(const QString &detail);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;
};

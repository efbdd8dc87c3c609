#pragma once
// Tells the player movie how many bytes its stream has (a HEAD request for web addresses, the
// file's size for local ones; the media player itself does not say) and how much of the stream
// its player holds ahead of the play position.

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

class StreamProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double bytesTotal READ bytesTotal NOTIFY bytesTotalChanged)
    Q_PROPERTY(QObject *player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    explicit StreamProbe(QObject *parent = nullptr);
    ~StreamProbe() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    double bytesTotal() const { return m_bytesTotal; }
    QObject *player() const { return m_player; }
    void setPlayer(QObject *player);

    // Seconds of media the player holds from the play position on, as its buffered ranges say;
    // 0 when it reports none.
    Q_INVOKABLE double secondsAhead() const;

    // Makes the type known to the movie's "import Reelkit"; safe to call more than once.
    static void registerType();

signals:
    void sourceChanged();
    void bytesTotalChanged();
    void playerChanged();

private:
    void setBytesTotal(double bytes);

    QUrl m_source;
    double m_bytesTotal = 0.0;
    QPointer<QNetworkReply> m_reply;
    QPointer<QObject> m_player;
};

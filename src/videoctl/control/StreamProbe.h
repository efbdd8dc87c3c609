#pragma once
// Tells the player movie how many bytes its stream has: a HEAD request for web addresses, the
// file's size for local ones. A server that answers no HEAD leaves the size unknown (0).

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

class StreamProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double bytesTotal READ bytesTotal NOTIFY bytesTotalChanged)

public:
    explicit StreamProbe(QObject *parent = nullptr);
    ~StreamProbe() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    double bytesTotal() const { return m_bytesTotal; }
    // Makes the type known to the movie's "import Reelkit"; safe to call more than once.
    static void registerType();

signals:
    void sourceChanged();
    void bytesTotalChanged();

private:
    void setBytesTotal(double bytes);

    QUrl m_source;
    double m_bytesTotal = 0.0;
    QPointer<QNetworkReply> m_reply;
};

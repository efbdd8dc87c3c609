/*
 * Finds the byte size of whichever source is set. A change cancels the request in flight and
 * resets the size to 0; a local file is then measured at once, while an http or https address gets
 * a HEAD request whose finished handler fills the size in later. Other schemes stay at 0.
 */
#include "StreamProbe.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

StreamProbe::StreamProbe(QObject *parent) : QObject(parent) {}

StreamProbe::~StreamProbe()
{
    if (m_reply)
        m_reply->abort();
}

void StreamProbe::registerType()
{
    static const int id = qmlRegisterType<StreamProbe>("Reelkit", 1, 0, "StreamProbe");
    Q_UNUSED(id);
}

void StreamProbe::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    if (m_reply) {
        m_reply->abort();
        m_reply = nullptr;
    }
    setBytesTotal(0.0);

    if (source.isLocalFile()) {
        const QFileInfo file(source.toLocalFile());
        setBytesTotal(file.isFile() ? double(file.size()) : 0.0);
        return;
    }
    const QString scheme = source.scheme();
    if (scheme != u"http" && scheme != u"https")
        return;
    // An object outside any QML context has no engine, so no request is sent and the size stays 0.
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
    if (!network)
        return;
    QNetworkRequest request(source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->head(request);
    reply->setParent(this);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // abort() emits finished before it returns, so a cancelled reply arrives here still equal
        // to m_reply; the error test is what turns it away.
        if (reply != m_reply || reply->error() != QNetworkReply::NoError)
            return;
        m_reply = nullptr;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            setBytesTotal(length.toDouble());
    });
}

void StreamProbe::setBytesTotal(double bytes)
{
    if (bytes == m_bytesTotal)
        return;
    m_bytesTotal = bytes;
    emit bytesTotalChanged();
}

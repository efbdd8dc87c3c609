/*
 * Hands the bytes of one file, or a worded failure, to a callback run from the event loop. Local
 * files are read on the spot and only their answer is queued; other addresses go through the
 * network manager. The reply in progress is remembered so that a newer request or the destructor
 * can cut it off before its handler runs.
 */
#include "viewer/core/AddressFetch.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString nameOf(const QUrl &address)
{
    return address.fileName(QUrl::FullyDecoded);
}

} // namespace

AddressFetch::AddressFetch(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

AddressFetch::~AddressFetch()
{
    // abort() finishes the reply at once; its handler would run on an owner that is
    // already being taken down.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void AddressFetch::fetch(const QUrl &address, Done done)
{
    if (m_reply) {
        // abort() emits finished, so without the disconnect the older callback would receive a
        // cancellation failure. The handler that would have deleted the reply is then gone, hence
        // the deleteLater().
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (address.isLocalFile()) {
        // a local store is read at once, but the answer still comes from the event loop
        QFile file(address.toLocalFile());
        Outcome<QByteArray> result = Failure{};
        if (!QFileInfo(file).isFile())
            result = Failure{u"找不到文件“%1”"_s.arg(nameOf(address)), 0};
        else if (!file.open(QIODevice::ReadOnly))
            result = Failure{u"无法读取文件“%1”：%2"_s.arg(nameOf(address), file.errorString()), 0};
        else
            result = file.readAll();
        // With this as the context object, a queued answer is dropped if the fetcher is destroyed
        // first.
        QTimer::singleShot(0, this, [done = std::move(done), result] { done(result); });
        return;
    }
    QNetworkRequest request(address);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, address, done = std::move(done)] {
        reply->deleteLater();
        // Cleared before done runs, so a callback that starts another fetch does not abort this
        // finished reply.
        if (m_reply == reply)
            m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError) {
            done(reply->readAll());
        } else if (status == 404) {
            done(Failure{u"服务器上没有文件“%1”"_s.arg(nameOf(address)), status});
        } else if (status != 0) {
            done(Failure{u"无法读取文件“%1”：服务器回答 %2"_s.arg(nameOf(address)).arg(status), status});
        } else {
            // No HTTP answer came at all, so the code carried here is Qt's network error number,
            // not a status.
            done(Failure{u"无法读取文件“%1”：%2"_s.arg(nameOf(address), reply->errorString()),
                         int(reply->error())});
        }
    });
}

/*
 * Copies one document into a target file, from the local disk or over HTTP, and reports the
 * outcome through finish(). start() opens a QSaveFile and picks the route; both routes write to it
 * in pieces and commit only after everything has arrived, so a failed fetch leaves the target path
 * as it was. A network transfer cut short by abort() ends without a signal.
 */
#include "viewer/document/DocumentFetch.h"

#include "viewer/document/DocumentMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr int TransferTimeoutMs = 30000;
}

DocumentFetch::DocumentFetch(QObject *parent) : QObject(parent) {}

DocumentFetch::~DocumentFetch()
{
    abort();
}

QString DocumentFetch::nameOf(const QUrl &address)
{
    // The decoded path drops any query, and "/files/plan%201.doc" gives "plan 1.doc".
    return QFileInfo(address.path(QUrl::FullyDecoded)).fileName();
}

void DocumentFetch::abort()
{
    if (m_reply) {
        // Disconnected first, because QNetworkReply::abort() emits finished() itself and would
        // otherwise run networkFinished().
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
    m_target.reset();
}

void DocumentFetch::start(const QUrl &address, const QString &targetPath)
{
    abort();
    m_name = nameOf(address);
    m_writeFailed = false;
    m_target = std::make_unique<QSaveFile>(targetPath);
    if (!m_target->open(QIODevice::WriteOnly)) {
        QTimer::singleShot(0, this, [this] { finish(Failure{DocumentMessages::workingCopyFailed()}); });
        return;
    }
    if (address.isLocalFile()) {
        // Queued, so a caller always hears the result after start() returned.
        QTimer::singleShot(0, this, [this, address] { copyLocal(address); });
        return;
    }
    const QString scheme = address.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s) {
        QTimer::singleShot(0, this, [this] {
            finish(Failure{DocumentMessages::fetchFailed(m_name, u"地址无效"_s)});
        });
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setTransferTimeout(TransferTimeoutMs);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        const QByteArray chunk = m_reply->readAll();
        // A short write is only noted here; the transfer runs on and networkFinished() reports the
        // failure.
        if (!m_writeFailed && m_target->write(chunk) != chunk.size())
            m_writeFailed = true;
    });
    connect(m_reply, &QNetworkReply::finished, this, &DocumentFetch::networkFinished);
}

void DocumentFetch::copyLocal(const QUrl &address)
{
    QFile source(address.toLocalFile());
    if (!source.exists()) {
        finish(Failure{DocumentMessages::fetchNotFound(m_name)});
        return;
    }
    if (!source.open(QIODevice::ReadOnly)) {
        finish(Failure{DocumentMessages::fetchFailed(m_name, u"文件不能读取"_s)});
        return;
    }
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (m_target->write(chunk) != chunk.size()) {
            finish(Failure{DocumentMessages::workingCopyFailed()});
            return;
        }
    }
    // An empty read means either the end of the file or an error, so the loop's end alone does not
    // prove a full copy.
    if (source.error() != QFileDevice::NoError) {
        finish(Failure{DocumentMessages::fetchFailed(m_name, u"文件不能读取"_s)});
        return;
    }
    finish(m_target->commit() ? Status{} : Status{Failure{DocumentMessages::workingCopyFailed()}});
}

void DocumentFetch::networkFinished()
{
    QNetworkReply *reply = m_reply;
    // Cleared before finish() emits, so a receiver may call start() again without its abort()
    // touching this reply. The local pointer stays usable, as deleteLater() waits for the event
    // loop.
    m_reply = nullptr;
    reply->deleteLater();
    const QByteArray rest = reply->readAll();
    if (!m_writeFailed && m_target->write(rest) != rest.size())
        m_writeFailed = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (status == 404 || error == QNetworkReply::ContentNotFoundError) {
        finish(Failure{DocumentMessages::fetchNotFound(m_name)});
        return;
    }
    // A transfer that hits the timeout is ended by Qt as a cancelled operation, so that error
    // counts as an unreachable server too.
    if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError ||
        error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError) {
        finish(Failure{DocumentMessages::fetchNoServer(m_name)});
        return;
    }
    if (error != QNetworkReply::NoError) {
        // The status is 0 when no HTTP answer came; then Qt's error number is shown instead.
        const QString detail = status > 0 ? u"服务器回答 "_s + QString::number(status)
                                          : u"网络错误 "_s + QString::number(int(error));
        finish(Failure{DocumentMessages::fetchFailed(m_name, detail)});
        return;
    }
    if (m_writeFailed || !m_target->commit()) {
        finish(Failure{DocumentMessages::workingCopyFailed()});
        return;
    }
    finish({});
}

void DocumentFetch::finish(Status result)
{
    // Released before the signal: an uncommitted temporary file is discarded, and a receiver that
    // starts a new fetch keeps its own target.
    m_target.reset();
    emit finished(result);
}

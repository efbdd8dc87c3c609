#include "PlayerView.h"

#include "BridgeRequest.h"
#include "StreamProbe.h"

#include <QColor>
#include <QJSValue>
#include <QMediaPlayer>
#include <QQuickItem>

using namespace Qt::StringLiterals;

PlayerView::PlayerView(QWidget *parent) : QQuickWidget(parent)
{
    setObjectName(u"ShockwaveFlash1"_s);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    // keys belong to Picture1, which holds the full-screen keys
    setFocusPolicy(Qt::NoFocus);
    StreamProbe::registerType();
}

PlayerView::~PlayerView()
{
    closeMovie();
}

void PlayerView::closeMovie()
{
    // The movie goes silently; and a player torn down at the end of its stream corrupts the
    // heap in this Qt's GStreamer backend, while a closed one does not.
    if (QQuickItem *movie = rootObject()) {
        disconnect(movie, nullptr, this, nullptr);
        for (QMediaPlayer *player : movie->findChildren<QMediaPlayer *>()) {
            player->stop();
            player->setSource(QUrl());
        }
    }
}

bool PlayerView::loadMovie(const QUrl &movie)
{
    closeMovie();
    m_movie = movie;
    setSource(movie);
    if (status() != QQuickWidget::Ready || !rootObject())
        return false;
    connect(rootObject(), SIGNAL(fscommand(QString,QString)), this,
            SLOT(onMovieCommand(QString,QString)));
    applyBGColor();
    return true;
}

bool PlayerView::movieLoaded() const
{
    return status() == QQuickWidget::Ready && rootObject() != nullptr;
}

QString PlayerView::CallFunction(const QString &request)
{
    QString replyText;
    const auto call = BridgeRequest::parseInvoke(request);
    if (call && movieLoaded()) {
        QVariant reply;
        const bool invokedOk = QMetaObject::invokeMethod(
            rootObject(), "externalCall", Q_RETURN_ARG(QVariant, reply),
            Q_ARG(QVariant, call->name), Q_ARG(QVariant, call->arguments));
        if (invokedOk) {
            const QVariantMap answer = reply.metaType() == QMetaType::fromType<QJSValue>()
                ? reply.value<QJSValue>().toVariant().toMap()
                : reply.toMap();
            if (answer.value(u"found"_s).toBool())
                replyText = BridgeRequest::encodeResult(answer.value(u"value"_s));
        }
    }
    emit invoked(request, replyText);
    return replyText;
}

void PlayerView::setBGColor(const QString &rrggbb)
{
    m_bgColor = rrggbb;
    applyBGColor();
}

void PlayerView::applyBGColor()
{
    const QColor color(u"#"_s + m_bgColor);
    setClearColor(color);
    if (QQuickItem *stage = rootObject())
        stage->setProperty("color", color);
}

void PlayerView::onMovieCommand(const QString &command, const QString &args)
{
    emit FSCommand(command, args);
}

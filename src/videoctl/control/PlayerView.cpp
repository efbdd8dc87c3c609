#include "PlayerView.h"

#include "BridgeRequest.h"
#include "StreamProbe.h"
#include "mediaengine/EngineVideo.h"
#include "mediaengine/MediaEngine.h"

#include <QColor>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QJSValue>
#include <QQuickItem>

using namespace Qt::StringLiterals;

PlayerView::PlayerView(QWidget *parent) : QQuickWidget(parent)
{
    setObjectName(u"ShockwaveFlash1"_s);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    // keys belong to Picture1, which holds the full-screen keys
    setFocusPolicy(Qt::NoFocus);
    StreamProbe::registerType();
    static const bool registered = [] {
        EngineVideo::registerTypes("Reelkit");
        return true;
    }();
    Q_UNUSED(registered);
}

PlayerView::~PlayerView()
{
    closeMovie();
}

void PlayerView::closeMovie()
{
    // The movie goes silently, and its stream stops at once, before the movie is torn down.
    if (QQuickItem *movie = rootObject()) {
        disconnect(movie, nullptr, this, nullptr);
        m_attached = nullptr;
        for (MediaEngine *engine : movie->findChildren<MediaEngine *>())
            engine->setSource(QUrl());
    }
}

bool PlayerView::loadMovie(const QUrl &movie)
{
    closeMovie();
    m_movie = movie;
    setSource(movie);
    if (status() != QQuickWidget::Ready || !rootObject())
        return false;
    attachMovie();
    return true;
}

void PlayerView::attachMovie()
{
    m_attached = rootObject();
    connect(m_attached, SIGNAL(fscommand(QString,QString)), this,
            SLOT(onMovieCommand(QString,QString)));
    applyBGColor();
}

bool PlayerView::event(QEvent *event)
{
    // Moved to another top-level window (the full-screen one, or the host's), a QQuickWidget
    // that renders through OpenGL builds its movie anew unless the application shares its
    // OpenGL contexts; then the movie and its stream stay as they are. When it is built anew
    // the stream is carried over: where it was, whether it played, its volume; and the old
    // player is closed first.
    if (event->type() != QEvent::WindowChangeInternal || !movieLoaded()
        || QQuickWindow::graphicsApi() == QSGRendererInterface::Software)
        return QQuickWidget::event(event);

    QVariant state;
    QMetaObject::invokeMethod(rootObject(), "saveState", Q_RETURN_ARG(QVariant, state));
    // plain values: the engine that made the JavaScript object may not outlive the change
    if (state.metaType() == QMetaType::fromType<QJSValue>())
        state = state.value<QJSValue>().toVariant();
    const bool kept = QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)
        && quickWindow() && quickWindow()->isPersistentSceneGraph();
    const QPointer<QQuickItem> before = rootObject();
    if (!kept)
        closeMovie();
    const bool handled = QQuickWidget::event(event);
    if (!rootObject())
        return handled;
    // the stream is carried over where the movie was built anew, or closed for it
    const bool rebuilt = before.isNull() || rootObject() != before;
    if (rebuilt || !kept) {
        if (rootObject() != m_attached)
            attachMovie();
        QMetaObject::invokeMethod(rootObject(), "restoreState", Q_ARG(QVariant, state));
    }
    return handled;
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

#include "mediaengine/EngineVideo.h"

#include "mediaengine/MediaEngine.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <memory>

namespace {

// A node that owns the one texture it shows and lets it go when the next one comes.
class FrameNode : public QSGSimpleTextureNode
{
public:
    void show(QSGTexture *texture)
    {
        // The node gets the new texture before the old one is deleted, so it never points at a
        // freed texture.
        setTexture(texture);
        m_texture.reset(texture);
    }

private:
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace

EngineVideo::EngineVideo(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void EngineVideo::registerTypes(const char *module)
{
    qmlRegisterType<MediaEngine>(module, 1, 0, "MediaEngine");
    qmlRegisterType<EngineVideo>(module, 1, 0, "EngineVideo");
}

void EngineVideo::setEngine(MediaEngine *engine)
{
    if (engine == m_engine)
        return;
    disconnect(m_frames);
    m_engine = engine;
    if (engine)
        m_frames = connect(engine, &MediaEngine::frameChanged, this, [this] { update(); });
    update();
    emit engineChanged();
}

QSGNode *EngineVideo::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<FrameNode *>(old);
    const QImage frame = m_engine ? m_engine->frame() : QImage();
    if (frame.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new FrameNode;
        node->setFiltering(QSGTexture::Linear);
        m_shownFrame = 0;
    }
    if (m_shownFrame != frame.cacheKey() || !node->texture()) {
        // the texture copies the picture; the engine draws its next one elsewhere
        node->show(window()->createTextureFromImage(frame));
        m_shownFrame = frame.cacheKey();
    }
    // the picture's own shape (the engine draws it at its display size), not the item's
    QSizeF fitted = frame.size();
    fitted.scale(size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(boundingRect().center());
    node->setRect(target);
    return node;
}

void EngineVideo::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // a paused picture is fitted again too
    update();
}

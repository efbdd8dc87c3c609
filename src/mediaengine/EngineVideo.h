#pragma once
// Shows the pictures of a MediaEngine in a Quick scene, as large as the item allows with their
// shape kept, centred; the rest of the item shows what lies behind it. It keeps no graphics
// state of its own: a scene built anew (a window change) simply shows the picture
// again, and the engine plays on.

#include "mediaengine/MediaEngine.h"

#include <QPointer>
#include <QQuickItem>

class EngineVideo : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(MediaEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)

public:
    explicit EngineVideo(QQuickItem *parent = nullptr);

    MediaEngine *engine() const { return m_engine; }
    void setEngine(MediaEngine *engine);

    // Makes MediaEngine and EngineVideo known to QML under the module and version given.
    static void registerTypes(const char *module);

signals:
    void engineChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QPointer<MediaEngine> m_engine;
    QMetaObject::Connection m_frames;
    // the picture last put into a texture (its cache key); touched only while the scene syncs
    qint64 m_shownFrame = 0;
};

/*
 * Keeps one image and paints it centred at the largest size that fits, worked out anew from the
 * widget's size at each paint.
 */
#include "viewer/media/PictureView.h"

#include <QPainter>

PictureView::PictureView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picture"));
}

void PictureView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QRect PictureView::pictureRect() const
{
    if (m_image.isNull())
        return {};
    QSize size = m_image.size();
    // A 400x200 image in a 300x300 view becomes 300x150 and starts at (0, 75).
    size.scale(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), m_image);
    }
}

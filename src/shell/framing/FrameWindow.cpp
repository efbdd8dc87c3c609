/*
 * Cuts a window to its rounded outline and leaves a FramePainter on it that redraws the finished
 * frame.
 */
#include "shell/framing/FrameWindow.h"

#include "shell/framing/FramePainter.h"
#include "shell/framing/WindowFrame.h"

#include <QWidget>

void FrameWindow(QWidget *window, const QColor &back, int W, int H, int R)
{
    if (!window)
        return;
    const QRegion outline = RoundWindowCorners(W, H, R);
    window->setMask(outline);

    // The visible window is the outline's extent; what lies past it is cut off.
    const QRect extent = outline.boundingRect();
    if (extent.isEmpty())
        return;
    // QRect::right() is the last column inside, hence the 1: a right edge of 299 needs 300 columns
    // counted from 0.
    QImage image(extent.right() + 1, extent.bottom() + 1, QImage::Format_RGB32);
    image.fill(back);
    PaintWindowFrame(image, oleColorFromQColor(back), W, H, R);

    // A painter left from an earlier call would run after the new one and draw the old frame over
    // it.
    delete window->findChild<FramePainter *>(QString(), Qt::FindDirectChildrenOnly);
    new FramePainter(window, QPixmap::fromImage(image));
    window->update();
}

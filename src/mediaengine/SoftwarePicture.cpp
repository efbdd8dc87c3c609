#include "mediaengine/SoftwarePicture.h"

#include <mpv/render.h>

#include <cstdlib>

namespace {

// Pictures wider than this are drawn smaller: the screen shows no more, and drawing costs.
constexpr int widestPicture = 1920;

// A picture in memory as the software renderer wants it: 64-byte aligned rows of R, G, B, pad.
QImage alignedImage(QSize size)
{
    const qsizetype stride = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
    void *bits = std::aligned_alloc(64, size_t(stride * size.height()));
    if (!bits)
        return {};
    return QImage(static_cast<uchar *>(bits), size.width(), size.height(), stride,
                  QImage::Format_RGBX8888, [](void *p) { std::free(p); }, bits);
}

bool renderInto(mpv_render_context *render, QImage &image)
{
    int target[2] = {image.width(), image.height()};
    char format[] = "rgb0";
    size_t stride = size_t(image.bytesPerLine());
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, target},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
        // never wait on this thread for a picture's moment
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(render, params) < 0)
        return false;
    mpv_render_context_report_swap(render);
    return true;
}

} // namespace

bool SoftwarePicture::draw(mpv_render_context *render, QSize videoSize)
{
    const bool fresh = mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME;
    if (!fresh && !m_owed)
        return false;
    if (!videoSize.isValid() || videoSize.isEmpty()) {
        // The core tells the video's size only once its first picture was taken, and waits
        // for that: taken unseen here, it is drawn again at its size once that is known.
        if (fresh) {
            if (m_unseen.isNull())
                m_unseen = alignedImage(QSize(16, 16));
            m_owed = !m_unseen.isNull() && renderInto(render, m_unseen);
        }
        return false;
    }
    m_owed = false;
    QSize size = videoSize;
    if (size.width() > widestPicture)
        size = QSize(widestPicture, qMax(1, int(qint64(size.height()) * widestPicture / size.width())));
    // a picture still held elsewhere (on screen, in a texture being made) is left alone
    if (m_drawn.size() != size || !m_drawn.isDetached())
        m_drawn = alignedImage(size);
    if (m_drawn.isNull() || !renderInto(render, m_drawn))
        return false;
    m_everDrawn = true;
    // the renderer leaves the pad byte undefined; as RGBX it must read as opaque, or a grab of
    // the picture (a screen recorder, a remote desktop) sees it as transparent
    for (int y = 0; y < m_drawn.height(); ++y) {
        uchar *pixel = m_drawn.scanLine(y) + 3;
        for (int x = 0; x < m_drawn.width(); ++x, pixel += 4)
            *pixel = 0xff;
    }
    return true;
}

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

} // namespace

bool SoftwarePicture::draw(mpv_render_context *render, QSize videoSize)
{
    if (!videoSize.isValid() || videoSize.isEmpty())
        return false;
    const uint64_t flags = mpv_render_context_update(render);
    if (!(flags & MPV_RENDER_UPDATE_FRAME))
        return false;
    QSize size = videoSize;
    if (size.width() > widestPicture)
        size = QSize(widestPicture, qMax(1, int(qint64(size.height()) * widestPicture / size.width())));
    // a picture still held elsewhere (on screen, in a texture being made) is left alone
    if (m_drawn.size() != size || !m_drawn.isDetached())
        m_drawn = alignedImage(size);
    if (m_drawn.isNull())
        return false;

    int target[2] = {size.width(), size.height()};
    char format[] = "rgb0";
    size_t stride = size_t(m_drawn.bytesPerLine());
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, target},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, m_drawn.bits()},
        // never wait on this thread for a picture's moment
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(render, params) < 0)
        return false;
    mpv_render_context_report_swap(render);
    // the renderer leaves the pad byte undefined; as RGBX it must read as opaque, or a grab of
    // the picture (a screen recorder, a remote desktop) sees it as transparent
    for (int y = 0; y < m_drawn.height(); ++y) {
        uchar *pixel = m_drawn.scanLine(y) + 3;
        for (int x = 0; x < m_drawn.width(); ++x, pixel += 4)
            *pixel = 0xff;
    }
    return true;
}

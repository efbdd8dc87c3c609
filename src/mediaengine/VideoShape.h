#pragma once
// The size a stream's pictures are drawn at. The core tells the display size (after the pixel
// shape is applied) only once its first picture was taken; the stored size and the
// container's pixel shape come earlier, with the stream's opening, and give
// the same size for all but a stream whose codec alone knows its pixel shape. So the first
// picture is drawn at once, at the size the container gives, and again if the display size
// turns out otherwise.

#include <QSize>

#include <cmath>

class VideoShape
{
public:
    void setStoredWidth(int width) { m_stored.setWidth(width); }
    void setStoredHeight(int height) { m_stored.setHeight(height); }
    // The container's pixel aspect (0: it says none: square).
    void setPixelAspect(double aspect) { m_pixelAspect = aspect; }
    void setDisplayWidth(int width) { m_display.setWidth(width); }
    void setDisplayHeight(int height) { m_display.setHeight(height); }

    bool displayKnown() const { return !m_display.isEmpty(); }

    // The display size when told, else the one the container gives; empty while neither is.
    QSize size() const
    {
        if (displayKnown())
            return m_display;
        if (m_stored.isEmpty())
            return {};
        // as the core works it out: a wide pixel widens the picture, a tall one heightens it
        QSize size = m_stored;
        if (m_pixelAspect > 1.0)
            size.setWidth(int(std::lround(m_stored.width() * m_pixelAspect)));
        else if (m_pixelAspect > 0.0 && m_pixelAspect < 1.0)
            size.setHeight(int(std::lround(m_stored.height() / m_pixelAspect)));
        return size;
    }

private:
    QSize m_stored;
    QSize m_display;
    double m_pixelAspect = 0.0;
};

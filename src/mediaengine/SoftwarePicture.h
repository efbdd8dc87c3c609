#pragma once
// The core's pictures drawn into memory by libmpv's software renderer: 64-byte aligned rows of
// R, G, B and an opaque pad byte, no wider than a screen shows.

#include <QImage>
#include <QSize>

#include <utility>

struct mpv_render_context;

class SoftwarePicture
{
public:
    // Draws the core's next picture at the video's size; false when there was none, it could
    // not be drawn, or the size is not known yet (drawn at a guessed size it would show the
    // video letterboxed inside the guess's shape): the picture is then owed, and drawn by the
    // first call that knows the size.
    bool draw(mpv_render_context *render, QSize videoSize);
    // Trades the picture just drawn for the one shown so far, which the next draw reuses when
    // nothing else holds it.
    void swap(QImage &shown) { std::swap(shown, m_drawn); }
    // The size changed after a picture was drawn: the next draw draws it again at the new size,
    // even when the core has no newer one.
    void redrawAtNewSize() { m_owed = m_everDrawn; }
    // A picture was taken but not drawn yet.
    bool isOwed() const { return m_owed; }

private:
    QImage m_drawn;
    // where a picture taken before the video's size was known goes
    QImage m_unseen;
    bool m_owed = false;
    bool m_everDrawn = false;
};

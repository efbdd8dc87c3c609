#pragma once
// A window that asks to be painted every frame and keeps the longest gap between paints:
// what a teacher sees as a stutter while something works behind the window.

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

class GapMeter : public QWidget
{
public:
    GapMeter()
    {
        resize(300, 200);
        connect(&m_tick, &QTimer::timeout, this, [this] { update(); });
        m_tick.start(16);
        show();
    }
    double longestMs() const { return m_longestMs; }
    void reset()
    {
        m_longestMs = 0;
        m_clock.invalidate();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), (m_paints++ % 2) ? Qt::white : Qt::lightGray);
        if (m_clock.isValid())
            m_longestMs = std::max(m_longestMs, double(m_clock.nsecsElapsed()) / 1e6);
        m_clock.start();
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_longestMs = 0;
    int m_paints = 0;
};

#pragma once
// The pictures a top-level window puts on the screen from its first expose on, each read back
// from the X server right after Qt flushed it: what a person saw, frame by frame.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class ShownFrames : public QObject
{
public:
    // Watches the window (found by the function, as it may change) for at most count frames;
    // clean, if given, is applied to each picture (to paint out what the test ignores).
    ShownFrames(std::function<QWidget *()> window, int count,
                std::function<QImage(QWidget *, QImage)> clean = {});
    ~ShownFrames() override;

    const std::vector<QImage> &frames() const { return m_frames; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QWidget *()> m_window;
    int m_count;
    std::function<QImage(QWidget *, QImage)> m_clean;
    bool m_inside = false;
    std::vector<QImage> m_frames;
};

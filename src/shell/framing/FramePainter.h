#pragma once
// Keeps a window's painted frame and draws it under the window's children
// on every repaint, so the frame painted once at load stays visible.

#include <QObject>
#include <QPixmap>

class QWidget;

class FramePainter : public QObject
{
    Q_OBJECT

public:
    FramePainter(QWidget *window, QPixmap frame);

    const QPixmap &frame() const { return m_frame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPixmap m_frame;
};

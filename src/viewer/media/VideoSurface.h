#pragma once
// The pictures of a media engine on a widget: scaled to fit with the aspect kept, black
// around them. It can leave its place to fill the screen and come back.

#include <QPointer>
#include <QWidget>

class MediaEngine;

class VideoSurface : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurface(MediaEngine *engine, QWidget *parent = nullptr);

    bool isFullScreen() const { return isWindow() && windowState().testFlag(Qt::WindowFullScreen); }
    void setFullScreen(bool fullScreen);

signals:
    void fullScreenChanged(bool fullScreen);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Closed by the window manager in full screen: the picture goes back to its place, as Esc.
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<MediaEngine> m_engine;
    // where the surface sat before it filled the screen
    QPointer<QWidget> m_home;
    int m_homeIndex = -1;
};

#pragma once
// Media played with the controls a user expects: play and pause, a seek bar, position and
// duration, volume and mute, full screen (Esc leaves; the bar shows over the picture while the
// mouse moves).

#include <QUrl>
#include <QWidget>

class ComponentNotice;
class FullScreenBar;
class MediaEngine;
class PlaybackBar;
class VideoSurface;

class MediaPlayerView : public QWidget
{
    Q_OBJECT
public:
    explicit MediaPlayerView(QWidget *parent = nullptr);
    ~MediaPlayerView() override;

    // Starts playing the address.
    void play(const QUrl &address);

    MediaEngine *player() const { return m_player; }
    VideoSurface *video() const { return m_video; }
    QString noticeText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTimes();

    MediaEngine *m_player = nullptr;
    VideoSurface *m_video = nullptr;
    PlaybackBar *m_bar = nullptr;
    FullScreenBar *m_fullBar = nullptr;
    ComponentNotice *m_notice = nullptr;
};

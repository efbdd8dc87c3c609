#pragma once
// Media played with the controls a user expects: play and pause, a seek bar, position and
// duration, volume and mute, full screen (Esc leaves).

#include <QUrl>
#include <QWidget>

class ComponentNotice;
class MediaEngine;
class QLabel;
class QSlider;
class QToolButton;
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

    // "mm:ss" (or "h:mm:ss" from an hour on) of a time in milliseconds.
    static QString clockText(qint64 milliseconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTimes();
    void showPlayState();
    void showVolume();

    MediaEngine *m_player = nullptr;
    VideoSurface *m_video = nullptr;
    QToolButton *m_playPause = nullptr;
    QSlider *m_seek = nullptr;
    QLabel *m_times = nullptr;
    QToolButton *m_mute = nullptr;
    QSlider *m_volume = nullptr;
    QToolButton *m_fullScreen = nullptr;
    ComponentNotice *m_notice = nullptr;
};

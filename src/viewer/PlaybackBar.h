#pragma once
// The row of controls under a video: play and pause, a position bar that seeks, position and
// duration, mute and volume, full screen. It shows what it is told and says what the user asked;
// the owner connects it to whatever plays.

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

class PlaybackBar : public QWidget
{
    Q_OBJECT
public:
    explicit PlaybackBar(QWidget *parent = nullptr);

    void showPlaying(bool playing);
    void showTimes(qint64 position, qint64 duration);
    // shown without saying it back as the user's choice
    void showVolume(int percent);
    void showMuted(bool muted);

    // "mm:ss" (or "h:mm:ss" from an hour on) of a time in milliseconds.
    static QString clockText(qint64 milliseconds);

signals:
    void playPauseClicked();
    void seekRequested(qint64 milliseconds);
    void volumeChosen(int percent);
    void muteToggled(bool muted);
    void fullScreenClicked();

private:
    void showMuteIcon();

    QToolButton *m_playPause = nullptr;
    QSlider *m_seek = nullptr;
    QLabel *m_times = nullptr;
    QToolButton *m_mute = nullptr;
    QSlider *m_volume = nullptr;
    QToolButton *m_fullScreen = nullptr;
};

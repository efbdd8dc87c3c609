#pragma once
// The bar under a Flash video: pause and resume, a position bar that seeks, the times, volume
// and mute, full screen. It drives the video control only through its public members and
// events (PauseMovie, GotoTime, Volume, Mute, FullScreen, PlayProgress, OnReadyStateChange).

#include <QPointer>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

class VideoControlBar : public QWidget
{
    Q_OBJECT
public:
    explicit VideoControlBar(QWidget *parent = nullptr);

    // Follows and drives the control; a double-click on its video switches full screen.
    void attach(QWidget *control);

private slots:
    // the control's events, reached by name
    void onProgress(float totalTime, float currentTime, float bufferLength);
    void onState(const QString &state);
    void toggleFullScreen();

private:
    void togglePlay();
    void seekTo(int milliseconds);
    void showPlayState();
    void showTimes();
    void showVolume();
    QVariant read(const char *name) const;
    void write(const char *name, const QVariant &value);

    QPointer<QWidget> m_control;
    QToolButton *m_playPause = nullptr;
    QSlider *m_seek = nullptr;
    QLabel *m_times = nullptr;
    QToolButton *m_mute = nullptr;
    QSlider *m_volume = nullptr;
    QToolButton *m_fullScreen = nullptr;
    QString m_state;
    qint64 m_position = 0;
    qint64 m_duration = 0;
};

#pragma once
// The bar under a Flash video. It drives the video control only through its public members and
// events (PauseMovie, PlayMovie, GotoTime, Volume, Mute, FullScreen, PlayProgress,
// OnReadyStateChange, DblClick).

#include "viewer/PlaybackBar.h"

#include <QPointer>

class VideoControlBar : public PlaybackBar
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
    void seekTo(qint64 milliseconds);
    QVariant read(const char *name) const;
    void write(const char *name, const QVariant &value);

    QPointer<QWidget> m_control;
    QString m_state;
    qint64 m_position = 0;
    qint64 m_duration = 0;
};

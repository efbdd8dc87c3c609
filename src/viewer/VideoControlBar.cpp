/*
 * Ties the playback bar to a control known only by the names of its properties and methods.
 * Requests from the base class become property writes or invoked methods, and the control's
 * signals come back to update what the bar shows. The last state decides what the play button
 * does, and the last position and duration let one time be redrawn when only the other changed.
 * Without a living control, requests do nothing.
 */
#include "viewer/VideoControlBar.h"

#include <cmath>

using namespace Qt::StringLiterals;

VideoControlBar::VideoControlBar(QWidget *parent) : PlaybackBar(parent)
{
    setObjectName(u"videoBar"_s);
    connect(this, &PlaybackBar::playPauseClicked, this, &VideoControlBar::togglePlay);
    connect(this, &PlaybackBar::seekRequested, this, &VideoControlBar::seekTo);
    connect(this, &PlaybackBar::volumeChosen, this, [this](int value) { write("Volume", value); });
    connect(this, &PlaybackBar::muteToggled, this, [this](bool muted) { write("Mute", muted); });
    connect(this, &PlaybackBar::fullScreenClicked, this, [this] { write("FullScreen", true); });
}

void VideoControlBar::attach(QWidget *control)
{
    m_control = control;
    if (!control)
        return;
    connect(control, SIGNAL(PlayProgress(float,float,float)), this, SLOT(onProgress(float,float,float)));
    connect(control, SIGNAL(OnReadyStateChange(QString)), this, SLOT(onState(QString)));
    connect(control, SIGNAL(DblClick()), this, SLOT(toggleFullScreen()));
    // The signals tell only what happens from now on, so the present volume, mute and state are
    // read once.
    showVolume(read("Volume").toInt());
    showMuted(read("Mute").toBool());
    onState(read("State").toString());
}

QVariant VideoControlBar::read(const char *name) const
{
    return m_control ? m_control->property(name) : QVariant();
}

void VideoControlBar::write(const char *name, const QVariant &value)
{
    if (m_control && read(name) != value)
        m_control->setProperty(name, value);
}

void VideoControlBar::togglePlay()
{
    if (!m_control)
        return;
    // a stream at its end starts again; otherwise the control's pause switches both ways
    if (m_state == u"Stop"_s) {
        // The bar keeps no address of its own; it replays what the control's Movie property names,
        // and does nothing if that is empty.
        const QString movie = read("Movie").toString();
        if (!movie.isEmpty())
            QMetaObject::invokeMethod(m_control, "PlayMovie", Q_ARG(QString, movie));
        return;
    }
    QMetaObject::invokeMethod(m_control, "PauseMovie");
}

void VideoControlBar::seekTo(qint64 milliseconds)
{
    if (!m_control)
        return;
    // the control seeks in whole seconds
    const int seconds = int(std::llround(double(milliseconds) / 1000.0));
    QMetaObject::invokeMethod(m_control, "GotoTime", Q_ARG(int, seconds));
    // The rounded time is shown at once, without waiting for a progress report: 12600 ms asks for
    // 13 s and shows 00:13.
    m_position = qint64(seconds) * 1000;
    showTimes(m_position, m_duration);
}

void VideoControlBar::onProgress(float totalTime, float currentTime, float)
{
    // Seconds become milliseconds, 12.5 giving 12500. A total that is zero, negative or not finite
    // leaves the last known duration standing.
    if (std::isfinite(totalTime) && totalTime > 0.0f)
        m_duration = qint64(std::llround(double(totalTime) * 1000.0));
    if (std::isfinite(currentTime) && currentTime >= 0.0f)
        m_position = qint64(std::llround(double(currentTime) * 1000.0));
    showTimes(m_position, m_duration);
}

void VideoControlBar::toggleFullScreen()
{
    write("FullScreen", !read("FullScreen").toBool());
}

void VideoControlBar::onState(const QString &state)
{
    m_state = state;
    // "Empty" counts as playing, as it does in ReelpaneSlot::onState, so the button offers pause.
    showPlaying(state == u"Play"_s || state == u"Empty"_s);
}

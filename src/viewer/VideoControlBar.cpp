#include "viewer/VideoControlBar.h"

#include "viewer/media/MediaPlayerView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

VideoControlBar::VideoControlBar(QWidget *parent)
    : QWidget(parent), m_playPause(new QToolButton(this)), m_seek(new QSlider(Qt::Horizontal, this)),
      m_times(new QLabel(this)), m_mute(new QToolButton(this)),
      m_volume(new QSlider(Qt::Horizontal, this)), m_fullScreen(new QToolButton(this))
{
    setObjectName(u"videoBar"_s);
    m_playPause->setObjectName(u"playPause"_s);
    m_seek->setObjectName(u"seek"_s);
    m_times->setObjectName(u"times"_s);
    m_mute->setObjectName(u"mute"_s);
    m_volume->setObjectName(u"volume"_s);
    m_fullScreen->setObjectName(u"fullScreen"_s);

    m_mute->setCheckable(true);
    m_mute->setToolTip(u"静音"_s);
    m_volume->setRange(0, 100);
    m_volume->setMaximumWidth(100);
    m_volume->setToolTip(u"音量"_s);
    m_fullScreen->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    m_fullScreen->setToolTip(u"全屏（Esc 退出）"_s);
    m_seek->setRange(0, 0);
    m_seek->setToolTip(u"播放位置"_s);

    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_playPause);
    bar->addWidget(m_seek, 1);
    bar->addWidget(m_times);
    bar->addWidget(m_mute);
    bar->addWidget(m_volume);
    bar->addWidget(m_fullScreen);

    connect(m_playPause, &QToolButton::clicked, this, &VideoControlBar::togglePlay);
    // a drag seeks where it is let go; a click on the groove seeks at once
    connect(m_seek, &QSlider::sliderReleased, this, [this] { seekTo(m_seek->value()); });
    connect(m_seek, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            seekTo(m_seek->sliderPosition());
    });
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) { write("Volume", value); });
    connect(m_mute, &QToolButton::toggled, this, [this](bool muted) {
        write("Mute", muted);
        showVolume();
    });
    connect(m_fullScreen, &QToolButton::clicked, this, [this] { write("FullScreen", true); });

    showPlayState();
    showTimes();
    showVolume();
}

void VideoControlBar::attach(QWidget *control)
{
    m_control = control;
    if (!control)
        return;
    connect(control, SIGNAL(PlayProgress(float,float,float)), this, SLOT(onProgress(float,float,float)));
    connect(control, SIGNAL(OnReadyStateChange(QString)), this, SLOT(onState(QString)));
    connect(control, SIGNAL(DblClick()), this, SLOT(toggleFullScreen()));
    m_volume->setValue(read("Volume").toInt());
    m_mute->setChecked(read("Mute").toBool());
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
        const QString movie = read("Movie").toString();
        if (!movie.isEmpty())
            QMetaObject::invokeMethod(m_control, "PlayMovie", Q_ARG(QString, movie));
        return;
    }
    QMetaObject::invokeMethod(m_control, "PauseMovie");
}

void VideoControlBar::seekTo(int milliseconds)
{
    if (!m_control)
        return;
    // the control seeks in whole seconds
    const int seconds = int(std::lround(double(milliseconds) / 1000.0));
    QMetaObject::invokeMethod(m_control, "GotoTime", Q_ARG(int, seconds));
    m_position = qint64(seconds) * 1000;
    showTimes();
}

void VideoControlBar::onProgress(float totalTime, float currentTime, float)
{
    if (std::isfinite(totalTime) && totalTime > 0.0f) {
        const qint64 duration = qint64(std::llround(double(totalTime) * 1000.0));
        if (duration != m_duration) {
            m_duration = duration;
            m_seek->setRange(0, int(qMin<qint64>(duration, std::numeric_limits<int>::max())));
        }
    }
    if (std::isfinite(currentTime) && currentTime >= 0.0f)
        m_position = qint64(std::llround(double(currentTime) * 1000.0));
    if (!m_seek->isSliderDown())
        m_seek->setValue(int(qMin<qint64>(m_position, std::numeric_limits<int>::max())));
    showTimes();
}

void VideoControlBar::toggleFullScreen()
{
    write("FullScreen", !read("FullScreen").toBool());
}

void VideoControlBar::onState(const QString &state)
{
    m_state = state;
    showPlayState();
}

void VideoControlBar::showPlayState()
{
    const bool playing = m_state == u"Play"_s || m_state == u"Empty"_s;
    m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setToolTip(playing ? u"暂停"_s : u"播放"_s);
}

void VideoControlBar::showTimes()
{
    m_times->setText(MediaPlayerView::clockText(m_position) + u" / "_s + MediaPlayerView::clockText(m_duration));
}

void VideoControlBar::showVolume()
{
    const bool muted = m_mute->isChecked();
    m_mute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

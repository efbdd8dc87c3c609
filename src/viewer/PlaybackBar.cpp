/*
 * Lays out the controls of a video and keeps two directions apart. What the user does leaves as
 * signals such as seekRequested, and what the player reports comes in through the show methods,
 * which change only the widgets. A slider or checkable button signals a change whoever made it, so
 * showVolume and showMuted silence theirs while setting it. The constructor ends with the show
 * methods, so icons and times are there from the start.
 */
#include "viewer/PlaybackBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A click on the groove puts the handle where it was clicked, as players do; the platform's
// style would move it by a page step, a few milliseconds on a bar in milliseconds.
class JumpToClickStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Answers with the buttons that set the handle to the clicked spot; other hints keep the
        // platform's answer.
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton | Qt::MiddleButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

PlaybackBar::PlaybackBar(QWidget *parent)
    : QWidget(parent), m_playPause(new QToolButton(this)), m_seek(new QSlider(Qt::Horizontal, this)),
      m_times(new QLabel(this)), m_mute(new QToolButton(this)),
      m_volume(new QSlider(Qt::Horizontal, this)), m_fullScreen(new QToolButton(this))
{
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
    // An empty range holds the handle at 0 until showTimes brings a duration.
    m_seek->setRange(0, 0);
    m_seek->setToolTip(u"播放位置"_s);
    // the bar owns the style and, made after the slider, lets it go after the slider
    auto *jumpStyle = new JumpToClickStyle;
    jumpStyle->setParent(this);
    m_seek->setStyle(jumpStyle);

    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_playPause);
    bar->addWidget(m_seek, 1);
    bar->addWidget(m_times);
    bar->addWidget(m_mute);
    bar->addWidget(m_volume);
    bar->addWidget(m_fullScreen);

    connect(m_playPause, &QToolButton::clicked, this, &PlaybackBar::playPauseClicked);
    // a drag, or a click, seeks where it is let go; keys and the wheel seek at once
    connect(m_seek, &QSlider::sliderReleased, this, [this] { emit seekRequested(m_seek->value()); });
    // During actionTriggered the slider's position has moved but value() still holds the old one,
    // so sliderPosition() is read. SliderMove is left out because a drag is reported on release.
    connect(m_seek, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            emit seekRequested(m_seek->sliderPosition());
    });
    connect(m_volume, &QSlider::valueChanged, this, &PlaybackBar::volumeChosen);
    connect(m_mute, &QToolButton::toggled, this, [this](bool muted) {
        showMuteIcon();
        emit muteToggled(muted);
    });
    connect(m_fullScreen, &QToolButton::clicked, this, &PlaybackBar::fullScreenClicked);

    showPlaying(false);
    showTimes(0, 0);
    showMuteIcon();
}

void PlaybackBar::showPlaying(bool playing)
{
    m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setToolTip(playing ? u"暂停"_s : u"播放"_s);
}

void PlaybackBar::showTimes(qint64 position, qint64 duration)
{
    // The slider counts in int, so longer times are held at its largest value; the label below
    // still gets the full numbers.
    constexpr qint64 widest = std::numeric_limits<int>::max();
    const int end = int(qBound<qint64>(0, duration, widest));
    if (m_seek->maximum() != end)
        m_seek->setRange(0, end);
    // While the user holds the handle, playback must not pull it away; the label goes on following
    // the player.
    if (!m_seek->isSliderDown())
        m_seek->setValue(int(qBound<qint64>(0, position, widest)));
    m_times->setText(clockText(position) + u" / "_s + clockText(duration));
}

void PlaybackBar::showVolume(int percent)
{
    const QSignalBlocker quiet(m_volume);
    m_volume->setValue(percent);
}

void PlaybackBar::showMuted(bool muted)
{
    {
        const QSignalBlocker quiet(m_mute);
        m_mute->setChecked(muted);
    }
    // The silenced button did not run the toggled handler that changes the icon, so it is done
    // here.
    showMuteIcon();
}

void PlaybackBar::showMuteIcon()
{
    const bool muted = m_mute->isChecked();
    m_mute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

// Drops the part of a second and counts a negative time as 0. 65000 gives "01:05"; 3725000 is 3725
// seconds, so 1 hour, 2 minutes and 5 seconds, "1:02:05".
QString PlaybackBar::clockText(qint64 milliseconds)
{
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    const QString minutesSeconds = u"%1:%2"_s.arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                                       .arg(seconds % 60, 2, 10, QChar(u'0'));
    return seconds >= 3600 ? u"%1:"_s.arg(seconds / 3600) + minutesSeconds : minutesSeconds;
}

#include "viewer/media/MediaPlayerView.h"

#include "mediaengine/MediaEngine.h"
#include "viewer/ComponentNotice.h"
#include "viewer/media/VideoSurface.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MediaPlayerView::MediaPlayerView(QWidget *parent)
    : QWidget(parent), m_player(new MediaEngine(this)),
      m_video(new VideoSurface(m_player, this)), m_playPause(new QToolButton(this)),
      m_seek(new QSlider(Qt::Horizontal, this)), m_times(new QLabel(this)),
      m_mute(new QToolButton(this)), m_volume(new QSlider(Qt::Horizontal, this)),
      m_fullScreen(new QToolButton(this)), m_notice(new ComponentNotice(this))
{
    setObjectName(u"mediaPlayer"_s);
    m_video->setObjectName(u"video"_s);
    m_playPause->setObjectName(u"playPause"_s);
    m_seek->setObjectName(u"seek"_s);
    m_times->setObjectName(u"times"_s);
    m_mute->setObjectName(u"mute"_s);
    m_volume->setObjectName(u"volume"_s);
    m_fullScreen->setObjectName(u"fullScreen"_s);

    m_video->installEventFilter(this);

    m_mute->setCheckable(true);
    m_mute->setToolTip(u"静音"_s);
    m_volume->setRange(0, 100);
    m_volume->setValue(100);
    m_volume->setMaximumWidth(100);
    m_volume->setToolTip(u"音量"_s);
    m_fullScreen->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    m_fullScreen->setToolTip(u"全屏（Esc 退出）"_s);
    m_seek->setRange(0, 0);
    m_seek->setToolTip(u"播放位置"_s);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_playPause);
    bar->addWidget(m_seek, 1);
    bar->addWidget(m_times);
    bar->addWidget(m_mute);
    bar->addWidget(m_volume);
    bar->addWidget(m_fullScreen);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_video, 1);
    layout->addLayout(bar);

    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (m_player->playbackState() == MediaEngine::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_player, &MediaEngine::playbackStateChanged, this, &MediaPlayerView::showPlayState);
    connect(m_player, &MediaEngine::durationChanged, this, [this](qint64 duration) {
        m_seek->setRange(0, int(qMin<qint64>(duration, std::numeric_limits<int>::max())));
        showTimes();
    });
    connect(m_player, &MediaEngine::positionChanged, this, [this](qint64 position) {
        if (!m_seek->isSliderDown())
            m_seek->setValue(int(qMin<qint64>(position, std::numeric_limits<int>::max())));
        showTimes();
    });
    // a drag seeks where it is let go; a click on the groove seeks at once
    connect(m_seek, &QSlider::sliderReleased, this, [this] { m_player->setPosition(m_seek->value()); });
    connect(m_seek, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            m_player->setPosition(m_seek->sliderPosition());
    });
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        m_player->setVolume(float(value) / 100.0f);
    });
    connect(m_mute, &QToolButton::toggled, m_player, &MediaEngine::setMuted);
    connect(m_player, &MediaEngine::mutedChanged, this, &MediaPlayerView::showVolume);
    connect(m_fullScreen, &QToolButton::clicked, this, [this] { m_video->setFullScreen(true); });
    connect(m_player, &MediaEngine::errorOccurred, this, [this](const QString &detail) {
        m_notice->setGeometry(rect());
        m_notice->showText(u"无法播放“%1”：%2"_s.arg(m_player->source().fileName(QUrl::FullyDecoded), detail));
    });

    showPlayState();
    showTimes();
    showVolume();
}

MediaPlayerView::~MediaPlayerView()
{
    // the surface may be a window of its own now; it goes with this view
    if (m_video->isFullScreen())
        m_video->setFullScreen(false);
}

void MediaPlayerView::play(const QUrl &address)
{
    m_notice->hide();
    m_player->setSource(address);
    m_player->play();
}

QString MediaPlayerView::noticeText() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

QString MediaPlayerView::clockText(qint64 milliseconds)
{
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    const QString minutesSeconds = u"%1:%2"_s.arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                                       .arg(seconds % 60, 2, 10, QChar(u'0'));
    return seconds >= 3600 ? u"%1:"_s.arg(seconds / 3600) + minutesSeconds : minutesSeconds;
}

bool MediaPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_video) {
        if (event->type() == QEvent::KeyPress && m_video->isFullScreen()
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            m_video->setFullScreen(false);
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_video->setFullScreen(!m_video->isFullScreen());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MediaPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_notice->isVisible())
        m_notice->setGeometry(rect());
}

void MediaPlayerView::showTimes()
{
    m_times->setText(clockText(m_player->position()) + u" / "_s + clockText(m_player->duration()));
}

void MediaPlayerView::showPlayState()
{
    const bool playing = m_player->playbackState() == MediaEngine::PlayingState;
    m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setToolTip(playing ? u"暂停"_s : u"播放"_s);
}

void MediaPlayerView::showVolume()
{
    const bool muted = m_player->isMuted();
    m_mute->setChecked(muted);
    m_mute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

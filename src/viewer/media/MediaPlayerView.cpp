/*
 * Ties a media engine, the surface that draws its frames and a bar of controls into one player.
 * Clicks on the bar go to the engine; play state, times and mute come back to the bar through the
 * engine's signals. Full screen starts at the surface, whose signal then makes the full-screen bar
 * enter or leave. An error covers the view with a notice, which the next play() hides.
 */
#include "viewer/media/MediaPlayerView.h"

#include "mediaengine/MediaEngine.h"
#include "viewer/ComponentNotice.h"
#include "viewer/FullScreenBar.h"
#include "viewer/PlaybackBar.h"
#include "viewer/media/VideoSurface.h"

#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MediaPlayerView::MediaPlayerView(QWidget *parent)
    : QWidget(parent), m_player(new MediaEngine(this)),
      m_video(new VideoSurface(m_player, this)), m_bar(new PlaybackBar(this)),
      m_notice(new ComponentNotice(this))
{
    setObjectName(u"mediaPlayer"_s);
    m_video->setObjectName(u"video"_s);
    // In full screen the surface is a window of its own, so its keys and mouse events no longer
    // pass up to this view; the filter catches them in both states.
    m_video->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_video, 1);
    layout->addWidget(m_bar);
    // Runs when the controls are handed back: appending puts the bar below the video, which has
    // rejoined the layout before it emits fullScreenChanged(false).
    m_fullBar = new FullScreenBar(m_bar, this, [this, layout] {
        layout->addWidget(m_bar);
        m_bar->show();
    });
    connect(m_video, &VideoSurface::fullScreenChanged, this, [this](bool full) {
        if (full)
            m_fullBar->enter(m_video->screen());
        else
            m_fullBar->leave();
    });

    connect(m_bar, &PlaybackBar::playPauseClicked, this, [this] {
        if (m_player->playbackState() == MediaEngine::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_player, &MediaEngine::playbackStateChanged, this, [this] {
        m_bar->showPlaying(m_player->playbackState() == MediaEngine::PlayingState);
    });
    connect(m_player, &MediaEngine::durationChanged, this, &MediaPlayerView::showTimes);
    connect(m_player, &MediaEngine::positionChanged, this, &MediaPlayerView::showTimes);
    connect(m_bar, &PlaybackBar::seekRequested, m_player, &MediaEngine::setPosition);
    connect(m_bar, &PlaybackBar::volumeChosen, this, [this](int value) {
        // The bar counts in percent and the engine in fractions: 50 becomes 0.5.
        m_player->setVolume(float(value) / 100.0f);
    });
    connect(m_bar, &PlaybackBar::muteToggled, m_player, &MediaEngine::setMuted);
    connect(m_player, &MediaEngine::mutedChanged, m_bar, &PlaybackBar::showMuted);
    connect(m_bar, &PlaybackBar::fullScreenClicked, this, [this] { m_video->setFullScreen(true); });
    connect(m_player, &MediaEngine::errorOccurred, this, [this](const QString &detail) {
        // Sized here because resizeEvent() skips a hidden notice, so its geometry may be stale.
        m_notice->setGeometry(rect());
        m_notice->showText(u"无法播放“%1”：%2"_s.arg(m_player->source().fileName(QUrl::FullyDecoded), detail));
    });

    m_bar->showVolume(100);
    m_bar->showMuted(m_player->isMuted());
}

MediaPlayerView::~MediaPlayerView()
{
    // the surface may be a window of its own now: it goes with this view, not back into a view
    // half torn down (its parents may be gone already)
    if (m_video->isWindow())
        delete m_video;
}

void MediaPlayerView::play(const QUrl &address)
{
    m_notice->hide();
    m_player->setSource(address);
    m_player->play();
}

QString MediaPlayerView::noticeText() const
{
    // isVisible() is also false while the view itself is hidden, so the text is empty then too.
    return m_notice->isVisible() ? m_notice->text() : QString();
}

bool MediaPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_video) {
        // Esc is swallowed only in full screen; otherwise it goes on to the surface.
        if (event->type() == QEvent::KeyPress && m_video->isFullScreen()
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            m_video->setFullScreen(false);
            return true;
        }
        // Not swallowed: the surface still gets its mouse moves.
        if (event->type() == QEvent::MouseMove && m_video->isFullScreen())
            m_fullBar->pointerMoved();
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
    // Serves both signals, so position and duration reach the bar together whichever changed.
    m_bar->showTimes(m_player->position(), m_player->duration());
}

#include "viewer/VideoWarmer.h"

#include "mediaengine/MediaEngine.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/core/MediaContent.h"
#include "viewer/core/ViewerKind.h"
#include "viewer/media/MediaPlayerView.h"
#include "viewer/media/VideoSurface.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

// The clips are resources of a static library: nothing pulls them in unless asked.
static void initClipResources()
{
    Q_INIT_RESOURCE(warmup);
}

namespace {
// as for the office helper: long enough for the listing to paint and the next click to come first
constexpr int IdleMs = 1500;
// a path that never plays lets the warmer give up rather than hold a player for the run
constexpr int PlayLimitMs = 10000;

// What the media player shows moving; its other kinds are sound, pictures and documents. An
// FLV whose name the video control does not take ("第一课.FLV") opens here too.
bool isMediaPlayerVideo(const QString &name)
{
    static const QStringList kinds{u"flv"_s, u"mp4"_s, u"m4v"_s, u"mov"_s, u"3gp"_s, u"wmv"_s, u"asf"_s,
                                   u"avi"_s, u"mpg"_s, u"mpeg"_s, u"vob"_s, u"mkv"_s, u"webm"_s,
                                   u"rm"_s, u"rmvb"_s, u"ts"_s, u"f4v"_s, u"ogv"_s};
    return kinds.contains(QFileInfo(name).suffix().toLower());
}
} // namespace

VideoWarmer::VideoWarmer(QObject *parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleMs);
    connect(&m_idle, &QTimer::timeout, this, &VideoWarmer::startNext);
    initClipResources();
}

VideoWarmer::~VideoWarmer()
{
    delete m_clipFolder;
}

std::optional<VideoWarmer::Path> VideoWarmer::pathFor(const QString &name)
{
    switch (ViewerKind::componentFor(ViewerKind::kindKey(name))) {
    case ViewerComponent::VideoControl:
        return Path::VideoControl;
    case ViewerComponent::MediaPlayer:
        if (MediaContentOf::name(name) == MediaContent::Media && isMediaPlayerVideo(name))
            return Path::MediaPlayer;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void VideoWarmer::noticeNames(const QStringList &names)
{
    bool more = false;
    for (const QString &name : names) {
        const std::optional<Path> path = pathFor(name);
        // once a run is enough for each path
        if (path && m_states[index(*path)] == State::Cold && !m_wanted[index(*path)]) {
            m_wanted[index(*path)] = true;
            more = true;
        }
    }
    const bool busy = std::any_of(m_states.begin(), m_states.end(),
                                  [](State s) { return s == State::Warming; });
    // each new listing waits its own moment; a path being made goes on to the next itself
    if ((more || m_idle.isActive()) && !busy)
        m_idle.start();
}

void VideoWarmer::startNext()
{
    const auto next = std::find(m_wanted.begin(), m_wanted.end(), true);
    if (next == m_wanted.end())
        return;
    *next = false;
    m_path = Path(next - m_wanted.begin());
    m_states[index(m_path)] = State::Warming;
    ++m_run;
    makeStage();
}

void VideoWarmer::makeStage()
{
    // A window of its own, as the viewer's is, so its render context is made and used; kept
    // off the screen, out of the window manager's hands, the task bar and the input.
    m_stage = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint
        | Qt::BypassWindowManagerHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    m_stage->setAttribute(Qt::WA_ShowWithoutActivating);
    m_stage->setGeometry(-10000, -10000, 320, 240);
    if (m_path == Path::VideoControl) {
        m_slot = new ReelpaneSlot(m_stage.get());
        m_slot->resize(m_stage->size());
        QTimer::singleShot(0, this, &VideoWarmer::makeControl);
    } else {
        m_media = new MediaPlayerView(m_stage.get());
        m_media->resize(m_stage->size());
        m_painted = m_media->video();
        QTimer::singleShot(0, this, &VideoWarmer::showStage);
    }
    // a player that never plays is given up, whichever step it stopped at
    QTimer::singleShot(PlayLimitMs, this, [this, run = m_run] {
        if (run == m_run)
            finish(State::Failed);
    });
}

void VideoWarmer::makeControl()
{
    if (!m_slot)
        return;
    if (!m_slot->prepare()) {
        finish(State::Failed);
        return;
    }
    QWidget *control = m_slot->control();
    m_painted = control ? control->findChild<QWidget *>(u"ShockwaveFlash1"_s) : nullptr;
    if (!m_painted) {
        finish(State::Failed);
        return;
    }
    connect(control, SIGNAL(PlayProgress(float,float,float)), this,
            SLOT(onControlProgress(float,float,float)));
    connect(control, SIGNAL(OnReadyStateChange(QString)), this, SLOT(onControlState(QString)));
    QTimer::singleShot(0, this, &VideoWarmer::showStage);
}

void VideoWarmer::showStage()
{
    if (!m_stage || !m_painted)
        return;
    m_painted->installEventFilter(this);
    m_stage->show();
}

bool VideoWarmer::eventFilter(QObject *watched, QEvent *event)
{
    // the clip starts once the player's picture has reached the window, not from inside the painting
    if (event->type() == QEvent::Paint && watched == m_painted) {
        m_painted->removeEventFilter(this);
        QTimer::singleShot(0, this, &VideoWarmer::playClip);
    }
    return QObject::eventFilter(watched, event);
}

void VideoWarmer::playClip()
{
    if (!m_stage)
        return;
    const QString kind = m_path == Path::VideoControl ? u"flv"_s : u"mp4"_s;
    if (!m_clipFolder)
        m_clipFolder = new QTemporaryDir;
    const QString clip = m_clipFolder->filePath(u"warmup."_s + kind);
    if (!m_clipFolder->isValid()
        || (!QFileInfo::exists(clip) && !QFile::copy(u":/viewer/warmup/warmup."_s + kind, clip))) {
        finish(State::Failed);
        return;
    }
    if (m_slot) {
        m_slot->PlayMovie(QUrl::fromLocalFile(clip));
        return;
    }
    MediaEngine *engine = m_media->player();
    // the player goes once it has said so, not from inside its own signal
    connect(engine, &MediaEngine::positionChanged, this, [this](qint64 position) {
        if (position > 0)
            QTimer::singleShot(0, this, [this] { finish(State::Warm); });
    });
    connect(engine, &MediaEngine::errorOccurred, this,
            [this] { QTimer::singleShot(0, this, [this] { finish(State::Failed); }); });
    m_media->play(QUrl::fromLocalFile(clip));
}

void VideoWarmer::onControlProgress(float, float currentTime, float)
{
    // moving on means a picture was decoded, drawn and its sound started
    if (currentTime > 0.0f)
        QTimer::singleShot(0, this, [this] { finish(State::Warm); });
}

void VideoWarmer::onControlState(const QString &state)
{
    if (state == u"FlvNotFound"_s)
        QTimer::singleShot(0, this, [this] { finish(State::Failed); });
}

void VideoWarmer::finish(State state)
{
    if (m_states[index(m_path)] != State::Warming)
        return;
    m_states[index(m_path)] = state;
    ++m_run;
    m_slot = nullptr;
    m_media = nullptr;
    m_painted = nullptr;
    m_stage.reset();
    emit finished(m_path);
    if (std::find(m_wanted.begin(), m_wanted.end(), true) != m_wanted.end())
        m_idle.start();
    else {
        delete m_clipFolder;
        m_clipFolder = nullptr;
    }
}

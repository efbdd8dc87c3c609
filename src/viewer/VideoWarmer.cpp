#include "viewer/VideoWarmer.h"

#include "mediaengine/MediaEngine.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/media/MediaPane.h"
#include "viewer/core/ViewerKind.h"
#include "viewer/media/MediaPlayerView.h"
#include "viewer/media/VideoSurface.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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

VideoWarmer::~VideoWarmer() = default;

std::optional<VideoWarmer::Path> VideoWarmer::pathFor(const QString &name)
{
    switch (ViewerKind::componentFor(ViewerKind::kindKey(name))) {
    case ViewerComponent::VideoControl:
        return Path::VideoControl;
    case ViewerComponent::MediaPlayer:
        return isMediaPlayerVideo(name) ? std::optional(Path::MediaPlayer) : std::nullopt;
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
    m_hasPlayed = false;
    m_hasPainted = false;
    // the clip is written on this turn, the viewer made on the next
    const QString kind = m_path == Path::VideoControl ? u"flv"_s : u"mp4"_s;
    if (!m_clipFolder)
        m_clipFolder = std::make_unique<QTemporaryDir>();
    const QString clip = m_clipFolder->filePath(u"warmup."_s + kind);
    if (!m_clipFolder->isValid()
        || (!QFileInfo::exists(clip) && !QFile::copy(u":/viewer/warmup/warmup."_s + kind, clip))) {
        finish(State::Failed);
        return;
    }
    m_clipSettings.UploadBaseUrl = QUrl::fromLocalFile(m_clipFolder->path() + u'/').toString();
    // a viewer that never plays is given up, whichever step it stopped at
    QTimer::singleShot(PlayLimitMs, this, [this, run = m_run] {
        if (run == m_run)
            finish(State::Failed);
    });
    QTimer::singleShot(0, this, m_path == Path::VideoControl ? &VideoWarmer::loadControl
                                                             : &VideoWarmer::makeViewer);
}

void VideoWarmer::loadControl()
{
    if (m_states[index(m_path)] != State::Warming)
        return;
    // The control's library, Qt Quick and the movie, on a turn of their own: a control made and
    // let go at once, whose engine leaves a core ready for the viewer's control.
    const Outcome<QWidget *> control = ReelpaneSlot::createControl(nullptr);
    if (!control) {
        finish(State::Failed);
        return;
    }
    delete control.value();
    QTimer::singleShot(0, this, &VideoWarmer::makeViewer);
}

void VideoWarmer::makeViewer()
{
    if (m_states[index(m_path)] != State::Warming)
        return;
    const QString clip = m_path == Path::VideoControl ? u"warmup.flv"_s : u"warmup.mp4"_s;
    // the viewer a double-click makes, opening the clip as it opens a lesson
    m_viewer = std::make_unique<Fo>(ViewerContext{&m_clipSettings}, clip);
    // Kept off the screen, out of the window manager's hands, the task bar and the input, and
    // by a name of its own, so nothing takes it for the teacher's viewer.
    m_viewer->setObjectName(u"VideoWarmerViewer"_s);
    m_viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    m_viewer->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                             | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    m_viewer->setAttribute(Qt::WA_ShowWithoutActivating);
    m_viewer->move(-10000, -10000);
    if (m_path == Path::VideoControl) {
        QWidget *control = m_viewer->reelpane()->control();
        m_painted = control ? control->findChild<QWidget *>(u"ShockwaveFlash1"_s) : nullptr;
        if (m_painted) {
            connect(control, SIGNAL(PlayProgress(float,float,float)), this,
                    SLOT(onControlProgress(float,float,float)));
            connect(control, SIGNAL(OnReadyStateChange(QString)), this, SLOT(onControlState(QString)));
        }
    } else if (MediaPlayerView *view = m_viewer->mediaPlayer()->mediaPlayer()) {
        m_painted = view->video();
        MediaEngine *engine = view->player();
        connect(engine, &MediaEngine::positionChanged, this, [this](qint64 position) {
            if (position > 0 && !m_hasPlayed) {
                m_hasPlayed = true;
                played();
            }
        });
        // the viewer goes once its player has said so, not from inside its own signal
        connect(engine, &MediaEngine::errorOccurred, this,
                [this] { QTimer::singleShot(0, this, [this] { finish(State::Failed); }); });
    }
    if (!m_painted) {
        finish(State::Failed);
        return;
    }
    m_painted->installEventFilter(this);
    QTimer::singleShot(0, this, &VideoWarmer::showViewer);
}

void VideoWarmer::showViewer()
{
    if (m_viewer && m_states[index(m_path)] == State::Warming)
        m_viewer->show();
}

bool VideoWarmer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_painted && !m_hasPainted) {
        m_hasPainted = true;
        played();
    }
    return QObject::eventFilter(watched, event);
}

void VideoWarmer::played()
{
    // the viewer goes once both happened, and not from inside a painting or a player's signal
    if (m_hasPlayed && m_hasPainted)
        QTimer::singleShot(0, this, [this] { finish(State::Warm); });
}

void VideoWarmer::onControlProgress(float, float currentTime, float)
{
    // moving on means a picture was decoded, drawn and its sound started
    if (currentTime > 0.0f && !m_hasPlayed) {
        m_hasPlayed = true;
        played();
    }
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
    m_painted = nullptr;
    m_viewer.reset();
    emit finished(m_path);
    if (std::find(m_wanted.begin(), m_wanted.end(), true) != m_wanted.end())
        m_idle.start();
    else
        m_clipFolder.reset();
}

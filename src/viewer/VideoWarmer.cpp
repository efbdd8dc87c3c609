#include "viewer/VideoWarmer.h"

#include "viewer/ReelpaneSlot.h"
#include "viewer/core/ViewerKind.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// as for the office helper: long enough for the listing to paint and the next click to come first
constexpr int IdleMs = 1500;
// a movie that never draws lets the warmer give up rather than hold a control for the run
constexpr int DrawLimitMs = 10000;
} // namespace

VideoWarmer::VideoWarmer(QObject *parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleMs);
    connect(&m_idle, &QTimer::timeout, this, &VideoWarmer::makeControl);
}

VideoWarmer::~VideoWarmer() = default;

bool VideoWarmer::isVideoName(const QString &name)
{
    return ViewerKind::componentFor(ViewerKind::kindKey(name)) == ViewerComponent::VideoControl;
}

void VideoWarmer::noticeNames(const QStringList &names)
{
    if (m_state != State::Cold)
        return; // once a run is enough
    if (std::any_of(names.begin(), names.end(), isVideoName))
        m_idle.start(); // each new listing waits its own moment
}

void VideoWarmer::makeControl()
{
    m_state = State::Warming;
    // A window of its own, as the viewer's is, so its render context is made and used; kept
    // off the screen, out of the window manager's hands, the task bar and the input.
    m_stage = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint
        | Qt::BypassWindowManagerHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    m_stage->setAttribute(Qt::WA_ShowWithoutActivating);
    m_stage->setGeometry(-10000, -10000, 320, 240);
    m_slot = new ReelpaneSlot(m_stage.get());
    m_slot->resize(m_stage->size());
    if (!m_slot->prepare()) {
        finish(State::Failed);
        return;
    }
    // drawing is the next step: the library and the movie were this one
    QTimer::singleShot(0, this, &VideoWarmer::showControl);
}

void VideoWarmer::showControl()
{
    QWidget *movie = m_slot->control() ? m_slot->control()->findChild<QWidget *>(u"ShockwaveFlash1"_s)
                                       : nullptr;
    if (!movie) {
        finish(State::Failed);
        return;
    }
    movie->installEventFilter(this);
    QTimer::singleShot(DrawLimitMs, this, [this] { finish(State::Failed); });
    m_stage->show();
}

bool VideoWarmer::eventFilter(QObject *watched, QEvent *event)
{
    // the control goes once its picture has reached the window, not from inside the painting
    if (event->type() == QEvent::Paint && m_state == State::Warming)
        QTimer::singleShot(0, this, [this] { finish(State::Warm); });
    return QObject::eventFilter(watched, event);
}

void VideoWarmer::finish(State state)
{
    if (m_state != State::Warming)
        return;
    m_state = state;
    m_slot = nullptr;
    m_stage.reset();
    emit finished();
}

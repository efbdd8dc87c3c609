/*
 * Hosts a video control known only by its ProgID, with a bar below it and a notice for failures.
 * PlayMovie makes the control on first use through prepare, then starts a one-shot watchdog. The
 * control's events steer that timer: a change in the playing time restarts it, a state in which
 * nothing should move stops it, and if it runs out onStalled shows the notice. A change of the
 * FullScreen property sends the bar to the full-screen window or back.
 */
#include "viewer/ReelpaneSlot.h"

#include "mediaengine/StreamFailure.h"
#include "viewer/ComponentNotice.h"
#include "viewer/FullScreenBar.h"
#include "viewer/VideoControlBar.h"
#include "videoctl/host/ComponentFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QResizeEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

Outcome<QWidget *> ReelpaneSlot::createControl(QWidget *parent)
{
    auto control = ComponentFactory::createControl(ReelpaneSlot::ProgId, parent);
    if (control)
        return control;
    // Not registered (or registered where it no longer is): register the library that ships
    // beside the program; the bare name lets the loader add prefix and suffix.
    const QString library = QDir(QCoreApplication::applicationDirPath()).filePath(u"Reelkit"_s);
    // If registering fails, its failure is returned instead of the first one; otherwise the second
    // attempt decides.
    if (const Status registered = ComponentFactory::registerLibrary(library); !registered)
        return registered.failure();
    return ComponentFactory::createControl(ReelpaneSlot::ProgId, parent);
}

ReelpaneSlot::ReelpaneSlot(QWidget *parent)
    : QWidget(parent), m_bar(new VideoControlBar(this)), m_notice(new ComponentNotice(this)),
      m_watchdog(new QTimer(this))
{
    setObjectName(u"Reelpane1"_s);
    m_bar->hide();
    m_fullBar = new FullScreenBar(m_bar, this, [this] {
        // setParent hides the bar, so it is shown again before layoutChildren, which keeps room
        // only for a bar that is not hidden.
        m_bar->setParent(this);
        m_bar->show();
        layoutChildren();
    });
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(StallSeconds * 1000);
    connect(m_watchdog, &QTimer::timeout, this, &ReelpaneSlot::onStalled);
}

ReelpaneSlot::~ReelpaneSlot()
{
    // the control takes its full-screen window with it
    delete m_control;
}

// Also changes the number of seconds named in the stall notice. A countdown already running begins
// again with the new length.
void ReelpaneSlot::setStallLimit(int milliseconds)
{
    m_watchdog->setInterval(milliseconds);
}

// After a failure m_control stays null, so the next call tries again.
bool ReelpaneSlot::prepare()
{
    if (!m_control) {
        const auto created = createControl(this);
        if (!created) {
            m_notice->showText(u"无法播放视频：%1"_s.arg(created.message()));
            return false;
        }
        m_control = created.value();
        // The control's class is not known here, so its signals are connected by their text
        // signatures.
        connect(m_control, SIGNAL(OnReadyStateChange(QString)), this, SLOT(onState(QString)));
        connect(m_control, SIGNAL(PlayProgress(float,float,float)), this,
                SLOT(onProgress(float,float,float)));
        m_bar->attach(m_control);
        connect(m_control, SIGNAL(PropertyChanged(QString)), this, SLOT(onPropertyChanged(QString)));
        connect(m_control, SIGNAL(MouseMove(short,short,float,float)), this, SLOT(onPointerMoved()));
        m_bar->show();
        layoutChildren();
        m_control->show();
    }
    return true;
}

void ReelpaneSlot::PlayMovie(const QUrl &address)
{
    if (!prepare())
        return;
    m_address = address;
    m_notice->hide();
    // Reset before the call, so events the control sends from within it are measured against the
    // new movie.
    m_lastTime = -1.0f;
    m_moved = false;
    QMetaObject::invokeMethod(m_control, "PlayMovie",
                              Q_ARG(QString, address.toString(QUrl::FullyEncoded)));
    m_watchdog->start();
}

void ReelpaneSlot::onState(const QString &state)
{
    if (state == u"FlvNotFound"_s) {
        m_watchdog->stop();
        m_notice->showText(u"无法播放“%1”：文件打不开——服务器上没有它、网络不通，或者它不是能播放的视频。"_s
                               .arg(m_address.fileName(QUrl::FullyDecoded)));
    } else if (state == u"Play"_s || state == u"Empty"_s) {
        // A countdown already running is left alone: repeated states must not put off the notice,
        // only movement in onProgress may.
        if (!m_watchdog->isActive())
            m_watchdog->start();
    } else {
        // paused or at its end: nothing is expected to move
        m_watchdog->stop();
    }
}

// The first time reported is only a starting point; the next different one proves movement. With
// reports 0, 0 and 0.5, the second is ignored and the third sets m_moved and gives the stream the
// full limit again.
void ReelpaneSlot::onProgress(float, float currentTime, float)
{
    if (currentTime == m_lastTime)
        return;
    if (m_lastTime >= 0.0f)
        m_moved = true;
    m_lastTime = currentTime;
    if (m_moved && m_watchdog->isActive())
        m_watchdog->start();
}

void ReelpaneSlot::onPropertyChanged(const QString &name)
{
    if (name != u"FullScreen"_s || !m_control)
        return;
    const bool full = m_control->property("FullScreen").toBool();
    // Comparing with isActive() makes a repeated notification harmless: the bar enters or leaves
    // once for each real change.
    if (full && !m_fullBar->isActive())
        m_fullBar->enter(m_control->screen());
    else if (!full && m_fullBar->isActive())
        m_fullBar->leave();
}

void ReelpaneSlot::onPointerMoved()
{
    m_fullBar->pointerMoved();
}

void ReelpaneSlot::onStalled()
{
    if (!m_control)
        return;
    const QString name = m_address.fileName(QUrl::FullyDecoded);
    // Rounded up, so a limit under a second is not told as 0: 15000 ms gives 15, 200 ms gives 1.
    const int seconds = (m_watchdog->interval() + 999) / 1000;
    const QString why = m_moved
        ? u"播放中断：%1 秒没有收到新的画面，网络断开了，或者服务器不再发送。请关闭后重新打开。"_s.arg(seconds)
        : StreamFailure::noPicture(seconds);
    m_notice->showText(u"无法播放“%1”：%2"_s.arg(name, why));
}

// Empty also while the slot itself is not on screen, since isVisible() needs the parents shown
// too.
QString ReelpaneSlot::noticeText() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

void ReelpaneSlot::layoutChildren()
{
    // over the full-screen picture the bar is laid out there, and comes back to its place
    const bool away = m_fullBar->isActive();
    // The bar's height stays reserved while it is away, so the control keeps its size in the slot.
    // With a 30-pixel bar in a slot 480 high, the control gets 450 and the bar starts at 450.
    const int barHeight = away || m_bar->isVisibleTo(this) ? m_bar->sizeHint().height() : 0;
    if (m_control)
        m_control->setGeometry(0, 0, width(), qMax(0, height() - barHeight));
    if (!away)
        m_bar->setGeometry(0, height() - barHeight, width(), barHeight);
    m_notice->setGeometry(rect());
}

void ReelpaneSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

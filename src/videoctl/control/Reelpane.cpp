#include "Reelpane.h"

#include "BridgeRequest.h"
#include "DesktopEnvironment.h"
#include "Form1.h"
#include "Logo.h"
#include "LogoMetrics.h"
#include "NumericText.h"
#include "OleColor.h"
#include "PlayerView.h"
#include "ReelkitSettings.h"
#include "SavedProperties.h"
#include "VbInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<int> liveControls{0};

const QString movieResource = u":/reelkit/reelcore.qml"_s;

} // namespace

Reelpane::Reelpane(QWidget *parent)
    : QWidget(parent), m_form1(std::make_unique<Form1>()),
      m_messenger(std::make_shared<MessageBoxMessenger>(this)),
      m_pageOpener(std::make_shared<DesktopPageOpener>())
{
    ++liveControls;
    setObjectName(u"Reelpane1"_s);
    setMouseTracking(true);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(u"Timer1"_s);
    m_timer1->setInterval(50);
    connect(m_timer1, &QTimer::timeout, this, [this] { InvokePlayer(u"getinfo"_s); });
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(u"Timer2"_s);
    m_timer2->setInterval(50);
    connect(m_timer2, &QTimer::timeout, this, &Reelpane::watchFullScreen);

    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(u"Picture1"_s);
    m_picture1->setMouseTracking(true);
    m_picture1->setFocusPolicy(Qt::StrongFocus);
    m_picture1->installEventFilter(this);
    m_picture2 = new QWidget(m_picture1);
    m_picture2->setObjectName(u"Picture2"_s);
    m_picture2->setMouseTracking(true);
    m_flash = new PlayerView(m_picture2);
    m_flash->setMouseTracking(true);
    // the movie takes no input of its own: presses over the video belong to the host
    m_flash->installEventFilter(this);
    m_logo = new Logo(ReelkitSettings::logoCaption(), m_picture2);
    m_logo->raise();
    connect(m_flash, &PlayerView::FSCommand, this, &Reelpane::onFSCommand);
    connect(m_form1.get(), &Form1::resized, this, [this](QSize s) {
        if (playerInFullScreen())
            layoutPlayer(s);
    });

    LoadPlayerMovie();
    m_backColor = 0;
    ApplyBackColor();
    m_mute = false;
    m_bridge.readings().BufferTime = 0.1f;
    InvokePlayer(u"SetBufferTime"_s, {0.1f});
    m_volume = 80;
    SendVolume(80);
    layoutPlayer(size());
}

Reelpane::~Reelpane()
{
    // nothing the movie says while it is torn down reaches a control that is half gone
    disconnect(m_flash, nullptr, this, nullptr);
    m_pendingEvents.clear();
    // Picture1 is ours even while it sits in the full-screen window that goes first; moving it
    // back would only make its movie build itself anew
    if (playerInFullScreen()) {
        delete m_picture1;
        m_picture1 = nullptr;
    }
    m_form1.reset();
    --liveControls;
}

int Reelpane::liveInstances()
{
    return liveControls.load();
}

void Reelpane::setMessenger(std::shared_ptr<ReelMessenger> messenger)
{
    if (messenger)
        m_messenger = std::move(messenger);
}

void Reelpane::setPageOpener(std::shared_ptr<PageOpener> opener)
{
    if (opener)
        m_pageOpener = std::move(opener);
}

QString Reelpane::InvokePlayer(const QString &name, const QVariantList &arguments)
{
    const auto request = BridgeRequest::encodeInvoke(name, arguments);
    return request ? m_flash->CallFunction(*request) : QString();
}

void Reelpane::PlayMovie(const QString &FilePath)
{
    InvokePlayer(u"playMovie"_s, {FilePath});
    m_movie = FilePath;
    m_timer1->start();
    if (m_mute)
        setMute(true);
}

void Reelpane::PauseMovie()
{
    InvokePlayer(u"pauseMovie"_s);
}

void Reelpane::StopMovie()
{
    InvokePlayer(u"StopMovie"_s);
    m_movie.clear();
}

void Reelpane::GotoTime(int Value)
{
    InvokePlayer(u"seek"_s, {Value});
}

int Reelpane::TotalTime() const
{
    return NumericText::toInt32Saturated(readings().TotalTime);
}

QString Reelpane::State() const
{
    return readings().State;
}

float Reelpane::CurrentTime() const
{
    return readings().CurrentTime;
}

int Reelpane::TotalBytes() const
{
    return readings().TotalBytes;
}

int Reelpane::LoadedBytes() const
{
    return readings().LoadedBytes;
}

QString Reelpane::Movie() const
{
    return m_movie;
}

uint Reelpane::BackColor() const
{
    return m_backColor;
}

void Reelpane::setBackColor(uint new_ColorTo)
{
    m_backColor = new_ColorTo;
    ApplyBackColor();
    emit PropertyChanged(u"BackColor"_s);
}

int Reelpane::Volume() const
{
    return m_volume;
}

void Reelpane::setVolume(int new_Volume)
{
    m_volume = qBound(0, new_Volume, 100);
    if (!m_mute)
        SendVolume(m_volume);
    emit PropertyChanged(u"Volume"_s);
}

float Reelpane::BufferTime() const
{
    return readings().BufferTime;
}

void Reelpane::setBufferTime(float new_BufferTime)
{
    m_bridge.readings().BufferTime = new_BufferTime;
    InvokePlayer(u"SetBufferTime"_s, {new_BufferTime});
    emit PropertyChanged(u"BufferTime"_s);
}

bool Reelpane::Mute() const
{
    return m_mute;
}

void Reelpane::setMute(bool new_Mute)
{
    m_mute = new_Mute;
    ApplyMute();
    emit PropertyChanged(u"Mute"_s);
}

bool Reelpane::FullScreen() const
{
    return m_fullScreen;
}

void Reelpane::setFullScreen(bool new_Full)
{
    const QVariant userMode = property("UserMode");
    if (userMode.isValid() && !userMode.toBool()) {
        m_messenger->information(u"设计时不可用"_s, u"警告"_s);
        return;
    }
    if (new_Full != m_fullScreen) {
        if (new_Full) {
            m_savedSize = size();
            ToggleFullScreen();
            m_timer2->start();
            m_fullScreen = true;
        } else {
            ToggleFullScreen();
            m_fullScreen = false;
        }
    }
    emit PropertyChanged(u"FullScreen"_s);
}

void Reelpane::ReadProperties(PropertyBag *PropBag)
{
    // the player comes home first, at the size it had before full screen, and the host hears
    if (playerInFullScreen()) {
        leaveFullScreen();
        emit PropertyChanged(u"FullScreen"_s);
    }
    LoadPlayerMovie();
    if (PropBag) {
        const SavedProperties p = SavedProperties::load(*PropBag);
        PlayerReadings &r = m_bridge.readings();
        r.CurrentTime = p.CurrentTime;
        m_movie = p.Movie;
        m_backColor = p.BackColor;
        m_volume = p.Volume;
        m_mute = p.Mute;
        r.LoadedBytes = p.LoadedBytes;
        r.TotalBytes = p.TotalBytes;
        r.BufferTime = p.BufferTime;
        r.State = p.State;
        // the flag only: loading never puts the player into full screen
        m_fullScreen = p.FullScreen;
    }
    ApplyBackColor();
    ApplyMute();
    InvokePlayer(u"SetBufferTime"_s, {readings().BufferTime});
}

void Reelpane::WriteProperties(PropertyBag *PropBag) const
{
    if (!PropBag)
        return;
    const PlayerReadings &r = readings();
    SavedProperties p;
    p.CurrentTime = r.CurrentTime;
    p.Movie = m_movie;
    p.BackColor = m_backColor;
    p.Volume = m_volume;
    p.Mute = m_mute;
    p.LoadedBytes = r.LoadedBytes;
    p.TotalBytes = r.TotalBytes;
    p.BufferTime = r.BufferTime;
    p.State = r.State;
    p.FullScreen = m_fullScreen;
    p.save(*PropBag);
}

void Reelpane::LoadPlayerMovie()
{
    m_form1->hide();
    m_form1->maximize();
    // Straight from the library's own resource: a rebuild on a window change reads it again,
    // and a file on disk could be gone or changed by then.
    m_flash->loadMovie(QUrl(u"qrc"_s + movieResource));
}

void Reelpane::ApplyBackColor()
{
    m_flash->setBGColor(OleColor::toPlayerText(m_backColor));
    QPalette p = palette();
    p.setColor(QPalette::Window, OleColor::toQColor(m_backColor));
    setPalette(p);
    setAutoFillBackground(true);
}

void Reelpane::ApplyMute()
{
    SendVolume(m_mute ? 0 : m_volume);
}

void Reelpane::SendVolume(int v)
{
    InvokePlayer(u"setVolume"_s, {v});
}

void Reelpane::onFSCommand(const QString &command, const QString &args)
{
    // the readings change at once; the host hears of it once the movie's call has returned
    const NotificationEvents events = m_bridge.handle(command, args);
    if (events.readyState)
        m_pendingEvents.emplace_back(*events.readyState);
    if (events.butterProgress)
        m_pendingEvents.emplace_back(*events.butterProgress);
    if (events.playProgress)
        m_pendingEvents.emplace_back(*events.playProgress);
    if (!m_pendingEvents.empty() && !m_deliveryPosted) {
        m_deliveryPosted = true;
        QMetaObject::invokeMethod(this, &Reelpane::deliverEvents, Qt::QueuedConnection);
    }
}

void Reelpane::deliverEvents()
{
    m_deliveryPosted = false;
    // one at a time, oldest first: a handler may add events, run a nested event loop or
    // delete the control
    const QPointer<Reelpane> alive(this);
    while (alive && !m_pendingEvents.empty()) {
        const MovieEvent event = std::move(m_pendingEvents.front());
        m_pendingEvents.pop_front();
        if (const auto *state = std::get_if<QString>(&event)) {
            emit OnReadyStateChange(*state);
        } else if (const auto *bytes = std::get_if<ButterProgressArgs>(&event)) {
            emit ButterProgress(bytes->TotalBytes, bytes->LoadedBytes);
        } else if (const auto *play = std::get_if<PlayProgressArgs>(&event)) {
            emit PlayProgress(play->TotalTime, play->CurrentTime, play->BufferLength);
        }
    }
}

bool Reelpane::playerInFullScreen() const
{
    return m_picture1 && m_picture1->parentWidget() == m_form1.get();
}

void Reelpane::ToggleFullScreen()
{
    if (!m_fullScreen)
        enterFullScreen();
    else
        leaveFullScreen();
}

void Reelpane::enterFullScreen()
{
    const QScreen *screen = this->screen();
    if (screen)
        resize(screen->geometry().size());
    m_picture1->setParent(m_form1.get());
    // the window has the screen's size and the player is laid out at it before the first
    // paint: a window shown first at its old size shows a small picture until it grows
    if (screen)
        m_form1->setGeometry(screen->availableGeometry());
    layoutPlayer(m_form1->size());
    m_form1->maximize();
    m_form1->show();
    m_picture1->show();
    layoutPlayer(m_form1->size());
    m_form1->activateWindow();
    m_picture1->setFocus();
    m_fullScreen = true;
}

void Reelpane::leaveFullScreen()
{
    // after a property load the flag can be set while the player never left the control:
    // then there is no earlier size to go back to
    if (playerInFullScreen()) {
        resize(m_savedSize);
        m_picture1->setParent(this);
        m_picture1->show();
        layoutPlayer(size());
    }
    m_form1->hide();
    m_fullScreen = false;
}

void Reelpane::watchFullScreen()
{
    if (m_form1->isRestored()) {
        m_timer2->stop();
        setFullScreen(false);
    }
}

QPointF Reelpane::toTwips(QPointF point) const
{
    return point * LogoMetrics::twipsPerPixel(logicalDpiX());
}

void Reelpane::layoutPlayer(QSize s)
{
    const QRect area(QPoint(0, 0), s);
    m_picture1->setGeometry(area);
    m_picture2->setGeometry(area);
    m_flash->setGeometry(area);

    const double twips = LogoMetrics::twipsPerPixel(logicalDpiX());
    m_logo->SetSize(LogoMetrics::fontSize(s.height() * twips));
    const auto at = LogoMetrics::placement(s.width() * twips, s.height() * twips,
                                           m_logo->width() * twips);
    m_logo->move(qRound(at.left / twips), qRound(at.top / twips));
    emit ReSize();
}

void Reelpane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!playerInFullScreen())
        layoutPlayer(size());
}

bool Reelpane::onLogo(QPointF point) const
{
    const QRectF logo(m_logo->mapTo(m_picture1, QPoint(0, 0)), m_logo->size());
    return LogoMetrics::hits(point.x(), point.y(), logo.left(), logo.top(), logo.width(),
                             logo.height());
}

void Reelpane::trackPointer(QPointF point)
{
    if (onLogo(point)) {
        m_picture1->setCursor(Qt::PointingHandCursor);
        m_clearOfLogo = false;
    } else {
        m_clearOfLogo = true;
        m_picture1->unsetCursor();
    }
}

bool Reelpane::pictureMouseEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    const QPointF twips = toTwips(at);
    const short shift = VbInput::shiftMask(event->modifiers());
    switch (event->type()) {
    case QEvent::MouseMove:
        trackPointer(at);
        emit MouseMove(VbInput::buttonMask(event->buttons()), shift, float(twips.x()), float(twips.y()));
        return true;
    case QEvent::MouseButtonPress: {
        const short button = VbInput::buttonMask(event->button());
        if (button == 1 && onLogo(at)) {
            const QUrl page(ReelkitSettings::logoPageUrl(), QUrl::StrictMode);
            if (page.isValid() && !page.isEmpty())
                m_pageOpener->open(page);
        }
        m_pressedOnPicture = true;
        emit MouseDown(button, shift, float(twips.x()), float(twips.y()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const QPointer<Reelpane> alive(this);
        emit MouseUp(VbInput::buttonMask(event->button()), shift, float(twips.x()), float(twips.y()));
        if (!alive)
            return true;
        const bool click = m_pressedOnPicture && m_picture1->rect().contains(at.toPoint());
        m_pressedOnPicture = false;
        if (click && m_clearOfLogo)
            emit Click();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        return true;
    default:
        return false;
    }
}

bool Reelpane::pictureKeyEvent(QKeyEvent *event)
{
    const bool right = event->nativeVirtualKey() == 0xffec; // X11 Super_R
    const short code = VbInput::keyCode(event->key(), event->modifiers(), right);
    const short shift = VbInput::shiftMask(event->modifiers());
    if (event->type() == QEvent::KeyPress) {
        if (VbInput::leavesFullScreen(code) && !m_form1->isRestored())
            m_form1->restore();
        const QString text = event->text();
        const QPointer<Reelpane> alive(this);
        emit KeyDown(code, shift);
        if (alive && !text.isEmpty())
            emit KeyPress(short(text.at(0).unicode()));
    } else if (!event->isAutoRepeat()) {
        // a held key repeats its down, never its up
        emit KeyUp(code, shift);
    }
    return true;
}

// Tab and Shift+Tab belong to the host's focus chain.
static bool movesFocus(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool Reelpane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_flash) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto *e = static_cast<QMouseEvent *>(event);
            QMouseEvent mapped(e->type(), m_flash->mapTo(m_picture1, e->position()),
                               e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                               e->modifiers(), e->pointingDevice());
            return pictureMouseEvent(&mapped);
        }
        default:
            break;
        }
    }
    if (watched == m_picture1) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return pictureMouseEvent(static_cast<QMouseEvent *>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (movesFocus(key))
                break;
            return pictureKeyEvent(key);
        }
        case QEvent::Leave:
            m_clearOfLogo = true;
            m_picture1->unsetCursor();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Reelpane::mousePressEvent(QMouseEvent *event)
{
    const QPointF t = toTwips(event->position());
    emit MouseDown(VbInput::buttonMask(event->button()), VbInput::shiftMask(event->modifiers()),
                   float(t.x()), float(t.y()));
}

void Reelpane::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF t = toTwips(event->position());
    const bool inside = rect().contains(event->position().toPoint());
    const QPointer<Reelpane> alive(this);
    emit MouseUp(VbInput::buttonMask(event->button()), VbInput::shiftMask(event->modifiers()),
                 float(t.x()), float(t.y()));
    if (alive && inside)
        emit Click();
}

void Reelpane::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DblClick();
}

void Reelpane::mouseMoveEvent(QMouseEvent *event)
{
    trackPointer(event->position());
    const QPointF t = toTwips(event->position());
    emit MouseMove(VbInput::buttonMask(event->buttons()), VbInput::shiftMask(event->modifiers()),
                   float(t.x()), float(t.y()));
}

void Reelpane::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const QPointer<Reelpane> alive(this);
    emit KeyDown(VbInput::keyCode(event->key(), event->modifiers()),
                 VbInput::shiftMask(event->modifiers()));
    if (alive && !text.isEmpty())
        emit KeyPress(short(text.at(0).unicode()));
}

void Reelpane::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        emit KeyUp(VbInput::keyCode(event->key(), event->modifiers()),
                   VbInput::shiftMask(event->modifiers()));
}

#include "Reelpane.h"

#include "DesktopEnvironment.h"
#include "Form1.h"
#include "Logo.h"
#include "LogoMetrics.h"
#include "NumericText.h"
#include "PlayerView.h"
#include "ReelkitSettings.h"
#include "SavedProperties.h"

#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Read by DllCanUnloadNow, which allows unloading only at zero.
std::atomic<int> liveControls{0};

} // namespace

// The movie is loaded before buffer time and volume are sent, because a request made without a
// loaded movie is dropped. Form1 has no parent, so it is a top-level window that this control owns
// through the unique_ptr.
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
    // Runs every 50 ms once PlayMovie has started it. The reply is not used here, as playback
    // readings change through onFSCommand.
    connect(m_timer1, &QTimer::timeout, this, [this] { InvokePlayer(u"getinfo"_s); });
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(u"Timer2"_s);
    m_timer2->setInterval(50);
    connect(m_timer2, &QTimer::timeout, this, &Reelpane::watchFullScreen);

    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(u"Picture1"_s);
    m_picture1->setMouseTracking(true);
    m_picture1->setFocusPolicy(Qt::StrongFocus);
    // The filter sees Picture1's input wherever Picture1 sits, so the same handling serves full
    // screen.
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
    // Form1 also changes size while the player is at home, and such a change must not stretch the
    // player.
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

// Null is ignored here and in setPageOpener, so both helpers can be called without a check.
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

void Reelpane::PlayMovie(const QString &FilePath)
{
    InvokePlayer(u"playMovie"_s, {FilePath});
    m_movie = FilePath;
    m_timer1->start();
    // Sends volume 0 again after the start, so a muted control is muted for the new film too. It
    // goes through setMute, so the host also gets a PropertyChanged for Mute.
    if (m_mute)
        setMute(true);
}

void Reelpane::PauseMovie()
{
    InvokePlayer(u"pauseMovie"_s);
}

// Clears the path but leaves the getinfo timer running.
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

// Values are clamped, so 150 is kept as 100 and -5 as 0. While muted the new volume is only
// stored; ApplyMute sends it when the mute ends.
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
    // Stored as a reading as well, so the getter returns the new value without waiting for the
    // movie.
    m_bridge.readings().BufferTime = new_BufferTime;
    InvokePlayer(u"SetBufferTime"_s, {new_BufferTime});
    emit PropertyChanged(u"BufferTime"_s);
}

bool Reelpane::Mute() const
{
    return m_mute;
}

// m_volume is untouched by muting: at volume 80, muting sends 0 and unmuting sends 80 again.
void Reelpane::setMute(bool new_Mute)
{
    m_mute = new_Mute;
    ApplyMute();
    emit PropertyChanged(u"Mute"_s);
}


// A newly loaded movie knows none of the control's settings, so colour, volume and buffer time are
// sent again at the end. A null bag reloads the movie and keeps the current values. The saved path
// is only remembered, not played.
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

// Saves the same ten values that ReadProperties restores; a new property has to be added in both.
// TotalTime is not among them.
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

// The three nested widgets share one rectangle at the origin, so a point has the same coordinates
// in each of them.
void Reelpane::layoutPlayer(QSize s)
{
    const QRect area(QPoint(0, 0), s);
    m_picture1->setGeometry(area);
    m_picture2->setGeometry(area);
    m_flash->setGeometry(area);

    const double twips = LogoMetrics::twipsPerPixel(logicalDpiX());
    // The font comes first: it sets the logo's width, which the placement needs. Sizes go in as
    // twips, and the position is turned back into pixels.
    m_logo->SetSize(LogoMetrics::fontSize(s.height() * twips));
    const auto at = LogoMetrics::placement(s.width() * twips, s.height() * twips,
                                           m_logo->width() * twips);
    m_logo->move(qRound(at.left / twips), qRound(at.top / twips));
    emit ReSize();
}

void Reelpane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In full screen the player follows Form1's size, not the control's.
    if (!playerInFullScreen())
        layoutPlayer(size());
}

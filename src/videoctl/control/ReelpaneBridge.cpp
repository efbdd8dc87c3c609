// The control's side of the bridge to its player movie: requests go in as invoke text, the
// movie's notifications come back as readings and, queued, as the host's events.

#include "Reelpane.h"

#include "BridgeRequest.h"
#include "Form1.h"
#include "OleColor.h"
#include "PlayerView.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString movieResource = u":/reelkit/reelcore.qml"_s;

} // namespace

QString Reelpane::InvokePlayer(const QString &name, const QVariantList &arguments)
{
    const auto request = BridgeRequest::encodeInvoke(name, arguments);
    return request ? m_flash->CallFunction(*request) : QString();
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

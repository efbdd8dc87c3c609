#include "viewer/KitWarmer.h"

#include "viewer/core/ViewerKind.h"
#include "viewer/document/DocumentKind.h"
#include "viewer/document/OfficeKit.h"

using namespace Qt::StringLiterals;

namespace {
// long enough for the listing to paint and the next click to come first
constexpr int IdleMs = 1500;
} // namespace

KitWarmer::KitWarmer(OfficeKit &kit, QObject *parent) : QObject(parent), m_kit(kit)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleMs);
    connect(&m_idle, &QTimer::timeout, this, &KitWarmer::warm);
    connect(&kit, &OfficeKit::ready, this, &KitWarmer::sendPending);
    // a new helper starts with nothing loaded
    connect(&kit, &OfficeKit::stopped, this, [this] { m_asked.clear(); });
}

bool KitWarmer::isDocumentName(const QString &name)
{
    return ViewerKind::componentFor(ViewerKind::kindKey(name)) == ViewerComponent::DocumentFrame
        && DocumentKind::kitOpens(name);
}

QString KitWarmer::kitModuleFor(const QString &name)
{
    if (!isDocumentName(name))
        return {};
    const QString key = ViewerKind::kindKey(name);
    if (key == u"xls"_s)
        return u"scalc"_s;
    if (key == u"ppt"_s)
        return u"simpress"_s;
    return u"swriter"_s;
}

void KitWarmer::noticeNames(const QStringList &names)
{
    if (m_kit.state() == OfficeKit::State::Failed)
        return; // no kit here: nothing to make ready
    for (const QString &name : names) {
        const QString module = kitModuleFor(name);
        if (!module.isEmpty() && !m_asked.contains(module))
            m_pending.insert(module);
    }
    if (!m_pending.isEmpty())
        m_idle.start(); // each new listing waits its own moment
}

void KitWarmer::warm()
{
    if (m_kit.state() == OfficeKit::State::NotStarted)
        m_kit.startInBackground(); // ready() brings the parts
    else if (m_kit.state() == OfficeKit::State::Ready)
        sendPending();
}

void KitWarmer::sendPending()
{
    // not before the program has been idle; a document opened meanwhile goes first
    if (m_idle.isActive() || m_kit.state() != OfficeKit::State::Ready)
        return;
    for (const QString &module : std::as_const(m_pending)) {
        m_kit.warm(module);
        m_asked.insert(module);
    }
    m_pending.clear();
}

#include "viewer/KitWarmer.h"

#include "viewer/core/ViewerKind.h"
#include "viewer/document/DocumentKind.h"
#include "viewer/document/OfficeKit.h"

#include <algorithm>

namespace {
// long enough for the listing to paint and the next click to come first
constexpr int IdleMs = 1500;
} // namespace

KitWarmer::KitWarmer(OfficeKit &kit, QObject *parent) : QObject(parent), m_kit(kit)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleMs);
    connect(&m_idle, &QTimer::timeout, this, &KitWarmer::warm);
}

bool KitWarmer::isDocumentName(const QString &name)
{
    return ViewerKind::componentFor(ViewerKind::kindKey(name)) == ViewerComponent::DocumentFrame
        && DocumentKind::kitOpens(name);
}

void KitWarmer::noticeNames(const QStringList &names)
{
    if (m_kit.state() != OfficeKit::State::NotStarted)
        return;
    if (std::any_of(names.begin(), names.end(), &KitWarmer::isDocumentName))
        m_idle.start(); // each new listing waits its own moment
}

void KitWarmer::warm()
{
    // a document opened meanwhile has started it already
    if (m_kit.state() == OfficeKit::State::NotStarted)
        m_kit.startInBackground();
}

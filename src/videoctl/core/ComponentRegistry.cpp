/*
 * Keeps component registrations in a per-user QSettings store that the three functions open under
 * the same names. Registering writes two linked branches, one from ProgID to class id and one from
 * class id back to ProgID and library path. Lookup follows the first into the second, and
 * unregistering removes both.
 */
#include "ComponentRegistry.h"

#include <QSettings>

using namespace Qt::StringLiterals;


namespace ComponentRegistry {

bool registerServer(const QString &progId, const QString &classId, const QString &libraryPath)
{
    QSettings s(QSettings::UserScope, u"Classes"_s, u"Components"_s);
    s.setValue(u"ProgID/"_s + progId + u"/CLSID"_s, classId);
    s.setValue(u"CLSID/"_s + classId + u"/ProgID"_s, progId);
    s.setValue(u"CLSID/"_s + classId + u"/InprocServer32"_s, libraryPath);
    // setValue changes the in-memory copy first, so a failed write shows in status() after sync().
    s.sync();
    return s.status() == QSettings::NoError;
}

bool unregisterServer(const QString &progId, const QString &classId)
{
    QSettings s(QSettings::UserScope, u"Classes"_s, u"Components"_s);
    s.remove(u"ProgID/"_s + progId);
    s.remove(u"CLSID/"_s + classId);
    s.sync();
    return s.status() == QSettings::NoError;
}

std::optional<ComponentRegistration> lookup(const QString &progId)
{
    QSettings s(QSettings::UserScope, u"Classes"_s, u"Components"_s);
    const QString classId = s.value(u"ProgID/"_s + progId + u"/CLSID"_s).toString();
    if (classId.isEmpty())
        return std::nullopt;
    const QString path = s.value(u"CLSID/"_s + classId + u"/InprocServer32"_s).toString();
    // A class id without a library path counts as not registered.
    if (path.isEmpty())
        return std::nullopt;
    return ComponentRegistration{classId, path};
}

} // namespace ComponentRegistry

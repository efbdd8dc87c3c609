#pragma once
// Where in-process components are registered for the user: ProgID -> class id -> library file.
// Kept in the user's settings (the registry on Windows, an ini file elsewhere).

#include <QString>

#include <optional>

struct ComponentRegistration
{
    QString classId;
    QString libraryPath;
};

namespace ComponentRegistry {

bool registerServer(const QString &progId, const QString &classId, const QString &libraryPath);
bool unregisterServer(const QString &progId, const QString &classId);
std::optional<ComponentRegistration> lookup(const QString &progId);

} // namespace ComponentRegistry

// The library's self-registration and class-factory exports.

#include "ClassFactory.h"
#include "ComIdentity.h"
#include "ComponentRegistry.h"
#include "LibraryLocation.h"
#include "Reelpane.h"

#include <QString>

#include <cstdint>
#include <cstring>

namespace {

// Each call makes a new control; the given parent owns it, and with a null parent the caller does.
class ReelpaneFactory final : public ClassFactory
{
public:
    QWidget *CreateInstance(QWidget *parent) override { return new Reelpane(parent); }
};

// The one factory of the library. DllGetClassObject hands out its address, so callers must not
// delete it or use it after the library is unloaded.
ReelpaneFactory factory;

QString progId()
{
    return QString::fromUtf16(ComIdentity::ProgId);
}

QString classId()
{
    return QString::fromLatin1(ComIdentity::ClassId);
}

} // namespace

extern "C" {

// An unknown library path fails before the registry is touched, since a registration has to name
// the file.
Q_DECL_EXPORT std::int32_t DllRegisterServer()
{
    const QString path = LibraryLocation::filePath();
    if (path.isEmpty())
        return ComIdentity::RegistrationFailed;
    return ComponentRegistry::registerServer(progId(), classId(), path)
        ? ComIdentity::Ok
        : ComIdentity::RegistrationFailed;
}

Q_DECL_EXPORT std::int32_t DllUnregisterServer()
{
    return ComponentRegistry::unregisterServer(progId(), classId())
        ? ComIdentity::Ok
        : ComIdentity::RegistrationFailed;
}

// The out pointer is checked first because it is written next, and it is nulled before the ids are
// compared, so a refused request leaves null behind. Ids must match exactly, letter case included.
Q_DECL_EXPORT std::int32_t DllGetClassObject(const char *classIdText, const char *interfaceId,
                                             void **object)
{
    if (!object)
        return ComIdentity::InvalidPointer;
    *object = nullptr;
    if (!classIdText || std::strcmp(classIdText, ComIdentity::ClassId) != 0)
        return ComIdentity::ClassNotAvailable;
    if (!interfaceId || std::strcmp(interfaceId, ComIdentity::ClassFactoryInterface) != 0)
        return ComIdentity::NoInterface;
    *object = static_cast<ClassFactory *>(&factory);
    return ComIdentity::Ok;
}

// The answer rests on the count of living Reelpane controls alone.
Q_DECL_EXPORT std::int32_t DllCanUnloadNow()
{
    return Reelpane::liveInstances() == 0 ? ComIdentity::Ok : ComIdentity::False;
}

} // extern "C"

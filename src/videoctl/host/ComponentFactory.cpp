/*
 * Loads a component library at run time and calls its exports by name, either to register or
 * unregister it or to make a control. Creation goes from ProgID to registered path, then to the
 * library's class factory and last to the widget. A failure at any step stops the chain and comes
 * back with a message, with a result code where an export returned one and 0 elsewhere.
 */
#include "ComponentFactory.h"

#include "ClassFactory.h"
#include "ComIdentity.h"
#include "ComponentRegistry.h"

#include <QLibrary>
#include <QWidget>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

using RegisterFunction = std::int32_t (*)();
using GetClassObjectFunction = std::int32_t (*)(const char *, const char *, void **);

struct Export
{
    QFunctionPointer function = nullptr;
};

// The library stays loaded for the life of the process: its controls may outlive any caller.
Outcome<Export> resolve(const QString &libraryPath, const char *symbol)
{
    // Destroying a QLibrary does not unload the file, so the function pointer returned below stays
    // valid after this object is gone.
    QLibrary library(libraryPath);
    if (!library.load())
        return Failure{u"无法加载组件库“%1”：%2"_s.arg(libraryPath, library.errorString()), 0};
    const QFunctionPointer function = library.resolve(symbol);
    if (!function)
        return Failure{u"组件库“%1”不是可注册的控件库"_s.arg(libraryPath), 0};
    return Export{function};
}

Status callRegistration(const QString &libraryPath, const char *symbol)
{
    const auto function = resolve(libraryPath, symbol);
    if (!function)
        return function.failure();
    // The cast is unchecked: the export must have exactly this signature.
    const std::int32_t result = reinterpret_cast<RegisterFunction>(function.value().function)();
    // Any code other than Ok is a failure, including ComIdentity::False.
    if (result != ComIdentity::Ok)
        return Failure{u"组件库“%1”注册失败"_s.arg(libraryPath), int(result)};
    return {};
}

} // namespace

namespace ComponentFactory {

Status registerLibrary(const QString &libraryPath)
{
    return callRegistration(libraryPath, "DllRegisterServer");
}

Status unregisterLibrary(const QString &libraryPath)
{
    return callRegistration(libraryPath, "DllUnregisterServer");
}

Outcome<QWidget *> createControl(const QString &progId, QWidget *parent)
{
    const auto registration = ComponentRegistry::lookup(progId);
    if (!registration)
        return Failure{u"组件“%1”没有注册"_s.arg(progId), 0};
    const auto function = resolve(registration->libraryPath, "DllGetClassObject");
    if (!function)
        return function.failure();

    void *object = nullptr;
    // A named array keeps the characters alive while the export reads them through constData().
    const QByteArray classId = registration->classId.toLatin1();
    const std::int32_t result = reinterpret_cast<GetClassObjectFunction>(function.value().function)(
        classId.constData(), ComIdentity::ClassFactoryInterface, &object);
    if (result != ComIdentity::Ok || !object)
        return Failure{u"组件“%1”无法创建"_s.arg(progId), int(result)};
    // The void pointer carries no type, so the library must have stored a ClassFactory pointer in
    // it, not one to a derived class that might have another address.
    QWidget *control = static_cast<ClassFactory *>(object)->CreateInstance(parent);
    if (!control)
        return Failure{u"组件“%1”无法创建"_s.arg(progId), 0};
    return control;
}

} // namespace ComponentFactory

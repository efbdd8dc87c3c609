/*
 * Loads each listed library, calls its self-registration export and collects the names for which
 * that call was made.
 */
#include "shell/startup/ComponentRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

QStringList componentFiles()
{
    return {u"Command.ocx"_s,  u"MSINET.OCX"_s, u"MSCOMCTL.OCX"_s, u"COMCT332.OCX"_s,
            u"COMDLG32.OCX"_s, u"wmp.dll"_s,    u"vsflex8u.ocx"_s};
}

QStringList registerComponents(const QString &programFolder)
{
    using RegisterServer = qint32 (*)();
    QStringList registered;
    for (const QString &name : componentFiles()) {
        const QString local = QDir(programFolder).filePath(name);
        // Without a file of that name in programFolder, the bare name leaves the search to the
        // system.
        QLibrary library(!programFolder.isEmpty() && QFileInfo(local).isFile() ? local : name);
        // resolve() loads the library on demand and returns null both when loading fails and when
        // the export is absent.
        const auto registerServer =
            reinterpret_cast<RegisterServer>(library.resolve("DllRegisterServer"));
        if (!registerServer)
            continue;
        registerServer(); // its status is not looked at
        registered.append(name);
        library.unload();
    }
    return registered;
}

QStringList RegisterComponents()
{
    return registerComponents(QCoreApplication::applicationDirPath());
}

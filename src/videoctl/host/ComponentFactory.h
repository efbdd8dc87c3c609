#pragma once
// The host's side of in-process components: register a library file, and create a control by
// its ProgID without linking the library. The control is then driven through its meta-object.

#include "base/Outcome.h"

#include <QString>

class QWidget;

namespace ComponentFactory {

// Loads the library file and calls its DllRegisterServer.
Status registerLibrary(const QString &libraryPath);
// Loads the library file and calls its DllUnregisterServer.
Status unregisterLibrary(const QString &libraryPath);

// Finds the registered library of progId, loads it and makes one control owned by parent.
Outcome<QWidget *> createControl(const QString &progId, QWidget *parent);

} // namespace ComponentFactory

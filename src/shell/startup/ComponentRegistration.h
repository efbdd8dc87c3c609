#pragma once
// Self-registration of the component files the program uses: each is loaded
// by name and its DllRegisterServer export called. Files that cannot be
// loaded, or have no such export, are skipped.

#include <QString>
#include <QStringList>

// The component files in the order they are registered.
QStringList componentFiles();

// Registers the components, looking in programFolder first and then where
// the system looks for libraries. Returns the names that were registered.
QStringList registerComponents(const QString &programFolder);

// The same for the program's own folder.
QStringList RegisterComponents();

#pragma once
// The desktop launcher of the program: a desktop entry file in the user's
// desktop folder, rewritten on every start.

#include "base/Outcome.h"

#include <QString>

// "vossfelArduneTuvello.desktop"
QString desktopShortcutFileName();

// The launcher's text for a program at programPath.
QString desktopEntryText(const QString &programPath);

// Writes the launcher into desktopFolder, replacing an earlier one in one
// step. A folder that does not exist is not created.
Status writeDesktopShortcut(const QString &desktopFolder, const QString &programPath);

// The same for this program and the user's desktop; a failure leaves no
// launcher and is otherwise ignored.
void WriteDesktopShortcut();

#pragma once
// The file this library was loaded from.

#include <QString>

namespace LibraryLocation {

// Absolute path of the library file; empty where the platform cannot tell.
QString filePath();

} // namespace LibraryLocation

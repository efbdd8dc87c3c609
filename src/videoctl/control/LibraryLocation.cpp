#include "LibraryLocation.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace {
// Any object of this library: its address tells the loader which file holds it.
const char anchor = 0;
} // namespace

namespace LibraryLocation {

QString filePath()
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    if (dladdr(&anchor, &info) != 0 && info.dli_fname != nullptr)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
#endif
    return {};
}

} // namespace LibraryLocation

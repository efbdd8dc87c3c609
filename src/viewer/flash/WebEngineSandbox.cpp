#include "viewer/flash/WebEngineSandbox.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace WebEngineSandbox {

void prepare()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
#if defined(Q_OS_UNIX)
    if (::geteuid() != 0)
        return;
    // already off for this process (a test, or the user's own choice)
    if (qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 1
        || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fputs("vossfelArduneTuvello: 以 root 身份运行，Flash 播放页的沙箱已关闭\n", stderr);
#endif
}

} // namespace WebEngineSandbox

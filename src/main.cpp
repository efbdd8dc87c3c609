// vossfelArduneTuvello: the teaching-resource library client.

#include "shell/ui/AppStart.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // GStreamer builds a new GL display each time the video goes full screen, and
    // GLib's slice allocator crashes after a few of them; plain malloc does not.
    if (!qEnvironmentVariableIsSet("G_SLICE"))
        qputenv("G_SLICE", "always-malloc");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vossfelArduneTuvello"));
    // The program speaks Chinese: Qt's own buttons (确定, 是, 否, 取消) too.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    AppStart start;
    if (!start.begin())
        return 1;
    return QApplication::exec();
}

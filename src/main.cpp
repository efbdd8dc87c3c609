// vossfelArduneTuvello: the teaching-resource library client.

#include "shell/ui/AppStart.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Shared OpenGL contexts: the video control's player keeps its scene when it moves into
    // or out of the full-screen window, and the web engine of the Flash player wants them too.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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

// vossfelArduneTuvello: the teaching-resource library client.

#include "shell/ui/AppStart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vossfelArduneTuvello"));
    AppStart start;
    if (!start.begin())
        return 1;
    return QApplication::exec();
}

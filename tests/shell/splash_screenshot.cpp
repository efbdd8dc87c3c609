// Shows the splash and saves a picture of it, corners cut by its outline:
//   splash_screenshot <out.png>
// Run it under a real display server (xvfb-run) with HOME pointed at a
// scratch folder, since the splash writes its desktop launcher.
#include "shell/startup/frmSplash.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);

    int status = 1;
    QPointer<frmSplash> splash = new frmSplash([] {});
    QObject::connect(splash.data(), &frmSplash::stepShown, &app, [&](int counter) {
        if (counter != 2)
            return;
        QImage shot = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRegion outline = splash->mask();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (!outline.contains(QPoint(x, y)))
                    shot.setPixel(x, y, qRgba(0, 0, 0, 0));
        status = shot.save(out) ? 0 : 1;
    });
    QObject::connect(splash.data(), &QObject::destroyed, &app, &QApplication::quit);
    splash->show();
    app.exec();
    return status;
}

// A small host of the document frame: one window with the frame and a "保存" button in
// its bottom-right corner, as the viewer lays them out. Opens the address it is given;
// with --screenshot FILE it saves a picture of the screen once the document shows, and ends.
// The button only shows here that the frame sits beside it: saving needs the library.

#include "viewer/document/DocumentFrame.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
class HostWindow : public QWidget
{
public:
    HostWindow()
    {
        setWindowTitle(u"Vossfel office在线编辑"_s);
        frame = new DocumentFrame(this);
        save = new QPushButton(u"保存"_s, this);
        save->setFont(QFont(u"宋体"_s));
        save->resize(save->sizeHint());
        save->raise();
        frame->keepClearOf(save);
    }

    DocumentFrame *frame;
    QPushButton *save;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        frame->setGeometry(QRect(QPoint(0, 0), event->size()));
        save->move(width() - save->width(), height() - save->height());
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: viewer_document_host ADDRESS [--screenshot FILE]\n");
        return 2;
    }
    const QString screenshot = arguments.indexOf(u"--screenshot"_s) > 0
                                   ? arguments.value(arguments.indexOf(u"--screenshot"_s) + 1)
                                   : QString();
    HostWindow window;
    window.resize(960, 720);
    window.move(0, 0);
    window.show();
    QObject::connect(window.frame, &DocumentFrame::failed, [&](const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        if (!screenshot.isEmpty())
            app.exit(1);
    });
    if (!screenshot.isEmpty())
        QObject::connect(window.frame, &DocumentFrame::shown, [&] {
            // Give the remaining tiles a moment to arrive before the picture.
            QTimer::singleShot(3000, [&] {
                const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 960, 720);
                app.exit(shot.save(screenshot) ? 0 : 1);
            });
        });
    window.frame->load(QUrl::fromUserInput(arguments.at(1)));
    return app.exec();
}

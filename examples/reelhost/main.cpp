// reelhost ADDRESS [--demo] [--screenshot FILE]
// Registers the Reelkit library found beside this program, creates its control by the ProgID
// and plays ADDRESS. --demo runs through pause, resume, seek, full screen and Esc by itself;
// --screenshot saves the window while the video plays, then quits.

#include "ComponentFactory.h"
#include "ReelHostWindow.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The key as the user presses it in the full-screen window (no window manager gives it focus
// under Xvfb, so it is sent there directly).
void pressEsc()
{
    QWidget *target = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == u"Form1")
            target = w;
    }
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char **argv)
{
    // Shared OpenGL contexts: the control's player keeps its scene across full-screen switches.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: reelhost ADDRESS [--demo] [--screenshot FILE]\n");
        return 2;
    }
    const QString address = args.at(1);
    const bool demo = args.contains(u"--demo"_s);
    const qsizetype shotAt = args.indexOf(u"--screenshot"_s);
    const QString shot = shotAt > 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();

    const QString library = QDir(QApplication::applicationDirPath()).filePath(u"libReelkit.so"_s);
    if (const Status registered = ComponentFactory::registerLibrary(library); !registered) {
        QMessageBox::warning(nullptr, u"Reelkit 示例"_s, registered.message());
        return 1;
    }
    const auto control = ComponentFactory::createControl(u"Reelkit.Reelpane"_s, nullptr);
    if (!control) {
        QMessageBox::warning(nullptr, u"Reelkit 示例"_s, control.message());
        return 1;
    }
    ReelHostWindow window(control.value());
    window.resize(640, 560);
    window.show();
    window.play(address);

    if (demo) {
        auto step = [](int ms, const char *what, std::function<void()> action) {
            QTimer::singleShot(ms, qApp, [what, action = std::move(action)] {
                std::printf("-- %s\n", what);
                std::fflush(stdout);
                action();
            });
        };
        step(1500, "pause", [&] { window.togglePause(); });
        step(2500, "resume", [&] { window.togglePause(); });
        step(3000, "seek to 6 s", [&] { window.seek(6); });
        step(4000, "full screen", [&] { window.setFullScreenPlayer(true); });
        step(6000, "Esc", [] { pressEsc(); });
        for (int ms : {2000, 3500, 5000, 7000, 8000}) {
            step(ms, "now", [&] {
                std::printf("FullScreen %s, State %s, CurrentTime %.2f\n",
                            window.control()->property("FullScreen").toBool() ? "true" : "false",
                            qPrintable(window.control()->property("State").toString()),
                            window.control()->property("CurrentTime").toDouble());
            });
        }
    }
    if (!shot.isEmpty()) {
        QTimer::singleShot(demo ? 8500 : 1500, qApp, [&] {
            window.grab().save(shot);
            std::printf("saved %s\n", qPrintable(shot));
            QApplication::quit();
        });
    }
    return app.exec();
}

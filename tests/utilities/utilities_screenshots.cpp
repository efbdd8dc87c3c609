// Not a test: shows the folder lock, the two password windows and the update
// window mid-download, and saves a picture of each for the README (run under
// xvfb-run; the pictures are taken from the screen, so Forxg's rounded outline shows).

#include "ScriptedPrompter.h"
#include "UpdateServer.h"
#include "base/LibraryConnection.h"
#include "base/Settings.h"
#include "shell/framing/FrameWindow.h"
#include "utilities/core/LockPasswordStore.h"
#include "utilities/ui/Forgl.h"
#include "utilities/ui/Forxg.h"
#include "utilities/ui/FrmUpDate.h"
#include "utilities/ui/UtilityWindows.h"
#include "utilities/ui/forlock.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Copies a part of the screen, not the widget, so whatever lies over or beside the window gets
// into the picture too. That is why main() hides each window before it shows the next.
void shoot(QWidget *w, const QString &file)
{
    w->show();
    w->raise();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("window not shown");
    // Being exposed does not mean being fully drawn; the pause leaves time for that.
    QTest::qWait(400);
    // Adds 8 pixels on each side. main() moves the first three windows to (60, 60), which keeps
    // this margin on the screen.
    const QRect r = w->frameGeometry().adjusted(-8, -8, 8, 8);
    QPixmap shot = w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    shot.save(file);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString docs = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"docs"_s;
    QDir().mkpath(docs);
    ScriptedPrompter prompter;
    Settings settings;
    settings.AccountName = u"teacher"_s;
    LibraryConnection connection(settings);
    UtilityWindows windows(settings, connection, prompter);
    // Set before the windows are opened, so that the frame is there when the pictures are taken.
    windows.setFramer([](QWidget *w, int radius) {
        FrameWindow(w, w->palette().color(QPalette::Window), w->width() + 1, w->height() + 1, radius);
    });

    windows.showForlock(u"lock77"_s);
    forlock *lock = windows.forlockWindow();
    lock->move(60, 60);
    shoot(lock, docs + u"/forlock.png"_s);
    lock->hide();

    windows.showForgl();
    Forgl *gl = windows.forglWindow();
    gl->move(60, 60);
    gl->findChild<QLineEdit *>(u"Text1_1"_s)->setText(u"lock77"_s);
    shoot(gl, docs + u"/forgl.png"_s);
    gl->hide();

    windows.showForxg(u"lock77"_s);
    Forxg *xg = windows.forxgWindow();
    xg->move(60, 60);
    xg->findChild<QLineEdit *>(u"Text1"_s)->setText(u"lock77"_s);
    shoot(xg, docs + u"/forxg.png"_s);
    // These were only hidden after their pictures and are closed here together.
    gl->close();
    xg->close();
    lock->close();

    UpdateServer server;
    QDir program(QDir::tempPath());
    UpdateDownload::Options o;
    o.url = server.url(u"/slow?size=3000000&pieces=60&delay=100"_s);
    o.target = program.filePath(u"VossfelBOX-screenshot.rar"_s);
    auto *up = new FrmUpDate(o, prompter);
    up->show();
    up->load();
    // The 60 pieces have to last longer than this wait and the 400 ms in shoot() together, or the
    // window would be finished before the picture.
    QTest::qWait(2500); // mid-download
    shoot(up, docs + u"/update-window.png"_s);
    up->close();
    // Lets the events of the closing run while the server and the prompter, both local to main(),
    // still exist.
    QTest::qWait(200);
    return 0;
}

// Start-up to the main window shown, through the splash, on a fresh embedded
// library. The yardstick is the splash's own three 150 ms steps (the floor).

#include "ScriptedPrompter.h"
#include "base/Clock.h"
#include "base/LibraryConnection.h"
#include "library/LibrarySchema.h"
#include "shell/startup/frmSplash.h"
#include "shell/ui/Formwl.h"
#include "store/LocalFileStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8()); // the launcher goes to a scratch desktop
    QTemporaryDir dir;
    Settings s;
    s.AccountName = u"teacher"_s;
    s.DatabaseName = dir.filePath(u"library.sqlite"_s);
    s.DataDir = s.ProgramDir = dir.path();
    LibraryConnection conn(s, [](QSqlDatabase &db, DatabaseDriver d) {
        return LibrarySchema::create(db, d);
    });
    ScriptedPrompter prompter;
    LocalFileStore store(dir.filePath(u"store"_s));
    SystemClock clock;
    std::unique_ptr<Formwl> main;
    qint64 shownAt = 0;
    auto *splash = new frmSplash([&] {
        main = std::make_unique<Formwl>(s, conn, prompter, store, clock);
        main->load();
        main->show();
        shownAt = sinceStart.elapsed();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    Q_UNUSED(splash);
    app.exec();
    const double floor = 3 * 150.0;
    std::printf("start-up to main window shown: %lld ms; floor (three 150 ms splash steps) %.0f ms; "
                "ratio %.2f\n",
                shownAt, floor, shownAt / floor);
    return 0;
}

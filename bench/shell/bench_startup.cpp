// Start-up to the main window shown, through the splash, on a fresh embedded
// library, each in a fresh process. The yardsticks are the splash's own three 150 ms steps
// (the floor) and the same start-up without the office helper's warmer that the program
// hands its main window. Rounds alternate; medians and ratios are printed.

#include "ScriptedPrompter.h"
#include "base/Clock.h"
#include "base/LibraryConnection.h"
#include "library/LibrarySchema.h"
#include "shell/startup/frmSplash.h"
#include "shell/ui/Formwl.h"
#include "store/LocalFileStore.h"
#include "viewer/KitWarmer.h"
#include "viewer/document/OfficeKit.h"
#include "support/Timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 9;

// The parent: fresh processes, with and without the warmer, alternating.
int compare(const QString &program)
{
    std::vector<double> plain, warmed;
    for (int round = 0; round < Rounds; ++round) {
        for (auto *side : {&plain, &warmed}) {
            QProcess child;
            child.start(program, {side == &plain ? u"--plain"_s : u"--warmer"_s});
            if (!child.waitForFinished(60000) || child.exitCode() != 0) {
                std::fprintf(stderr, "a start-up did not finish\n");
                return 1;
            }
            side->push_back(child.readAllStandardOutput().trimmed().toDouble());
        }
        std::printf("  round %d: without warmer %.0f ms, with warmer %.0f ms\n", round + 1, plain.back(),
                    warmed.back());
    }
    const double floor = 3 * 150.0;
    std::printf("start-up to main window shown, median of %d: without warmer %.0f ms, with warmer %.0f ms, "
                "ratio %.2f; floor (three 150 ms splash steps) %.0f ms, ratio to it %.2f\n",
                Rounds, median(plain), median(warmed), median(warmed) / median(plain), floor,
                median(warmed) / floor);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return compare(app.applicationFilePath());
    const bool withWarmer = args.at(1) == u"--warmer"_s;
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
    // as the program has it
    std::unique_ptr<KitWarmer> warmer;
    qint64 shownAt = 0;
    auto *splash = new frmSplash([&] {
        main = std::make_unique<Formwl>(s, conn, prompter, store, clock);
        if (withWarmer) {
            warmer = std::make_unique<KitWarmer>(OfficeKit::shared());
            main->setKitWarmer(warmer.get());
        }
        main->load();
        main->show();
        shownAt = sinceStart.elapsed();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    Q_UNUSED(splash);
    app.exec();
    std::printf("%lld\n", shownAt);
    return 0;
}

// Not a test: renders the main window over a small sample library and saves a
// picture of it, for the README (run under xvfb-run).

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "base/Clock.h"
#include "shell/ui/Formwl.h"
#include "store/LocalFileStore.h"

#include <QDir>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    TestDatabase db;
    // insertFolder returns the new folder's id, which the next call takes as parent; 0 puts a
    // folder at the top level.
    const qint64 yuwen = db.insertFolder(0, u"语文"_s, u"teacher"_s);
    const qint64 kejian = db.insertFolder(yuwen, u"课件"_s, u"teacher"_s);
    db.insertFolder(kejian, u"第一单元"_s, u"teacher"_s);
    db.insertFolder(yuwen, u"练习"_s, u"teacher"_s);
    db.insertFolder(0, u"数学"_s, u"teacher"_s);
    db.insertFolder(0, u"共享"_s, u"teacher"_s);
    // The key that ties a file to its folder: folder name, owner, a backslash, then the path from
    // the top folder.
    const QString lx = u"语文teacher\\语文"_s;
    db.insertFile(u"teacher"_s, u"古诗三首.ppt"_s, lx, u"2.513"_s, u"三年级上册"_s);
    db.insertFile(u"teacher"_s, u"识字表.doc"_s, lx, u"0.120"_s, u"生字注音"_s);
    db.insertFile(u"teacher"_s, u"朗读示范.flv"_s, lx, u"35.002"_s, u"第一课 朗读"_s);
    db.insertFile(u"teacher"_s, u"单元测验.xls"_s, lx, u"0.048"_s, QString());
    Settings settings = db.settings();
    auto conn = db.connect();
    ScriptedPrompter prompter;
    LocalFileStore store(QDir(settings.DataDir).filePath(u"store"_s));
    SystemClock clock;
    // Declared last, so the window is destroyed before the connection, prompter, store and clock
    // it was given.
    Formwl w(settings, *conn, prompter, store, clock);
    w.load();
    w.show();
    auto *tv = w.findChild<QTreeWidget *>(u"TV"_s);
    // first() needs a match; the folder was inserted above under this very name.
    QTreeWidgetItem *folder = tv->findItems(u"语文"_s, Qt::MatchExactly | Qt::MatchRecursive).first();
    folder->setExpanded(true);
    tv->setCurrentItem(folder);
    // No click happens here, so selecting the item is followed by an explicit call to fill the
    // grid.
    w.listSelectedFolder();
    // The delay lets the event loop show and lay out the window before it is grabbed.
    QTimer::singleShot(500, &app, [&] {
        w.grab().save(out);
        app.quit();
    });
    return app.exec();
}

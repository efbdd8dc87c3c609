// Listing a folder of 100,000 files into the grid, against the bare query on the
// same SQLite database; and loading a tree of 10,000 folders against its bare query.
// Prints the ratios (ours / bare) and the memory the listed rows take.

#include "ScriptedPrompter.h"
#include "base/Clock.h"
#include "base/LibraryConnection.h"
#include "library/FileListModel.h"
#include "library/FileQueries.h"
#include "library/FolderTree.h"
#include "library/LibrarySchema.h"
#include "shell/ui/Formwl.h"
#include "store/LocalFileStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

long rssKiB()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

template <typename F>
double bestOf(int runs, F &&f)
{
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings s;
    s.AccountName = u"teacher"_s;
    s.DatabaseName = dir.filePath(u"library.sqlite"_s);
    s.DataDir = s.ProgramDir = dir.path();
    LibraryConnection conn(s, [](QSqlDatabase &db, DatabaseDriver d) {
        return LibrarySchema::create(db, d);
    });
    if (!conn.ConnectLibrary()) {
        std::puts("cannot open the database");
        return 1;
    }
    constexpr int Files = 100000;
    constexpr int Folders = 10000;
    {
        QSqlDatabase db = conn.database();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(u"INSERT INTO lbname (us, name, lx, url, sx, path, siz, bz, date) "
                  "VALUES (?, ?, ?, ?, 'ppt', '', ?, ?, ?)"_s);
        for (int i = 0; i < Files; ++i) {
            const QString name = u"第%1课 课件.ppt"_s.arg(i);
            q.addBindValue(s.AccountName);
            q.addBindValue(name);
            q.addBindValue(u"课件teacher\\语文\\课件"_s);
            q.addBindValue(name);
            q.addBindValue(u"%1.%2"_s.arg(i % 40).arg(i % 1000, 3, 10, QChar(u'0')));
            q.addBindValue(u"三年级上册 第%1单元"_s.arg(i % 8));
            q.addBindValue(QDate(2026, 1, 1).addDays(i % 300));
            q.exec();
        }
        q.prepare(u"INSERT INTO fwjj (iad, ind, wjj, us) VALUES (?, ?, ?, ?)"_s);
        // Children listed before their parents, so the tree has to reorder.
        for (int i = Folders; i >= 1; --i) {
            q.addBindValue(i);
            q.addBindValue(i <= 100 ? 0 : (i % 100) + 1);
            q.addBindValue(u"目录%1"_s.arg(i));
            q.addBindValue(s.AccountName);
            q.exec();
        }
        db.commit();
    }

    const double bare = bestOf(5, [&] {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        q.prepare(u"SELECT name, siz, date, bz FROM lbname WHERE us = ? AND lx LIKE ?"_s);
        q.addBindValue(s.AccountName);
        q.addBindValue(u"%课件%"_s);
        q.exec();
        qsizetype n = 0;
        while (q.next())
            n += q.value(0).toString().size() + q.value(1).toString().size() +
                 q.value(2).toString().size() + q.value(3).toString().size();
        if (n == 0)
            std::puts("no rows");
    });

    FileListModel model;
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(1000, 700);
    view.show();
    const long before = rssKiB();
    {
        auto rows = FileQueries::listFolder(conn, s.AccountName, u"课件"_s);
        model.fill(std::move(rows.value()));
        QCoreApplication::processEvents();
    }
    const long after = rssKiB();
    const double ours = bestOf(5, [&] {
        auto rows = FileQueries::listFolder(conn, s.AccountName, u"课件"_s);
        model.fill(std::move(rows.value()));
        QCoreApplication::processEvents();
    });
    std::printf("listing %d files: bare query %.1f ms, into the grid %.1f ms, ratio %.2f (target <= 1.5)\n",
                model.rowCount(), bare, ours, ours / bare);
    std::printf("memory held by the listed rows: %.1f MB\n", (after - before) / 1024.0);

    const double bareTree = bestOf(5, [&] {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        q.prepare(u"SELECT iad, ind, wjj FROM fwjj WHERE us = ?"_s);
        q.addBindValue(s.AccountName);
        q.exec();
        qint64 n = 0;
        while (q.next())
            n += q.value(0).toLongLong() + q.value(1).toLongLong() + q.value(2).toString().size();
        if (n == 0)
            std::puts("no folders");
    });
    ScriptedPrompter prompter;
    LocalFileStore store(dir.filePath(u"store"_s));
    SystemClock clock;
    Formwl w(s, conn, prompter, store, clock);
    double tree = 1e100;
    for (int i = 0; i < 5; ++i) {
        w.clearFolderTree(); // the delete-folder path clears first; timed is the load
        QElapsedTimer t;
        t.start();
        w.LoadFolderTree();
        tree = std::min(tree, t.nsecsElapsed() / 1e6);
    }
    const double readOnly = bestOf(5, [&] { (void)FolderTree::read(conn, s.AccountName); });
    auto rowsForOrder = FolderTree::read(conn, s.AccountName).value();
    const double orderOnly = bestOf(5, [&] { (void)FolderTree::order(rowsForOrder); });
    std::printf("  (read %.1f ms, order %.1f ms)\n", readOnly, orderOnly);
    std::printf("tree of %d folders: bare query %.1f ms, into the tree %.1f ms, ratio %.2f (target <= 2)\n",
                Folders, bareTree, tree, tree / bareTree);
    return 0;
}

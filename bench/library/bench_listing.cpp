// Listing into the grid against the bare query of the same rows, on one database
// (SQLite; PostgreSQL with VAT_TEST_DB=psql and the VAT_PG_* variables of
// scripts/pg-server):
//   - a folder of 100,000 files: click to first screen painted, and to every row
//     read by scrolling to the end;
//   - a folder of 1,000,000 files and a search that finds 1,000,000 shared files:
//     click to first screen painted, and memory after it and after scrolling to
//     the end;
//   - a tree of 10,000 folders against its bare query.
// Every listing is also measured against the grid's former way of reading: one
// query read whole into grid rows before any was shown. Prints times, ratios
// (ours / bare, ours / one pass) and the heap the listed rows hold.

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "base/Clock.h"
#include "base/LibraryConnection.h"
#include "library/FileListModel.h"
#include "library/FileListing.h"
#include "library/FileRowTexts.h"
#include "library/FolderTree.h"
#include "library/LibrarySchema.h"
#include "shell/ui/Formwl.h"
#include "store/LocalFileStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

// Fills one database with generated files and folders, then reads the same rows as a plain query,
// as one read into grid rows, as pages of the model, and through an offscreen window. All of it
// uses the one connection opened in main, so the rows must be in place before anything is timed.
// Window drives the form and pumps the event loop until PaintWatch sees a paint, while bestOf
// repeats the reads that need no window. The results gather in Figures, and report divides them by
// the bare and one-pass times, so those two must be filled first.
constexpr int Small = 100000;
constexpr int Big = 1000000;
// The teacher's folder ids run from 1 to this number; the district's two folders take the next
// ids, 10001 and 10002.
constexpr int Folders = 10000;

// Adds the bytes in use inside malloc's arenas to those in blocks it mapped separately. Large
// arrays land in the second group, so a long row list could be missed without it. Callers only use
// differences between two readings.
double heapMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Resident size as Linux reports it in the process status, or -1 when the file cannot be opened or
// has no such line. Unlike heapMiB it counts pages the process holds, whatever malloc has given
// out of them.
long rssKiB()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   5120 kB" loses its six-character label, is trimmed to "5120 kB",
    // and its first word gives 5120.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Runs f the given number of times and returns the shortest time in milliseconds, since other load
// on the machine can only lengthen a run. Whatever f destroys on its way out is timed too. With no
// runs the start value 1e100 comes back.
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

// Executes one statement that needs no bound values. A failure is printed here, so callers only
// have to stop on false.
bool run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::printf("%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Rows made by the database itself: a million single inserts would take longer
// than the whole measurement. The same values the grid would get from a store.
bool generate(QSqlDatabase db, bool pg, const QString &us, const QString &lx,
              const QString &stem, int count)
{
    // Both number sources count from 0, so 100000 rows need a last index of 99999.
    const QString last = QString::number(count - 1);
    // This is SQL text, not a finished name: the database joins it for each row, so stem 第 and i =
    // 7 give 第7课 课件.ppt. The stem, us and lx are pasted between quotes and must not contain one.
    const QString name = u"'"_s + stem + u"' || i || '课 课件.ppt'"_s;
    // The text ends just before the last three columns, so both branches must supply siz, bz and
    // date in that order. The name expression is used twice, which makes url equal to name.
    const QString columns = u"INSERT INTO lbname (us, name, lx, url, sx, path, siz, bz, date) SELECT '"_s +
                            us + u"', "_s + name + u", '"_s + lx + u"', "_s + name + u", 'ppt', '', "_s;
    // For i = 41 this gives siz 1.041 (41 % 40, then 41 padded to three digits), unit 1 in bz (41
    // % 8) and a date 41 days after the first.
    if (pg)
        return run(db, columns +
                           u"(i % 40) || '.' || lpad((i % 1000)::text, 3, '0'), "
                           "'三年级上册 第' || (i % 8) || '单元', DATE '2026-01-01' + (i % 300) "
                           "FROM generate_series(0, "_s + last + u") AS i"_s);
    // The recursive query counts from 0 and stops once i reaches last. The printf pattern pads as
    // lpad does above, so i = 41 gives 1.041 here too and both databases hold the same texts.
    return run(db, u"WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < "_s + last +
                       u") "_s + columns +
                       u"printf('%d.%03d', i % 40, i % 1000), "
                       "'三年级上册 第' || (i % 8) || '单元', date('2026-01-01', '+' || (i % 300) || ' days') "
                       "FROM c"_s);
}

// One pass over every row of the condition, every value turned to text.
double bareQuery(QSqlDatabase db, const QString &where, const QVariantList &values, int runs)
{
    return bestOf(runs, [&] {
        QSqlQuery q(db);
        // Rows are only walked once, so the result need not keep those already passed.
        q.setForwardOnly(true);
        q.prepare(u"SELECT name, siz, date, bz FROM lbname WHERE "_s + where);
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
        qsizetype n = 0;
        // Adding up the lengths makes use of every converted text, and a sum of 0 reveals a
        // condition that matched nothing, as each generated row has a name.
        while (q.next())
            n += q.value(0).toString().size() + q.value(1).toString().size() +
                 q.value(2).toString().size() + q.value(3).toString().size();
        if (n == 0)
            std::puts("no rows");
    });
}

// The grid's former way: the same rows read whole, in one statement, into grid
// rows, before the grid showed any.
double onePass(QSqlDatabase db, const QString &where, const QVariantList &values, int runs)
{
    return bestOf(runs, [&] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(u"SELECT name, siz, date, bz FROM lbname WHERE "_s + where);
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
        // The text helper and the list are made anew for each run, so no run profits from the one
        // before, and freeing them falls inside the timed call.
        FileRowTexts texts;
        QList<FileRow> rows;
        while (q.next())
            rows.append(texts.row(q.value(0), q.value(1), q.value(2), q.value(3)));
        // Appending leaves spare capacity behind; giving it back is part of the measured work.
        rows.squeeze();
        if (rows.isEmpty())
            std::puts("no rows");
    });
}

// Every page of a listing read into the grid's model, with no view asking.
double everyPage(LibraryConnection &connection, const FileListing &listing, int runs)
{
    return bestOf(runs, [&] {
        FileListModel model;
        (void)model.show(connection, listing);
        // The invalid index stands for the top level of the model. The loop relies on the model
        // alone to say when the last page has been read.
        while (model.canFetchMore({}))
            model.fetchMore({});
    });
}

// Event filter that notes paint events of the object it is installed on. It only ever sets its
// flag; Window::click clears it before each action.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The flag goes up before the watched object handles the event, but click looks at it only
        // after processEvents returns, when that paint is done. The base filter returns false, so
        // the paint still goes through.
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// A window of one account, driven as the user drives it.
struct Window
{
    Window(const Settings &settings, LibraryConnection &connection, LocalFileStore &store)
        : w(settings, connection, prompter, store, clock)
    {
        w.load();
        w.resize(1280, 800);
        w.show();
        // Delivers the events of the first show now, before the filter is installed, so they
        // cannot end the first timed click.
        QCoreApplication::processEvents();
        grid = w.findChild<QTableView *>(u"LV"_s);
        // An item view paints its rows on its viewport, so the filter has to sit there and not on
        // the view itself.
        grid->viewport()->installEventFilter(&watch);
    }
    void select(const QString &nodeText)
    {
        auto *tree = w.findChild<QTreeWidget *>(u"TV"_s);
        // The search goes through all levels but wants the whole text to match. With no match,
        // value(0) gives a null item instead of reading past the end of the list.
        const auto found = tree->findItems(nodeText, Qt::MatchExactly | Qt::MatchRecursive);
        tree->setCurrentItem(found.value(0));
    }
    // From the click to the first screen of rows painted.
    double click(const std::function<void()> &action)
    {
        QElapsedTimer t;
        t.start();
        // Cleared before the action, so a paint that happens during the action counts as well.
        watch.painted = false;
        action();
        // Gives up after a minute; such a listing shows as a time of about 60000 ms, not as an
        // error.
        while (!watch.painted && t.elapsed() < 60000)
            QCoreApplication::processEvents();
        return t.nsecsElapsed() / 1e6;
    }
    double list(const QString &nodeText)
    {
        // The node is chosen before the clock starts, so the time covers the listing and its paint
        // but not the selection.
        select(nodeText);
        return click([this] { w.listSelectedFolder(); });
    }
    // From the click to the status text telling the count.
    double listCounted(const QString &nodeText)
    {
        auto *status = w.findChild<QLabel *>(u"StatusPanel2"_s);
        select(nodeText);
        QElapsedTimer t;
        t.start();
        w.listSelectedFolder();
        // Waits for the label's text instead of a paint, for ten minutes at most, and keeps the
        // window alive meanwhile.
        while (status->text().isEmpty() && t.elapsed() < 600000)
            QCoreApplication::processEvents();
        return t.nsecsElapsed() / 1e6;
    }
    double search(const QString &keyword)
    {
        // The keyword is entered outside the timed part, as the folder is in list.
        w.findChild<QLineEdit *>(u"Text2"_s)->setText(keyword);
        return click([this] { w.SearchSharedFiles(Formwl::SearchEntry::Button); });
    }
    // Scrolls down until every row is read; the time it took.
    double scrollToEnd()
    {
        QElapsedTimer t;
        t.start();
        // Reaching the bottom makes the view ask the model for more rows, which moves the bottom
        // further down. The loop ends when the model has nothing left to fetch, so a listing must
        // already be shown.
        while (grid->model()->canFetchMore({})) {
            grid->scrollToBottom();
            QCoreApplication::processEvents();
        }
        return t.nsecsElapsed() / 1e6;
    }
    // Counts the rows read so far, which is fewer than the listing holds until it has been
    // scrolled to its end.
    int rows() const { return grid->model()->rowCount(); }

    // Members are built in the order written here, and the form is given the prompter and the
    // clock when it is built, so both must stay above it.
    ScriptedPrompter prompter;
    SystemClock clock;
    Formwl w;
    QTableView *grid = nullptr;
    PaintWatch watch;
};

// Times are in milliseconds, heap figures in MiB above the reading taken before the listing. For
// the small folder toEnd includes the click; for the two large listings it is the scrolling alone.
// A toCount of 0 means it was not measured.
struct Figures
{
    double bare = 0, onePass = 0, firstScreen = 0, toEnd = 0, toCount = 0, pagesOnly = 0;
    double heapFirst = 0, heapEnd = 0;
    int rowsFirst = 0, rowsEnd = 0;
};

// Prints one listing's figures. Bare and onePass are divisors, so neither may be 0; with bare at
// 200 ms, a first screen after 20 ms prints a ratio of 0.100.
void report(const char *what, const Figures &f)
{
    std::printf("%s:\n", what);
    std::printf("  bare full query %.1f ms\n", f.bare);
    std::printf("  read whole before showing (the former grid) %.1f ms, ratio %.2f\n", f.onePass,
                f.onePass / f.bare);
    std::printf("  click to first screen painted %.1f ms (%d rows read), ratio %.3f\n", f.firstScreen,
                f.rowsFirst, f.firstScreen / f.bare);
    // The shared search never fills toCount, so its report leaves this line out.
    if (f.toCount > 0)
        std::printf("  click to the count in the status %.1f ms, ratio %.3f (%.3f of the former grid)\n",
                    f.toCount, f.toCount / f.bare, f.toCount / f.onePass);
    std::printf("  every page read without a view %.1f ms, ratio %.2f (%.2f of the former grid)\n",
                f.pagesOnly, f.pagesOnly / f.bare, f.pagesOnly / f.onePass);
    std::printf("  scrolling to the end %.1f ms (%d rows), ratio %.2f (%.2f of the former grid)\n",
                f.toEnd, f.rowsEnd, f.toEnd / f.bare, f.toEnd / f.onePass);
    std::printf("  heap held by the grid: %.2f MB after the first screen, %.1f MB at the end\n",
                f.heapFirst, f.heapEnd);
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the QApplication, which chooses its platform plugin while it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestDatabase database;
    if (!database.unavailable().isEmpty()) {
        std::printf("no database: %s\n", qPrintable(database.unavailable()));
        return 1;
    }
    const bool pg = TestDatabase::postgres();
    const Settings teacher = database.settings(u"teacher"_s);
    // Only the account differs, so both accounts work on the same database and the us column tells
    // their rows apart.
    Settings district = teacher;
    district.AccountName = u"district"_s;
    LibraryConnection conn(teacher, [](QSqlDatabase &db, DatabaseDriver d) {
        return LibrarySchema::create(db, d);
    });
    if (!conn.ConnectLibrary()) {
        std::puts("cannot open the database");
        return 1;
    }
    std::printf("database: %s\n", pg ? "PostgreSQL" : "SQLite");
    {
        QElapsedTimer t;
        t.start();
        QSqlDatabase db = conn.database();
        // The three sets differ in us and lx, so each condition below finds its own set only. The
        // chain stops at the first failure, which run has already printed.
        const bool made =
            generate(db, pg, u"teacher"_s, u"课件teacher\\语文\\课件"_s, u"第"_s, Small) &&
            generate(db, pg, u"district"_s, u"全区district\\全区"_s, u"区第"_s, Big) &&
            generate(db, pg, u"li"_s, u"共享"_s, u"共享第"_s, Big);
        if (!made)
            return 1;
        // One transaction around all folder inserts spares a commit for each of the ten thousand
        // rows.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(u"INSERT INTO fwjj (iad, ind, wjj, us) VALUES (?, ?, ?, ?)"_s);
        // Children listed before their parents, so the tree has to reorder.
        for (int i = Folders; i >= 1; --i) {
            q.addBindValue(i);
            // Ids 1 to 100 sit at the top under 0, and the others hang below one of them: 250 goes
            // under 51, 10000 under 1. That makes a tree of two levels.
            q.addBindValue(i <= 100 ? 0 : (i % 100) + 1);
            // Id 1 bears the name found in the teacher's file paths. No generated path contains
            // the name of id 2, so listing that folder empties the grid between measurements.
            q.addBindValue(i == 1 ? u"课件"_s : i == 2 ? u"空"_s : u"目录%1"_s.arg(i));
            q.addBindValue(u"teacher"_s);
            q.exec();
        }
        const QStringList districtFolders{u"全区"_s, u"空"_s};
        for (int i = 0; i < districtFolders.size(); ++i) {
            // Starts above the teacher's last id, so the two accounts share no folder id.
            q.addBindValue(Folders + 1 + i);
            q.addBindValue(0);
            q.addBindValue(districtFolders[i]);
            q.addBindValue(u"district"_s);
            q.exec();
        }
        db.commit();
        // Gives PostgreSQL's planner statistics on the rows just inserted before any query is
        // timed.
        if (pg)
            run(db, u"ANALYZE"_s);
        std::printf("made %d files in %.1f s\n", Small + 2 * Big, t.nsecsElapsed() / 1e9);
    }

    // Both conditions take two bound values, and callers must pass them in the order of the
    // placeholders: us then lx here, lx then name below.
    const QString folderWhere = u"us = ? AND lx LIKE ?"_s + conn.likeSuffix();
    const QString searchWhere = u"lx = ? AND name LIKE ?"_s + conn.likeSuffix();
    LocalFileStore store(QDir(teacher.DataDir).filePath(u"store"_s));

    // 100,000 files: the first listing of the process, so the resident size
    // grows by what the rows take, as measured before the grid read in pages.
    Figures small;
    {
        Window w(teacher, conn, store);
        // Both plain reads come before the heap reading, so nothing they leave allocated is
        // counted as the grid's.
        small.bare = bareQuery(conn.database(), folderWhere, {u"teacher"_s, u"%课件%"_s}, 5);
        small.onePass = onePass(conn.database(), folderWhere, {u"teacher"_s, u"%课件%"_s}, 5);
        const double heap = heapMiB();
        const long rss = rssKiB();
        small.firstScreen = w.list(u"课件"_s);
        small.rowsFirst = w.rows();
        small.heapFirst = heapMiB() - heap;
        small.toEnd = small.firstScreen + w.scrollToEnd();
        small.rowsEnd = w.rows();
        small.heapEnd = heapMiB() - heap;
        const double rssGrowth = (rssKiB() - rss) / 1024.0;
        // Further rounds can only lower the two times; the row counts, heap and resident size stay
        // those of the first listing. Each listing follows one of the empty folder, so it starts
        // from no rows.
        for (int i = 0; i < 4; ++i) {
            w.list(u"空"_s);
            small.firstScreen = std::min(small.firstScreen, w.list(u"课件"_s));
            w.list(u"空"_s);
            // This click goes into toEnd only, together with the scroll that follows it.
            const double listed = w.list(u"课件"_s);
            small.toEnd = std::min(small.toEnd, listed + w.scrollToEnd());
        }
        // Starts high because the field's default of 0 would win every comparison with std::min.
        small.toCount = 1e100;
        for (int i = 0; i < 3; ++i) {
            w.list(u"空"_s);
            small.toCount = std::min(small.toCount, w.listCounted(u"课件"_s));
        }
        small.pagesOnly = everyPage(conn, FileListing::folder(u"teacher"_s, u"课件"_s), 5);
        report("folder of 100,000 files", small);
        std::printf("  resident size grew by %.1f MB over the first listing read to the end\n",
                    rssGrowth);
    }

    Figures folder;
    {
        Window w(district, conn, store);
        folder.bare = bareQuery(conn.database(), folderWhere, {u"district"_s, u"%全区%"_s}, 3);
        folder.onePass = onePass(conn.database(), folderWhere, {u"district"_s, u"%全区%"_s}, 3);
        folder.pagesOnly = everyPage(conn, FileListing::folder(u"district"_s, u"全区"_s), 3);
        folder.firstScreen = 1e100;
        for (int i = 0; i < 3; ++i) {
            w.list(u"空"_s);
            // Read anew in each round after the empty folder is listed, so the rows of the round
            // before are not part of the base.
            const double heap = heapMiB();
            folder.firstScreen = std::min(folder.firstScreen, w.list(u"全区"_s));
            folder.rowsFirst = w.rows();
            folder.heapFirst = heapMiB() - heap;
            // Only the last round reads all million rows, and its heap is compared with the base
            // of that same round. The first-screen time is the best of three, while its row count
            // and heap are the last round's.
            if (i == 2) {
                folder.toEnd = w.scrollToEnd();
                folder.rowsEnd = w.rows();
                folder.heapEnd = heapMiB() - heap;
            }
        }
        folder.toCount = 1e100;
        for (int i = 0; i < 3; ++i) {
            w.list(u"空"_s);
            folder.toCount = std::min(folder.toCount, w.listCounted(u"全区"_s));
        }
        report("folder of 1,000,000 files", folder);
    }

    Figures found;
    {
        Window w(teacher, conn, store);
        found.bare = bareQuery(conn.database(), searchWhere, {u"共享"_s, u"%课%"_s}, 3);
        found.onePass = onePass(conn.database(), searchWhere, {u"共享"_s, u"%课%"_s}, 3);
        found.pagesOnly = everyPage(conn, FileListing::sharedSearch(u"课"_s), 3);
        found.firstScreen = 1e100;
        for (int i = 0; i < 3; ++i) {
            w.list(u"空"_s);
            const double heap = heapMiB();
            found.firstScreen = std::min(found.firstScreen, w.search(u"课"_s));
            found.rowsFirst = w.rows();
            found.heapFirst = heapMiB() - heap;
            // As with the large folder, one round reads to the end and uses its own heap base.
            if (i == 2) {
                found.toEnd = w.scrollToEnd();
                found.rowsEnd = w.rows();
                found.heapEnd = heapMiB() - heap;
            }
        }
        report("search finding 1,000,000 shared files", found);
    }

    // Reads the teacher's folders only; the district's two rows are left out by the condition.
    const double bareTree = bestOf(5, [&] {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        q.prepare(u"SELECT iad, ind, wjj FROM fwjj WHERE us = ?"_s);
        q.addBindValue(teacher.AccountName);
        q.exec();
        qint64 n = 0;
        while (q.next())
            n += q.value(0).toLongLong() + q.value(1).toLongLong() + q.value(2).toString().size();
        if (n == 0)
            std::puts("no folders");
    });
    ScriptedPrompter prompter;
    SystemClock clock;
    // This form is never shown, so no painting enters the tree's time.
    Formwl w(teacher, conn, prompter, store, clock);
    double tree = 1e100;
    for (int i = 0; i < 5; ++i) {
        w.clearFolderTree(); // the delete-folder path clears first; timed is the load
        QElapsedTimer t;
        t.start();
        w.LoadFolderTree();
        tree = std::min(tree, t.nsecsElapsed() / 1e6);
    }
    std::printf("tree of %d folders: bare query %.1f ms, into the tree %.1f ms, ratio %.2f\n",
                Folders, bareTree, tree, tree / bareTree);
    return 0;
}

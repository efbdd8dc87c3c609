// The grid's rows read in pages of seven, on a real database: rows at the page
// edges, conditions that must hold across pages, rows stored while a listing is
// shown, and a page that fails. On SQLite every case runs again through ODBC.

#include "TestDatabase.h"
#include "library/FileListModel.h"
#include "library/FileListing.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int Page = 7;

// "us|lx|name" in the order they are stored.
QStringList numbered(const QString &us, const QString &lx, const QString &stem, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << us + u'|' + lx + u'|' + stem + QString::number(i) + u".ppt"_s;
    return out;
}

QStringList namesOf(const QStringList &files)
{
    QStringList out;
    for (const QString &f : files)
        out << f.section(u'|', 2);
    return out;
}

const QString Kejian = u"课件teacher\\语文\\课件"_s;
const QString Shuxue = u"数学teacher\\数学"_s;
const QString Shared = u"共享"_s;

} // namespace

class TestGridPages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pages_data();
    void pages();
    void countOutlivesTheListingShown();
    void wholeCountWithinItsBudget();
    void failedPageKeepsRows();
    void nothingStaysOpenBetweenPages();

private:
    bool store(const QString &file) const
    {
        const QStringList p = file.split(u'|');
        return db->insertFile(p[0], p[2], p[1]);
    }
    QStringList shown(const FileListModel &model) const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.index(r, 0).data().toString();
        return out;
    }
    // Reads every page the way the grid does when the user scrolls to the end.
    int fetchAll(FileListModel &model) const
    {
        int pages = 0;
        while (model.canFetchMore({}) && pages < 1000) {
            model.fetchMore({});
            ++pages;
        }
        return pages;
    }
    std::unique_ptr<LibraryConnection> connectThrough(bool odbc) const
    {
        return odbc ? db->connectThroughOdbc() : db->connect();
    }

    std::unique_ptr<TestDatabase> db;
};

void TestGridPages::init()
{
    db = std::make_unique<TestDatabase>();
    QVERIFY2(db->unavailable().isEmpty(), qPrintable(db->unavailable()));
}

void TestGridPages::cleanup()
{
    db.reset();
}

void TestGridPages::pages_data()
{
    QTest::addColumn<bool>("search");
    QTest::addColumn<QString>("text");    // node text, or the keyword
    QTest::addColumn<QStringList>("files"); // stored in this order
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("late"); // stored after the first page, or empty

    const QStringList seven = numbered(u"teacher"_s, Kejian, u"课"_s, 7);
    const QStringList eight = numbered(u"teacher"_s, Kejian, u"课"_s, 8);
    const QStringList fourteen = numbered(u"teacher"_s, Kejian, u"课"_s, 14);
    // Rows of the folder with rows of other folders and accounts between them, so
    // a page's last row and the next page's first are far apart in id.
    QStringList mixed;
    QStringList mixedExpected;
    for (int i = 1; i <= 16; ++i) {
        const QString name = u"课"_s + QString::number(i) + u".ppt"_s;
        mixed << u"teacher|"_s + Kejian + u'|' + name;
        mixedExpected << name;
        if (i % 3 == 0)
            mixed << u"teacher|"_s + Shuxue + u"|数"_s + QString::number(i) + u".doc"_s;
        if (i % 5 == 0)
            mixed << u"other|课件other\\课件|别人"_s + QString::number(i) + u".ppt"_s;
    }
    // Shared rows under both markers, alternating: a page bound that does not hold
    // for both sides of the OR would repeat rows.
    QStringList sharedBoth;
    QStringList sharedExpected;
    for (int i = 1; i <= 10; ++i) {
        const QString a = u"共享"_s + QString::number(i) + u".mp4"_s;
        const QString b = u"资源"_s + QString::number(i) + u".flv"_s;
        sharedBoth << u"other|"_s + Shared + u'|' + a << u"li|网络教学资源2026|"_s + b
                   << u"teacher|"_s + Kejian + u"|不共享"_s + QString::number(i) + u".ppt"_s;
        sharedExpected << a << b;
    }
    // Shared names for the search, with files in folders and gifts of the same names.
    QStringList searchable;
    QStringList percentHits;
    QStringList underscoreHits;
    for (int i = 1; i <= 9; ++i) {
        const QString hit = u"别人共享"_s + QString::number(i) + u".ppt"_s;
        searchable << u"other|"_s + Shared + u'|' + hit
                   << u"teacher|"_s + Kejian + u'|' + hit
                   << u"teacher|分享|"_s + hit;
        percentHits << hit;
        if (i % 2 == 1) {
            searchable << u"li|"_s + Shared + u"|共享"_s + QString::number(i) + u"x.ppt"_s;
            underscoreHits << u"共享"_s + QString::number(i) + u"x.ppt"_s;
        }
    }

    QTest::newRow("folder of exactly one page")
        << false << u"课件"_s << seven << namesOf(seven) << QString();
    QTest::newRow("one row past a page") << false << u"课件"_s << eight << namesOf(eight) << QString();
    QTest::newRow("exactly two pages")
        << false << u"课件"_s << fourteen << namesOf(fourteen) << QString();
    QTest::newRow("empty folder") << false << u"英语"_s << seven << QStringList{} << QString();
    QTest::newRow("other rows between the pages")
        << false << u"课件"_s << mixed << mixedExpected << QString();
    QTest::newRow("root lists the account's rows in stored order")
        << false << u"teacher"_s << mixed << namesOf(QStringList(mixed).filter(u"teacher|"_s))
        << QString();
    QTest::newRow("shared node across pages")
        << false << Shared << sharedBoth << sharedExpected << QString();
    QTest::newRow("search with a percent sign")
        << true << u"别%享"_s << searchable << percentHits << QString();
    QTest::newRow("search with an underscore")
        << true << u"共享_x"_s << searchable << underscoreHits << QString();
    QTest::newRow("search of one page") << true << u"共享1x"_s << searchable
                                        << QStringList{u"共享1x.ppt"_s} << QString();
    QTest::newRow("row stored between two pages of a folder")
        << false << u"课件"_s << eight << namesOf(eight) << u"teacher|"_s + Kejian + u"|后来的.ppt"_s;
    QTest::newRow("row stored after a folder's last full page")
        << false << u"课件"_s << fourteen << namesOf(fourteen)
        << u"teacher|"_s + Kejian + u"|后来的.ppt"_s;
    QTest::newRow("row stored between two pages of a search")
        << true << u"别%享"_s << searchable << percentHits << u"other|共享|别人共享后来.ppt"_s;
}

void TestGridPages::pages()
{
    QFETCH(bool, search);
    QFETCH(QString, text);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QFETCH(QString, late);

    for (const QString &f : files)
        QVERIFY(store(f));
    // SQLite runs every case again through the ODBC route (a driver for SQLite).
    const QList<bool> routes = TestDatabase::postgres() ? QList<bool>{false} : QList<bool>{false, true};
    for (bool odbc : routes) {
        if (odbc && !late.isEmpty())
            QVERIFY(db->exec(u"DELETE FROM lbname WHERE name = ?"_s, {late.section(u'|', 2)}));
        auto conn = connectThrough(odbc);
        auto listing = [&] {
            return search ? FileListing::sharedSearch(text) : FileListing::folder(u"teacher"_s, text);
        };
        FileListModel model;
        model.setPageSizes(Page, Page);
        model.setCountSpans(3, 3); // slice edges fall inside pages and between them
        QSignalSpy counted(&model, &FileListModel::counted);
        auto firstPage = model.show(*conn, listing());
        QVERIFY2(firstPage.ok(), odbc ? "odbc" : "native");
        QCOMPARE(firstPage.value(), qMin<qsizetype>(Page, expected.size()));
        // Only the first page is read until the view asks for more.
        QCOMPARE(model.rowCount(), qMin(Page, int(expected.size())));
        QCOMPARE(shown(model), expected.mid(0, Page));

        if (!late.isEmpty())
            QVERIFY(store(late));
        model.countRows();
        if (counted.isEmpty())
            QVERIFY(counted.wait());
        QCOMPARE(counted.takeFirst().at(0).toLongLong(), qint64(expected.size()));

        const int pages = fetchAll(model);
        QCOMPARE(shown(model), expected);
        QCOMPARE(pages, qMax(0, int((expected.size() + Page - 1) / Page) - 1));
        QVERIFY(!model.canFetchMore({}));
        // Read whole, the count is the rows read, at once.
        model.countRows();
        QCOMPARE(counted.size(), 1);
        QCOMPARE(counted.takeFirst().at(0).toLongLong(), qint64(expected.size()));

        QStringList now = expected;
        if (!late.isEmpty()) {
            // The row stored meanwhile shows at the next listing, last.
            now << late.section(u'|', 2);
            QVERIFY(model.show(*conn, listing()).ok());
            fetchAll(model);
            QCOMPARE(shown(model), now);
        }

        // Pages that grow, read while the count goes on between them: reading
        // overtakes the count and the count overtakes reading, and both stay right.
        FileListModel growing;
        growing.setPageSizes(2, 9);
        growing.setCountSpans(2, 2);
        QSignalSpy growingCounted(&growing, &FileListModel::counted);
        QVERIFY(growing.show(*conn, listing()).ok());
        growing.countRows();
        for (int step = 0; growing.canFetchMore({}) && step < 1000; ++step) {
            QCoreApplication::processEvents();
            if (step % 3 == 0)
                growing.fetchMore({});
        }
        QCOMPARE(shown(growing), now);
        if (growingCounted.isEmpty())
            QVERIFY(growingCounted.wait());
        QCOMPARE(growingCounted.size(), 1);
        QCOMPARE(growingCounted.first().at(0).toLongLong(), qint64(now.size()));
    }
}

void TestGridPages::countOutlivesTheListingShown()
{
    const QStringList twenty = numbered(u"teacher"_s, Kejian, u"课"_s, 20);
    for (const QString &f : twenty + numbered(u"li"_s, Shared, u"共享课"_s, 3))
        QVERIFY(store(f));
    auto conn = db->connect();
    FileListModel model;
    model.setPageSizes(Page, Page);
    model.setCountSpans(1, 1);
    model.setWholeCountBudget(0); // counted in slices, so a search can come between them
    model.setFirstCountDelay(0);
    QSignalSpy counted(&model, &FileListModel::counted);
    QVERIFY(model.show(*conn, FileListing::folder(u"teacher"_s, u"课件"_s)).ok());
    model.countRows();
    QCoreApplication::processEvents();
    QVERIFY(counted.isEmpty());
    // A search takes the grid while the folder is being counted: the count that
    // comes is still the folder's, and reading the search does not change it.
    QVERIFY(model.show(*conn, FileListing::sharedSearch(u"课"_s)).ok());
    QCOMPARE(shown(model), namesOf(numbered(u"li"_s, Shared, u"共享课"_s, 3)));
    QVERIFY(counted.wait());
    QCOMPARE(counted.size(), 1);
    QCOMPARE(counted.first().at(0).toLongLong(), 20);
}

void TestGridPages::wholeCountWithinItsBudget()
{
    const bool pg = TestDatabase::postgres();
    for (const QString &f : numbered(u"teacher"_s, Kejian, u"课"_s, 20))
        QVERIFY(store(f));
    auto conn = db->connect();
    FileListModel model;
    model.setPageSizes(Page, Page);
    model.setCountSpans(1, 1);
    model.setFirstCountDelay(0);
    QSignalSpy counted(&model, &FileListModel::counted);
    QVERIFY(model.show(*conn, FileListing::folder(u"teacher"_s, u"课件"_s)).ok());
    model.countRows();
    QCoreApplication::processEvents();
    // PostgreSQL counts a small folder in one statement; SQLite goes on in slices.
    if (pg)
        QCOMPARE(counted.size(), 1);
    while (counted.isEmpty())
        QVERIFY(counted.wait());
    QCOMPARE(counted.first().at(0).toLongLong(), 20);
    if (pg) {
        // The limit was the count's alone: the session keeps none.
        QSqlQuery limit(conn->database());
        QVERIFY(limit.exec(u"SHOW statement_timeout"_s) && limit.next());
        QCOMPARE(limit.value(0).toString(), u"0"_s);
    }

    // A count over its budget is cancelled by the server and made in slices
    // instead; the limit does not outlast it, so long pages still read.
    const QString rows = pg ? u"SELECT i FROM generate_series(1, 100000) AS i"_s
                            : u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                              "WHERE i < 100000) SELECT i FROM c"_s;
    QVERIFY(db->exec(u"INSERT INTO lbname (us, name, lx, url, sx, path, siz, bz) SELECT 'teacher', "
                     "'批' || i || '.ppt', ?, 'x', 'ppt', '', '1', '' FROM ("_s +
                         rows + u") AS n"_s,
                     {Kejian}));
    counted.clear();
    model.setWholeCountBudget(1);
    model.setCountSpans(1 << 20, 1 << 20);
    model.setPageSizes(Page, 1 << 17);
    QVERIFY(model.show(*conn, FileListing::folder(u"teacher"_s, u"课件"_s)).ok());
    model.countRows();
    QVERIFY(counted.wait());
    QCOMPARE(counted.first().at(0).toLongLong(), 100020);
    fetchAll(model);
    QCOMPARE(model.rowCount(), 100020);
    QCOMPARE(model.row(100019).name, u"批100000.ppt"_s);
}

void TestGridPages::failedPageKeepsRows()
{
    const QStringList twenty = numbered(u"teacher"_s, Kejian, u"课"_s, 20);
    for (const QString &f : twenty)
        QVERIFY(store(f));
    auto conn = db->connect();
    FileListModel model;
    model.setPageSizes(Page, Page);
    QVERIFY(model.show(*conn, FileListing::folder(u"teacher"_s, u"课件"_s)).ok());
    model.fetchMore({});
    const QStringList before = shown(model);
    QCOMPARE(before, namesOf(twenty).mid(0, 2 * Page));

    // The next page cannot be read: the rows shown stay and the listing ends.
    QVERIFY(db->exec(u"ALTER TABLE lbname DROP COLUMN bz"_s));
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    QCOMPARE(shown(model), before);
    QVERIFY(!model.canFetchMore({}));

    // A listing whose first page fails, or that cannot begin, leaves the grid as it was.
    auto noPage = model.show(*conn, FileListing::folder(u"teacher"_s, u"课件"_s));
    QVERIFY(!noPage.ok());
    QCOMPARE(noPage.message(), u"读取文件列表失败。"_s);
    QCOMPARE(shown(model), before);
    QVERIFY(db->exec(u"ALTER TABLE lbname RENAME TO lbname_away"_s));
    QVERIFY(!model.show(*conn, FileListing::folder(u"teacher"_s, u"课件"_s)).ok());
    QCOMPARE(shown(model), before);
    QVERIFY(!model.canFetchMore({}));

    // Back again, the next listing reads everything.
    QVERIFY(db->exec(u"ALTER TABLE lbname_away RENAME TO lbname"_s));
    QVERIFY(db->exec(u"ALTER TABLE lbname ADD COLUMN bz VARCHAR(4000) NOT NULL DEFAULT ''"_s));
    QVERIFY(model.show(*conn, FileListing::folder(u"teacher"_s, u"课件"_s)).ok());
    fetchAll(model);
    QCOMPARE(shown(model), namesOf(twenty));
}

void TestGridPages::nothingStaysOpenBetweenPages()
{
    for (const QString &f : numbered(u"teacher"_s, Kejian, u"课"_s, 20))
        QVERIFY(store(f));
    auto conn = db->connect();
    FileListModel model;
    model.setPageSizes(Page, Page);
    model.setCountSpans(1, 1);
    model.setWholeCountBudget(0);
    model.setFirstCountDelay(0);
    QSignalSpy counted(&model, &FileListModel::counted);
    QVERIFY(model.show(*conn, FileListing::folder(u"teacher"_s, u"课件"_s)).ok());
    model.countRows();
    QCoreApplication::processEvents(); // a slice or two of the count
    QVERIFY(model.canFetchMore({}));
    QVERIFY(counted.isEmpty());

    if (TestDatabase::postgres())
        QVERIFY(db->exec(u"SET lock_timeout = '5s'"_s)); // fail rather than wait
    // A change of the table's shape needs every reader gone: between a page and the
    // next, and between slices of the count, it goes through at once.
    QVERIFY(db->exec(u"ALTER TABLE lbname ADD COLUMN probe INTEGER"_s));
    QVERIFY(counted.wait());
    QCOMPARE(counted.first().at(0).toLongLong(), 20);
    QVERIFY(db->exec(u"ALTER TABLE lbname DROP COLUMN probe"_s));
    QVERIFY(db->exec(u"DELETE FROM lbname WHERE name = ?"_s, {u"课20.ppt"_s}));
    fetchAll(model);
    // The deleted row was on a page not yet read: it does not show.
    QCOMPARE(shown(model).size(), 19);
}

QTEST_GUILESS_MAIN(TestGridPages)
#include "tst_gridpages.moc"

// Listing a folder, the shared files and the search, on a real database.

#include "TestDatabase.h"
#include "library/FileQueries.h"
#include "library/FolderTree.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks folder listing, search over shared files and folder tree reading against rows inserted
// for two accounts, so a query that lets the wrong account's rows through shows up as an extra
// name. Qt Test runs init and cleanup around each test function, and around each row of the _data
// tables, so rows inserted by one case never reach the next. Results are reduced to sorted file
// names before they are compared.
class TestListing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void folderListing_data();
    void folderListing();
    void sharedListing();
    void search_data();
    void search();
    void oddNamesArePlainText_data();
    void oddNamesArePlainText();
    void treeRowsOfAccountOnly();

private:
    // Sorting makes the comparison independent of the query's row order, while a row returned
    // twice still fails. Expected lists must be in QString order, by code unit: 口诀.doc (U+53E3)
    // comes before 古诗.ppt (U+53E4).
    QStringList names(const QList<FileRow> &rows)
    {
        QStringList out;
        for (const FileRow &r : rows)
            out << r.name;
        out.sort();
        return out;
    }
    // Declared before conn, so implicit destruction also ends the connection first.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<LibraryConnection> conn;
};

void TestListing::init()
{
    db = std::make_unique<TestDatabase>();
    // QFAIL returns from init, so nothing below runs without a usable database.
    if (!db->unavailable().isEmpty())
        QFAIL(qPrintable(db->unavailable()));
    conn = db->connect();
    // teacher's files in 语文\课件, 数学, and a shared one; another account's files.
    QVERIFY(db->insertFile(u"teacher"_s, u"古诗.ppt"_s, u"课件teacher\\语文\\课件"_s, u"2.500"_s, u"三年级"_s));
    QVERIFY(db->insertFile(u"teacher"_s, u"口诀.doc"_s, u"数学teacher\\数学"_s));
    QVERIFY(db->insertFile(u"teacher"_s, u"共享的.mp4"_s, u"共享"_s));
    QVERIFY(db->insertFile(u"teacher"_s, u"送给你.doc"_s, u"分享"_s));
    QVERIFY(db->insertFile(u"other"_s, u"别人的课件.ppt"_s, u"课件other\\课件"_s));
    QVERIFY(db->insertFile(u"other"_s, u"别人共享.ppt"_s, u"共享"_s));
    QVERIFY(db->insertFile(u"other"_s, u"资源.flv"_s, u"网络教学资源2026"_s));
}

void TestListing::cleanup()
{
    // The connection goes before the database it was opened from.
    conn.reset();
    db.reset();
}

void TestListing::folderListing_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("folder") << u"课件"_s << QStringList{u"古诗.ppt"_s};
    // 语文 is only a middle part of the stored path 课件teacher\语文\课件, yet the file must be listed.
    QTest::newRow("parent lists what is below") << u"语文"_s << QStringList{u"古诗.ppt"_s};
    QTest::newRow("name contained in another") << u"学"_s << QStringList{u"口诀.doc"_s};
    // The files stored under 共享 and 分享 have no account name in their path and must stay out of the
    // root's list.
    QTest::newRow("root lists every unshared file")
        << u"teacher"_s << QStringList{u"口诀.doc"_s, u"古诗.ppt"_s};
    QTest::newRow("blanks around the node text are trimmed") << u" 数学 "_s << QStringList{u"口诀.doc"_s};
    QTest::newRow("folder without files") << u"英语"_s << QStringList{};
    QTest::newRow("a person's gift shows in a folder named within 分享")
        << u"分享"_s << QStringList{u"送给你.doc"_s};
}

void TestListing::folderListing()
{
    QFETCH(QString, node);
    QFETCH(QStringList, expected);
    auto rows = FileQueries::listFolder(*conn, u"teacher"_s, node);
    QVERIFY2(rows.ok(), qPrintable(rows.message()));
    QCOMPARE(names(rows.value()), expected);
}

void TestListing::sharedListing()
{
    auto rows = FileQueries::listFolder(*conn, u"teacher"_s, u"共享"_s);
    QVERIFY(rows.ok());
    // Shared files of both accounts are expected, plus the 网络教学资源 one, but not the file under 分享.
    QCOMPARE(names(rows.value()),
             (QStringList{u"共享的.mp4"_s, u"别人共享.ppt"_s, u"资源.flv"_s}));
    // Columns as the grid shows them.
    auto folder = FileQueries::listFolder(*conn, u"teacher"_s, u"课件"_s);
    // Checked first because first() needs a non-empty list.
    QCOMPARE(folder.value().size(), 1);
    const FileRow &r = folder.value().first();
    QCOMPARE(r.siz, u"2.500"_s);
    QCOMPARE(r.bz, u"三年级"_s);
    // in Chinese, whatever the machine's locale (the tests run in C)
    QCOMPARE(r.date, u"2026/9/1"_s);
}

void TestListing::search_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("substring of a shared name") << u"共享"_s << QStringList{u"共享的.mp4"_s, u"别人共享.ppt"_s};
    QTest::newRow("files in folders are never found") << u"古诗"_s << QStringList{};
    QTest::newRow("a person's gift is never found") << u"送给你"_s << QStringList{};
    // The same file does appear when the 共享 node is listed, so the two queries differ on purpose
    // here.
    QTest::newRow("teaching-resource marker is not shared for search") << u"资源"_s << QStringList{};
    // % stands for 人 here, and the match may end before the name does.
    QTest::newRow("percent is a wildcard") << u"别%共"_s << QStringList{u"别人共享.ppt"_s};
    QTest::newRow("underscore is a wildcard") << u"共享_.mp4"_s << QStringList{u"共享的.mp4"_s};
    // No stored name has a blank before 共享; a trimmed keyword would find two files.
    QTest::newRow("blanks are searched as typed") << u" 共享"_s << QStringList{};
}

void TestListing::search()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, expected);
    auto rows = FileQueries::searchShared(*conn, keyword);
    QVERIFY2(rows.ok(), qPrintable(rows.message()));
    QCOMPARE(names(rows.value()), expected);
}

void TestListing::oddNamesArePlainText_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::newRow("quotes") << u"it's \"quoted\""_s << u"O'Brien's \"plan\".doc"_s;
    QTest::newRow("sql text") << u"x'); DROP TABLE lbname; --"_s << u"'; DELETE FROM fwjj; --.txt"_s;
    // The backslash also separates folders in stored paths and is PostgreSQL's default escape
    // character in LIKE.
    QTest::newRow("backslash") << u"a\\b"_s << u"back\\slash.txt"_s;
    QTest::newRow("spaces and chinese") << u"三年级 语文"_s << u"第 1 课 课件.ppt"_s;
    // The file name is 251 + 4 = 255 characters, and the path built from the folder is 255 + 8 +
    // 255 = 518.
    QTest::newRow("255 characters") << QString(255, u'课') << QString(251, u'文') + u".doc"_s;
}

void TestListing::oddNamesArePlainText()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    // The same name is stored twice, once in a folder and once shared, so each query below must
    // return exactly its own copy. The last argument comes back as bz, which tests the odd text in
    // that column too.
    QVERIFY(db->insertFile(u"teacher"_s, file, folder + u"teacher\\"_s + folder, u"0.001"_s, folder));
    QVERIFY(db->insertFile(u"teacher"_s, file, u"共享"_s));
    auto listed = FileQueries::listFolder(*conn, u"teacher"_s, folder);
    QVERIFY2(listed.ok(), qPrintable(listed.message()));
    QCOMPARE(names(listed.value()), QStringList{file});
    QCOMPARE(listed.value().first().bz, folder);
    auto found = FileQueries::searchShared(*conn, file);
    QVERIFY(found.ok());
    QCOMPARE(names(found.value()), QStringList{file});
    // The tables are all still there.
    QVERIFY(FolderTree::read(*conn, u"teacher"_s).ok());
    // Two unshared files from init plus the one in the odd folder; the shared copy does not count.
    QCOMPARE(FileQueries::listFolder(*conn, u"teacher"_s, u"teacher"_s).value().size(), 3);
}

void TestListing::treeRowsOfAccountOnly()
{
    // The returned id becomes the parent of the next folder; parent 0 puts a folder at the top.
    const qint64 a = db->insertFolder(0, u"语文"_s, u"teacher"_s);
    db->insertFolder(a, u"课件"_s, u"teacher"_s);
    db->insertFolder(0, u"别人的"_s, u"other"_s);
    auto rows = FolderTree::read(*conn, u"teacher"_s);
    QVERIFY(rows.ok());
    QCOMPARE(rows.value().size(), 2);
    // The parent has to come before its child, so index 1 must be 课件, pointing back to 语文 by key.
    const auto nodes = FolderTree::order(rows.value());
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes[1].parentKey(), FolderTree::keyOf(a));
    QCOMPARE(nodes[1].text, u"课件"_s);
}

// The class is defined in this .cpp, so moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestListing)
#include "tst_listing.moc"

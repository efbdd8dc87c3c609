// The folder tree's order: parents before children whatever order rows arrive in.

#include "library/FolderTree.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Feeds FolderTree::order rows of id, parent id and name in awkward sequences, and checks which
// nodes come out and where. Parent id 0 stands for the root, whose key is "boot"; a row with no
// path up to it is left out. render turns the nodes into one string, so a single comparison covers
// sequence, parents and names.
class TestFolderTree : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void keys();
};

using Rows = QList<FolderRecord>;

// The row {2, 1, 课件} comes out as "k_2<k_1:课件".
static QString render(const QList<FolderNode> &nodes)
{
    QStringList out;
    for (const FolderNode &n : nodes)
        out << n.key() + u'<' + n.parentKey() + u':' + n.text;
    return out.join(u' ');
}

void TestFolderTree::order_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no folders") << Rows{} << QString();
    QTest::newRow("parents first")
        << Rows{{1, 0, u"语文"_s, {}}, {2, 1, u"课件"_s, {}}}
        << u"k_1<boot:语文 k_2<k_1:课件"_s;
    QTest::newRow("child row before its parent")
        << Rows{{5, 9, u"课件"_s, {}}, {7, 5, u"第一课"_s, {}}, {9, 0, u"语文"_s, {}}}
        << u"k_9<boot:语文 k_5<k_9:课件 k_7<k_5:第一课"_s;
    QTest::newRow("parent row deleted: child and grandchild hidden")
        << Rows{{1, 0, u"数学"_s, {}}, {3, 2, u"孤儿"_s, {}}, {4, 3, u"孙"_s, {}}}
        << u"k_1<boot:数学"_s;
    QTest::newRow("same name twice, both kept")
        << Rows{{1, 0, u"课件"_s, {}}, {2, 0, u"课件"_s, {}}}
        << u"k_1<boot:课件 k_2<boot:课件"_s;
    QTest::newRow("siblings keep row order")
        << Rows{{1, 0, u"甲"_s, {}}, {3, 1, u"丙"_s, {}}, {2, 1, u"乙"_s, {}}}
        << u"k_1<boot:甲 k_3<k_1:丙 k_2<k_1:乙"_s;
    // Rows 1 and 2 name each other as parent, so neither hangs from the root; the ordering must
    // still end and return row 3.
    QTest::newRow("cycle in bad data is unreachable")
        << Rows{{1, 2, u"a"_s, {}}, {2, 1, u"b"_s, {}}, {3, 0, u"c"_s, {}}}
        << u"k_3<boot:c"_s;
    QTest::newRow("a folder that names itself as parent")
        << Rows{{4, 4, u"自己"_s, {}}} << QString();
}

void TestFolderTree::order()
{
    QFETCH(Rows, rows);
    QFETCH(QString, expected);
    QCOMPARE(render(FolderTree::order(rows)), expected);
}

void TestFolderTree::keys()
{
    QCOMPARE(FolderTree::keyOf(42), u"k_42"_s);
    QCOMPARE(FolderTree::iadOf(u"k_42"_s), 42);
    // The root's key and a key without a number both give 0, the parent id of top folders.
    QCOMPARE(FolderTree::iadOf(u"boot"_s), 0);
    QCOMPARE(FolderTree::iadOf(u"k_x"_s), 0);
}

QTEST_GUILESS_MAIN(TestFolderTree)
#include "tst_foldertree.moc"

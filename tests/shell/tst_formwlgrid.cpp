// The main window's grid on a long listing and a long search: the first screen
// comes at once, the rest as the user scrolls, and the texts stay those of a
// listing read whole.


#include "WindowTestBase.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int Long = 300;

QString kejianName(int i)
{
    return u"第"_s + QString::number(i) + u"课 课件.ppt"_s;
}

QString sharedName(int i)
{
    return u"共享资料"_s + QString::number(i) + u".flv"_s;
}

} // namespace

class TestFormwlGrid : public WindowTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void longListing_data();
    void longListing();
    void lostDatabaseWhileScrolling();

private:
    QStringList shown() const
    {
        QStringList out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << grid()->model()->index(r, 0).data().toString();
        return out;
    }
    // What the user does to see the last row: scroll down until nothing more comes.
    void scrollToEnd()
    {
        for (int guard = 0; guard < 100; ++guard) {
            const int before = grid()->model()->rowCount();
            grid()->scrollToBottom();
            QCoreApplication::processEvents();
            if (grid()->model()->rowCount() == before)
                return;
        }
    }
    // The grid holds rows down to the bottom of its visible area.
    bool screenFilled() const
    {
        return grid()->rowAt(grid()->viewport()->height() - 1) >= 0;
    }

};

void TestFormwlGrid::initTestCase()
{
    QVERIFY(usePrivateHome());
}

void TestFormwlGrid::init()
{
    db = std::make_unique<TestDatabase>();
    QVERIFY2(db->unavailable().isEmpty(), qPrintable(db->unavailable()));
    const qint64 yuwen = db->insertFolder(0, u"语文"_s, u"teacher"_s);
    db->insertFolder(yuwen, u"课件"_s, u"teacher"_s);
    db->insertFolder(0, u"英语"_s, u"teacher"_s);
    db->insertFolder(0, u"共享"_s, u"teacher"_s);
    // Long folder and long shared list, stored in turns so their ids interleave.
    for (int i = 1; i <= Long; ++i) {
        QVERIFY(db->insertFile(u"teacher"_s, kejianName(i), u"课件teacher\\语文\\课件"_s));
        QVERIFY(db->insertFile(u"other"_s, sharedName(i), u"共享"_s));
    }
    QVERIFY(db->insertFile(u"teacher"_s, u"单词.doc"_s, u"英语teacher\\英语"_s));
    settings = std::make_unique<Settings>(db->settings());
    settings->ApplicationTitle = u"资源库"_s;
    QVERIFY(openWindow(QSize(1000, 700)));
}

void TestFormwlGrid::cleanup()
{
    closeWindow();
}

void TestFormwlGrid::longListing_data()
{
    QTest::addColumn<bool>("search");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<QStringList>("expected");

    QStringList kejian;
    QStringList shared;
    for (int i = 1; i <= Long; ++i) {
        kejian << kejianName(i);
        shared << sharedName(i);
    }
    QTest::newRow("folder") << false << u"课件"_s
                            << u"当前系统打开的为'课件'目录其中有300个文件"_s << kejian;
    QTest::newRow("shared node") << false << u"共享"_s
                                 << u"当前系统打开的为'共享'目录其中有300个文件"_s << shared;
    QTest::newRow("search") << true << u"资料"_s << u"当前系统打开的为'英语'目录其中有1个文件"_s
                            << shared;
}

void TestFormwlGrid::longListing()
{
    QFETCH(bool, search);
    QFETCH(QString, text);
    QFETCH(QString, statusAfter);
    QFETCH(QStringList, expected);

    if (search) {
        click(node(u"英语"_s));
        w->findChild<QLineEdit *>(u"Text2"_s)->setText(text);
        w->SearchSharedFiles(Formwl::SearchEntry::Button);
    } else {
        node(u"语文"_s)->setExpanded(true);
        click(node(text));
    }
    QCoreApplication::processEvents();
    QVERIFY(prompter.shown().isEmpty());
    QCOMPARE(w->currentText(), QString());
    // Until the count is known the status says nothing rather than something old.
    QVERIFY2(status().isEmpty() || status() == statusAfter, qPrintable(status()));
    QTRY_COMPARE(status(), statusAfter);

    // The first screen is there; the rest is not read yet.
    QVERIFY(screenFilled());
    const int first = grid()->model()->rowCount();
    QVERIFY2(first < Long, qPrintable(QString::number(first)));
    QCOMPARE(shown(), expected.mid(0, first));
    QVERIFY(grid()->model()->canFetchMore({}));

    scrollToEnd();
    QCOMPARE(shown(), expected);
    QVERIFY(!grid()->model()->canFetchMore({}));
    QCOMPARE(status(), statusAfter);

    // The selected file is column 0 of the row clicked, here the last.
    const QModelIndex last = grid()->model()->index(Long - 1, 3);
    grid()->scrollTo(last);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(last).center());
    QCOMPARE(w->currentText(), expected.last());
}

void TestFormwlGrid::lostDatabaseWhileScrolling()
{
    node(u"语文"_s)->setExpanded(true);
    click(node(u"课件"_s));
    QTRY_COMPARE(status(), u"当前系统打开的为'课件'目录其中有300个文件"_s);
    const QStringList before = shown();
    QVERIFY(before.size() < Long);
    const QString statusBefore = status();

    // The rows not read yet cannot be had: what is shown stays, nothing is said.
    QVERIFY(db->exec(u"ALTER TABLE lbname RENAME TO lbname_away"_s));
    scrollToEnd();
    QCOMPARE(shown(), before);
    QVERIFY(prompter.shown().isEmpty());

    // A new listing without the table keeps the grid and the status as they were.
    click(node(u"英语"_s));
    QCOMPARE(shown(), before);
    QCOMPARE(status(), statusBefore);
    QVERIFY(prompter.shown().isEmpty());

    QVERIFY(db->exec(u"ALTER TABLE lbname_away RENAME TO lbname"_s));
    click(node(u"英语"_s));
    QCOMPARE(shown(), QStringList{u"单词.doc"_s});
    QCOMPARE(status(), u"当前系统打开的为'英语'目录其中有1个文件"_s);
}

QTEST_MAIN(TestFormwlGrid)
#include "tst_formwlgrid.moc"

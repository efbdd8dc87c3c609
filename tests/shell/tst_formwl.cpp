// The main window on a real database: tree, listing, search, the controls and
// their texts, and its layout.


#include "WindowTestBase.h"
#include "viewer/Fo.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/PictureView.h"

#include <QAction>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QToolTip>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QFile>
#include <QThread>

#include <atomic>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Drives the main window with clicks, drops, menu actions and scripted answers, and checks the
// tree, the grid, the status line, the dialogs and the stored files. A private home is set up
// once; then init() fills a new database and opens the window for each row, and cleanup() closes
// it. The tests share the window, settings, store and prompter of WindowTestBase. Answers are
// queued before the control is used, because most dialogs have come and gone by the time the click
// or trigger returns. Settings changed while the window is open count for the next command, but
// what is decided at load needs a new window.
class TestFormwl : public WindowTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsAndMenus_data();
    void controlsAndMenus();
    void loadShowsTreeAndWelcome();
    void clickingAFolderListsIt();
    void emptyFolderAndRowCounts();
    void sharedNode();
    void selectedFileFollowsClicks();
    void searchMessages_data();
    void searchMessages();
    void searchFillsGrid();
    void reloadKeepsExpansion();
    void keywordBoxEmptiesOnClick();
    void avatarFromProgramFolder();
    void noDatabase();
    void layoutFollowsResize();
    void controlsReachTheirOperations_data();
    void controlsReachTheirOperations();
    void storeListAndDownloadThroughTheWindow();
    void dropFromTheDesktop_data();
    void dropFromTheDesktop();
    void clicksWaitWhileATransferRuns_data();
    void clicksWaitWhileATransferRuns();
    void toolbarButtonsTellWhatTheyDo_data();
    void toolbarButtonsTellWhatTheyDo();
    void aboutAndProblemReport_data();
    void aboutAndProblemReport();
    void promoPictureOnlyWithAnAddress_data();
    void promoPictureOnlyWithAnAddress();
    void gridShowsTheFolderAfterEachChange_data();
    void gridShowsTheFolderAfterEachChange();
    void renamedFileOpensInTheViewer();
    void storeDialogOpensWhereTheLastStoreCameFrom();

private:
    // Sorted, so comparisons do not depend on the listing's order. The sort goes by character
    // code, and expected lists must be written that way: 古诗.ppt (U+53E4), 板书.png (U+677F), 第三课.doc
    // (U+7B2C). Rows the model has not fetched yet are missing; allGridNames() reads those too and
    // keeps the order.
    QStringList gridNames() const
    {
        QStringList out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << grid()->model()->index(r, 0).data().toString();
        out.sort();
        return out;
    }

    // Id of the folder 语文, set again by init() for each row; reloadKeepsExpansion() adds a child
    // below it.
    qint64 yuwen = 0;
};

// Runs once and before the first init(), which already opens a window.
void TestFormwl::initTestCase()
{
    // The window writes a desktop launcher at load: keep it out of the real home.
    QVERIFY(usePrivateHome());
}

// Builds the library the tests count on: below the root teacher stand 语文, 英语 and 共享, with 课件
// inside 语文 and 第一单元 inside 课件. Parent 0 makes a top-level folder. Only records are made here;
// tests that need a file's bytes write them into the store themselves.
void TestFormwl::init()
{
    db = std::make_unique<TestDatabase>();
    QVERIFY2(db->unavailable().isEmpty(), qPrintable(db->unavailable()));
    yuwen = db->insertFolder(0, u"语文"_s, u"teacher"_s);
    const qint64 kejian = db->insertFolder(yuwen, u"课件"_s, u"teacher"_s);
    db->insertFolder(kejian, u"第一单元"_s, u"teacher"_s);
    db->insertFolder(0, u"英语"_s, u"teacher"_s);
    db->insertFolder(0, u"共享"_s, u"teacher"_s);
    // The folder value is the folder's name followed by its tree path, 课件 and then teacher\语文\课件.
    // The path contains 语文 as well, and the listing of 语文 is expected to include this file.
    QVERIFY(db->insertFile(u"teacher"_s, u"古诗.ppt"_s, u"课件teacher\\语文\\课件"_s, u"2.500"_s, u"三年级"_s));
    QVERIFY(db->insertFile(u"teacher"_s, u"生字.doc"_s, u"语文teacher\\语文"_s));
    // Belongs to another user and carries the bare folder name without a path. The 共享 node and the
    // search must find it; teacher's own listings must not.
    QVERIFY(db->insertFile(u"other"_s, u"别人共享.ppt"_s, u"共享"_s));
    settings = std::make_unique<Settings>(db->settings());
    // The title expected on the message boxes, not on the main window.
    settings->ApplicationTitle = u"资源库"_s;
    QVERIFY(openWindow());
}

// QTest calls this after failed rows as well, so no window is left over for the next init().
void TestFormwl::cleanup()
{
    closeWindow();
}

// The object names are the keys by which the tests reach the controls. Captions would not do: a3
// and sc both read 删除.
void TestFormwl::controlsAndMenus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("a1") << u"a1"_s << u"存储"_s;
    QTest::newRow("a2") << u"a2"_s << u"下载"_s;
    QTest::newRow("a3") << u"a3"_s << u"删除"_s;
    QTest::newRow("dkd") << u"dkd"_s << u"设置父目录"_s;
    QTest::newRow("xkd") << u"xkd"_s << u"设置子目录"_s;
    QTest::newRow("sj") << u"sj"_s << u"升级"_s;
    QTest::newRow("em") << u"em"_s << u"反映问题或提出建议"_s;
    QTest::newRow("gy") << u"gy"_s << u"关于"_s;
    QTest::newRow("tq") << u"tq"_s << u"提取"_s;
    QTest::newRow("xg") << u"xg"_s << u"修改"_s;
    QTest::newRow("sc") << u"sc"_s << u"删除"_s;
}

void TestFormwl::controlsAndMenus()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    auto *action = w->findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QVERIFY(action->shortcut().isEmpty());

    // Menu bar: 文件, 管理, 关于; the context menu stays out of it.
    QStringList bar;
    for (QAction *a : w->menuBar()->actions())
        bar << a->text();
    QCOMPARE(bar, (QStringList{u"文件"_s, u"管理"_s, u"关于"_s}));
    // The context menu is not in the bar but is still a child of the window, so findChild reaches
    // it.
    QCOMPARE(w->findChild<QMenu *>(u"yjcd"_s)->title(), u"右键菜单"_s);
    // The caption stays the program's name although init() sets ApplicationTitle to 资源库, which
    // searchMessages() expects on the dialogs.
    QCOMPARE(w->windowTitle(), u"vossfelArduneTuvello"_s);
}

void TestFormwl::loadShowsTreeAndWelcome()
{
    // One root named after the user, with the three top-level folders below it. 第一单元 already has
    // its node while its ancestors are collapsed, so the tree is filled completely at load and not
    // on expansion.
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree()->topLevelItem(0);
    QCOMPARE(root->text(0), u"teacher"_s);
    QVERIFY(root->isExpanded());
    QCOMPARE(root->childCount(), 3);
    QVERIFY(!node(u"语文"_s)->isExpanded());
    QCOMPARE(node(u"第一单元"_s)->parent(), node(u"课件"_s));
    // Until a folder is listed the picture Image2 stands in the grid's place; the two swap as soon
    // as a folder is clicked.
    QVERIFY(!grid()->isVisible());
    QVERIFY(w->findChild<QLabel *>(u"Image2"_s)->isVisible());

    // Buttons 5 and 6 stay off; the others are on; buttons carry no tool tips.
    for (int i = 2; i <= 8; ++i) {
        // The loop starts at 2 because Toolbar1_1 is the separator. The buttons have no text of
        // their own; their tips are checked in toolbarButtonsTellWhatTheyDo().
        auto *a = w->findChild<QAction *>(u"Toolbar1_"_s + QString::number(i));
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), i != 5 && i != 6);
        QVERIFY(a->text().isEmpty());
    }
    // Object name and caption in one string, split at the colon: "Command2:搜" is the button
    // Command2 showing 搜.
    const QStringList buttons = {u"Command1:删目录"_s, u"Command2:搜"_s, u"Command3:父目录"_s,
                                 u"Command4:子目录"_s};
    for (const QString &b : buttons) {
        const QStringList parts = b.split(u':');
        QCOMPARE(w->findChild<QPushButton *>(parts[0])->text(), parts[1]);
    }
    // The hint is the box's placeholder; its text is empty until something is typed.
    QCOMPARE(w->findChild<QLineEdit *>(u"Text1"_s)->text(), QString());
    QCOMPARE(w->findChild<QLineEdit *>(u"Text1"_s)->placeholderText(), u"目录或资料备注"_s);
    QCOMPARE(w->findChild<QLabel *>(u"Image4"_s)->toolTip(), u"全球最大网络电影点击下载"_s);
    QCOMPARE(w->findChild<QLabel *>(u"Picture5"_s)->toolTip(), u"单击调整宽度"_s);
    // The load wrote the desktop launcher.
    QVERIFY(QFile::exists(m_home.filePath(u"Desktop/vossfelArduneTuvello.desktop"_s)));
}

void TestFormwl::clickingAFolderListsIt()
{
    click(node(u"语文"_s));
    // Under a collapsed parent 课件 has no place on the screen to click, so the parent is opened
    // first.
    node(u"语文"_s)->setExpanded(true);
    click(node(u"课件"_s));
    QCOMPARE(w->ClickedNodePath(), u"teacher\\语文\\课件"_s);
    QCOMPARE(w->CurrentFolderName(), u"课件"_s);
    QVERIFY(grid()->isVisible());
    QVERIFY(!w->findChild<QLabel *>(u"Image2"_s)->isVisible());
    QCOMPARE(status(), u"当前系统打开的为'课件'目录其中有1个文件"_s);
    QCOMPARE(gridNames(), QStringList{u"古诗.ppt"_s});
    const auto *m = grid()->model();
    // The seeded size and note come back in columns 1 and 3. For column 2, the time of storing,
    // the heading alone is compared.
    QCOMPARE(m->index(0, 1).data().toString(), u"2.500"_s);
    QCOMPARE(m->index(0, 3).data().toString(), u"三年级"_s);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), u"文件"_s);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), u"大小"_s);
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), u"存储时间"_s);
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), u"备注"_s);

    // A folder lists what lies below it too: 生字.doc is in 语文 itself and 古诗.ppt in its child 课件.
    click(node(u"语文"_s));
    QCOMPARE(w->ClickedNodePath(), u"teacher\\语文"_s);
    QCOMPARE(gridNames(), (QStringList{u"古诗.ppt"_s, u"生字.doc"_s}));
}

void TestFormwl::emptyFolderAndRowCounts()
{
    click(tree()->topLevelItem(0));
    // The root lists both files of teacher and leaves out the one that belongs to other.
    QCOMPARE(grid()->model()->rowCount(), 2);
    click(node(u"英语"_s));
    // An empty folder clears the two rows of the previous listing and still gets a status line,
    // with the count 0.
    QCOMPARE(grid()->model()->rowCount(), 0);
    QCOMPARE(status(), u"当前系统打开的为'英语'目录其中有0个文件"_s);
}

void TestFormwl::sharedNode()
{
    click(node(u"共享"_s));
    // Here the owner does not matter: the file belongs to other although teacher is the user of
    // this window.
    QCOMPARE(gridNames(), QStringList{u"别人共享.ppt"_s});
    QCOMPARE(status(), u"当前系统打开的为'共享'目录其中有1个文件"_s);
}

void TestFormwl::selectedFileFollowsClicks()
{
    click(tree()->topLevelItem(0));
    QCOMPARE(w->currentText(), QString());
    // The click lands in column 2, yet currentText() must give the name from column 0 of the same
    // row.
    const QModelIndex second = grid()->model()->index(1, 2);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(second).center());
    QCOMPARE(w->currentText(), grid()->model()->index(1, 0).data().toString());
    // A new listing drops the selection.
    click(node(u"语文"_s));
    QCOMPARE(w->currentText(), QString());
}

// The two ways into the search word the empty-keyword message differently, so the search has to
// know where it was started from.
void TestFormwl::searchMessages_data()
{
    QTest::addColumn<bool>("toolbar");
    QTest::addColumn<QString>("message");
    QTest::newRow("button") << false << u"请输入关键字！"_s;
    QTest::newRow("toolbar") << true << u"请输入要搜索的资料的关键字！"_s;
}

void TestFormwl::searchMessages()
{
    QFETCH(bool, toolbar);
    QFETCH(QString, message);
    w->findChild<QLineEdit *>(u"Text2"_s)->clear();
    if (toolbar)
        w->findChild<QAction *>(u"Toolbar1_4"_s)->trigger();
    else
        QTest::mouseClick(w->findChild<QPushButton *>(u"Command2"_s), Qt::LeftButton);
    QCOMPARE(prompter.shown().size(), 1);
    const auto &shown = prompter.shown().first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, u"资源库"_s);
    QCOMPARE(shown.buttons, MessageButtons::Ok);
    QCOMPARE(shown.icon, MessageIcon::None);
    QVERIFY(!grid()->isVisible()); // nothing else happened
}

void TestFormwl::searchFillsGrid()
{
    click(node(u"语文"_s));
    auto *text2 = w->findChild<QLineEdit *>(u"Text2"_s);
    text2->setText(u"不存在"_s);
    // A search without a hit shows a message and leaves the listing of 语文 as it was.
    w->SearchSharedFiles(Formwl::SearchEntry::Button);
    QCOMPARE(prompter.texts(), QStringList{u"没有您需要的资料！"_s});
    QCOMPARE(prompter.shown().first().title, u"资源库"_s);
    QCOMPARE(gridNames(), (QStringList{u"古诗.ppt"_s, u"生字.doc"_s})); // kept

    const QString before = status();
    text2->setText(u"共享"_s);
    // A hit replaces the rows while 语文 remains the current folder, so grid and CurrentFolderName()
    // no longer belong together. dropFromTheDesktop() covers what follows from that: a drop on
    // search results is turned away.
    w->SearchSharedFiles(Formwl::SearchEntry::Toolbar);
    QCOMPARE(gridNames(), QStringList{u"别人共享.ppt"_s});
    QCOMPARE(status(), before); // the search leaves the status alone
    QCOMPARE(w->CurrentFolderName(), u"语文"_s);
}

void TestFormwl::reloadKeepsExpansion()
{
    node(u"语文"_s)->setExpanded(true);
    // Written straight to the database, so the window learns of it through LoadFolderTree(). 语文
    // then has two children, 课件 and the new one after it.
    db->insertFolder(yuwen, u"新目录"_s, u"teacher"_s);
    w->LoadFolderTree();
    QVERIFY(node(u"语文"_s)->isExpanded());
    QCOMPARE(node(u"语文"_s)->childCount(), 2);
    QCOMPARE(node(u"语文"_s)->child(1)->text(0), u"新目录"_s);
    QCOMPARE(tree()->topLevelItemCount(), 1);

    // After clearing, everything is rebuilt collapsed.
    w->clearFolderTree();
    // Expansion is carried over from the nodes present at the reload; after clearing there are
    // none, so 语文 comes back collapsed with both children.
    w->LoadFolderTree();
    QVERIFY(!node(u"语文"_s)->isExpanded());
    QCOMPARE(node(u"语文"_s)->childCount(), 2);
}

// A mouse click into the keyword box wipes it. That is why the search tests fill the box with
// setText() and start the search without clicking into it.
void TestFormwl::keywordBoxEmptiesOnClick()
{
    auto *text2 = w->findChild<QLineEdit *>(u"Text2"_s);
    text2->setText(u"课件"_s);
    QTest::mouseClick(text2, Qt::LeftButton);
    QCOMPARE(text2->text(), QString());
}

void TestFormwl::avatarFromProgramFolder()
{
    QImage gif(40, 30, QImage::Format_RGB32);
    gif.fill(Qt::red);
    // Qt may lack a GIF writer; the avatar loader reads by content, not by name.
    QVERIFY(gif.save(QDir(settings->ProgramDir).filePath(u"touxiang.gif"_s), "PNG"));
    // The window of init() was loaded before the picture existed and still has the built-in one,
    // so a second window is loaded to pick up the file. The first one then serves for the
    // comparison at the end.
    Formwl second(*settings, *conn, prompter, *store, clock);
    second.load();
    const QPixmap shown = second.findChild<QLabel *>(u"Image3"_s)->pixmap();
    QCOMPARE(shown.size(), QSize(40, 30));
    QCOMPARE(shown.toImage().pixelColor(5, 5), QColor(Qt::red));
    // Without the file the built-in picture shows.
    const QPixmap builtin = w->findChild<QLabel *>(u"Image3"_s)->pixmap();
    QVERIFY(builtin.size() != QSize(40, 30));
}

void TestFormwl::noDatabase()
{
    // A copy, so the settings of the shared window keep their values.
    Settings broken = *settings;
    if (broken.Driver == DatabaseDriver::Sqlite)
        broken.DatabaseName = QDir(broken.DataDir).filePath(u"library.sqlite/x/y"_s);
    else
        broken.DatabasePort = 1;
    // The window was built on the connection, so it is destroyed first.
    w.reset();
    conn.reset();
    LibraryConnection dead(broken);
    Formwl offline(broken, dead, prompter, *store, clock);
    offline.load();
    auto *tv = offline.findChild<QTreeWidget *>(u"TV"_s);
    QCOMPARE(tv->topLevelItemCount(), 1);
    QCOMPARE(tv->topLevelItem(0)->childCount(), 0);
    // This window is never shown, and click() works on the window that was just destroyed. The
    // root is therefore made current and listed by direct calls.
    tv->setCurrentItem(tv->topLevelItem(0));
    offline.listSelectedFolder();
    QCOMPARE(offline.findChild<QTableView *>(u"LV"_s)->model()->rowCount(), 0);
    offline.findChild<QLineEdit *>(u"Text2"_s)->setText(u"共享"_s);
    offline.SearchSharedFiles(Formwl::SearchEntry::Button);
    // Without a database the root node stands alone, the listing has no rows and the search stays
    // silent, without even the message that nothing was found.
    QVERIFY(prompter.shown().isEmpty());
}

// The left column and the bar beside it keep their widths at both window sizes, and the right part
// takes up the difference. Sizes are given in twips, 1440 to the inch: at 96 dpi 2055 twips are
// 137 pixels and 60 twips are 4.
void TestFormwl::layoutFollowsResize()
{
    const int dpi = w->logicalDpiX();
    auto px = [dpi](float twips) { return MainWindowLayout::twipsToPixels(twips, dpi); };
    auto *left = w->findChild<QWidget *>(u"Picture1"_s);
    auto *right = w->findChild<QWidget *>(u"Picture3"_s);
    auto *bar = w->findChild<QWidget *>(u"Picture5"_s);
    for (const QSize &size : {QSize(1200, 800), QSize(900, 600)}) {
        w->resize(size);
        // The window system may carry out a resize later, so the size is waited for before
        // anything is measured.
        QTRY_COMPARE(w->size(), size);
        QCOMPARE(left->width(), px(2055));
        QCOMPARE(bar->width(), px(60));
        QCOMPARE(right->x(), px(2055) + px(60));
        // One pixel of tolerance absorbs the rounding of the converted sizes.
        QVERIFY(qAbs(right->x() + right->width() - w->centralWidget()->width()) <= 1);
        auto *tv = tree();
        QCOMPARE(tv->y(), px(1320) + px(310));
        QCOMPARE(tv->width(), px(2055));
        auto *text1 = w->findChild<QWidget *>(u"Text1"_s);
        QVERIFY(qAbs(text1->y() + text1->height() - left->height()) <= 1);
    }
}

// The test bodies below this point are found all the same, since QTest calls the slots through the
// class declaration above.
QTEST_MAIN(TestFormwl)
#include "tst_formwl.moc"

// Each control starts its operation: with access codes set, the protected ones
// ask for the code first; the others show their own first question or check.
void TestFormwl::controlsReachTheirOperations_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("firstShown");
    const QString code = u"请指定权限！"_s;
    // The test makes the root current, and files cannot be stored there, so this refusal is the
    // first thing shown and no code is asked.
    QTest::newRow("a1 store") << u"a1"_s << u"请将文件存储到子目录下！"_s;
    QTest::newRow("toolbar 2 store") << u"Toolbar1_2"_s << u"请将文件存储到子目录下！"_s;
    QTest::newRow("a2 download") << u"a2"_s << u"确定要下载文件？"_s;
    QTest::newRow("tq download") << u"tq"_s << u"确定要下载文件？"_s;
    QTest::newRow("toolbar 3 download") << u"Toolbar1_3"_s << u"确定要下载文件？"_s;
    QTest::newRow("a3 delete") << u"a3"_s << code;
    QTest::newRow("sc delete") << u"sc"_s << code;
    QTest::newRow("toolbar 8 delete") << u"Toolbar1_8"_s << code;
    QTest::newRow("xg rename") << u"xg"_s << code;
    QTest::newRow("dkd folder") << u"dkd"_s << code;
    QTest::newRow("xkd subfolder") << u"xkd"_s << code;
    QTest::newRow("Command1 delete folder") << u"Command1"_s << code;
    QTest::newRow("Command3 folder") << u"Command3"_s << code;
    QTest::newRow("Command4 subfolder") << u"Command4"_s << code;
    QTest::newRow("Image3 avatar") << u"Image3"_s << code;
    // share5 and share6 are not object names: the test turns them into toolbarClicked(5) and
    // toolbarClicked(6), because triggering a disabled action does nothing.
    QTest::newRow("toolbar 5 share, behind its disabled button") << u"share5"_s << code;
    QTest::newRow("toolbar 6 share, behind its disabled button") << u"share6"_s << code;
    // An empty text means that the prompter shows no dialog at all.
    QTest::newRow("toolbar 1 separator") << u"Toolbar1_1"_s << QString();
    QTest::newRow("toolbar 7 lock, no password yet: the set-up window") << u"Toolbar1_7"_s << QString();
}

void TestFormwl::controlsReachTheirOperations()
{
    QFETCH(QString, control);
    QFETCH(QString, firstShown);
    // Set after the window has opened, so the commands must read the codes when they run. Both are
    // set, and each guarded control has to ask before it does anything else.
    settings->ManageAccessCode = u"abcdef"_s;
    settings->ShareAccessCode = u"abcdefg"_s;
    // Makes the root current without a click, so no folder is listed and no file is selected.
    tree()->setCurrentItem(tree()->topLevelItem(0));
    if (control == u"share5")
        w->toolbarClicked(5);
    else if (control == u"share6")
        w->toolbarClicked(6);
    else if (auto *button = w->findChild<QPushButton *>(control))
        QTest::mouseClick(button, Qt::LeftButton);
    else if (auto *picture = w->findChild<QLabel *>(control))
        QTest::mouseClick(picture, Qt::LeftButton);
    else if (auto *action = w->findChild<QAction *>(control))
        action->trigger();
    else
        QFAIL("no such control");
    if (firstShown.isEmpty()) {
        QVERIFY(prompter.shown().isEmpty());
        return;
    }
    QVERIFY(!prompter.shown().isEmpty());
    QCOMPARE(prompter.shown().first().text, firstShown);
    if (firstShown == u"请指定权限！") {
        // The code must be typed into an input dialog that hides the characters.
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Shown::Input);
        QVERIFY(prompter.shown().first().masked);
        // Cancelled: refused, nothing else.
        QCOMPARE(prompter.texts().last(), u"权限不够，不能进行此项操作！"_s);
    }
}

void TestFormwl::storeListAndDownloadThroughTheWindow()
{
    // A teacher stores a file into 课件 with a note, finds it listed and downloads it.
    QTemporaryDir local;
    // Blanks, # and Chinese characters need escaping in a URL; the name has to come through
    // storing, listing and downloading unchanged.
    const QString source = local.filePath(u"第 1 课 #教案.doc"_s);
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    node(u"语文"_s)->setExpanded(true);
    click(node(u"课件"_s));
    // The text in this box becomes the file's note, found again in column 3 below. After storing,
    // the box is empty and shows its hint.
    w->findChild<QLineEdit *>(u"Text1"_s)->setText(u"公开课用"_s);
    prompter.answerFile(source);
    w->findChild<QAction *>(u"a1"_s)->trigger();
    QVERIFY2(prompter.texts().contains(u"存储完毕!"_s), qPrintable(prompter.texts().join(u" | "_s)));
    QCOMPARE(w->findChild<QLineEdit *>(u"Text1"_s)->text(), QString());
    QCOMPARE(w->findChild<QLineEdit *>(u"Text1"_s)->placeholderText(), u"目录或资料备注"_s);

    click(node(u"课件"_s));
    QVERIFY(gridNames().contains(u"第 1 课 #教案.doc"_s));
    // The row is looked up by name, so the test does not depend on where the new file is listed.
    // The click selects it for the download.
    for (int r = 0; r < grid()->model()->rowCount(); ++r) {
        const QModelIndex i = grid()->model()->index(r, 0);
        if (i.data().toString() == u"第 1 课 #教案.doc") {
            QCOMPARE(grid()->model()->index(r, 3).data().toString(), u"公开课用"_s);
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(i).center());
        }
    }
    QCOMPARE(w->currentText(), u"第 1 课 #教案.doc"_s);
    // Drops the dialogs of the storing step, so the check for 下载成功 sees the download alone. The
    // answer is queued after the clearing.
    prompter.clear();
    prompter.answerMessage(MessageAnswer::Yes);
    w->findChild<QAction *>(u"tq"_s)->trigger();
    QVERIFY2(prompter.texts().contains(u"下载成功"_s), qPrintable(prompter.texts().join(u" | "_s)));
    // A download lands under its stored name in the folder Download below ProgramDir.
    QFile downloaded(QDir(settings->ProgramDir).filePath(u"Download/第 1 课 #教案.doc"_s));
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), bytes);
}

void TestFormwl::dropFromTheDesktop_data()
{
    QTest::addColumn<QString>("target"); // a node's text, or "grid"
    QTest::addColumn<bool>("searchFirst");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("listed"); // the grid afterwards
    // The beginning of the message only: the time taken follows and differs from run to run, so
    // the test compares with startsWith().
    const QString stored = u"存储完毕!\n共存储 2 个文件。\n此次存储耗时"_s;
    QTest::newRow("folder node") << u"课件"_s << false << stored
                                 << QStringList{u"古诗.ppt"_s, u"板书.png"_s, u"第三课.doc"_s};
    QTest::newRow("grid listing a folder") << u"grid"_s << false << stored
                                           << QStringList{u"古诗.ppt"_s, u"板书.png"_s, u"第三课.doc"_s};
    // An empty list here means that the grid is not compared, not that it must be empty.
    QTest::newRow("root") << u"teacher"_s << false << u"请将文件存储到子目录下！"_s << QStringList();
    QTest::newRow("共享") << u"共享"_s << false << u"不能存储文件到'共享'或'分享'文件夹中！"_s
                        << QStringList{u"别人共享.ppt"_s};
    // 课件 is still the current folder in this row, but the rows come from a search, so the grid
    // stands for no folder to store into.
    QTest::newRow("grid showing a search") << u"grid"_s << true << u"请将文件存储到子目录下！"_s
                                           << QStringList{u"别人共享.ppt"_s};
}

void TestFormwl::dropFromTheDesktop()
{
    QFETCH(QString, target);
    QFETCH(bool, searchFirst);
    QFETCH(QString, message);
    QFETCH(QStringList, listed);
    QTemporaryDir desktop;
    QList<QUrl> urls;
    for (const QString &name : {u"第三课.doc"_s, u"板书.png"_s}) {
        QFile f(desktop.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
        urls << QUrl::fromLocalFile(f.fileName());
    }
    node(u"语文"_s)->setExpanded(true);
    click(node(u"课件"_s)); // the grid lists 课件; a drop on the tree goes where it lands
    if (searchFirst) {
        w->findChild<QLineEdit *>(u"Text2"_s)->setText(u"共享"_s);
        w->SearchSharedFiles(Formwl::SearchEntry::Button);
    }
    QWidget *viewport = grid()->viewport();
    // On the grid the files land in the middle of the viewport, whether or not a row is there; on
    // the tree they land on the target node.
    QPoint at = viewport->rect().center();
    if (target != u"grid") {
        viewport = tree()->viewport();
        at = tree()->visualItemRect(node(target)).center();
    }
    QMimeData data;
    data.setUrls(urls);
    // The events go straight to the viewport, without a drag by the window system. The enter event
    // comes first, as in a real drag, and must be accepted before a drop can follow.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    // The drop is accepted in every row, even where nothing may be stored; the refusal comes as a
    // message afterwards.
    QVERIFY(drop.isAccepted());

    // Keeps the event loop running until the message is there, for work that starts after the drop
    // has returned.
    QTRY_COMPARE(prompter.shown().size(), 1);
    QVERIFY2(prompter.shown().first().text.startsWith(message), qPrintable(prompter.texts().join(u" | "_s)));
    if (!listed.isEmpty())
        QCOMPARE(gridNames(), listed);
    // The seeded files have no bytes in the store, so it holds the two dropped files after a
    // success and none after a refusal.
    QDir storeFolder(store->folder());
    QCOMPARE(storeFolder.entryList(QDir::Files).size(), message.startsWith(u"存储完毕!"_s) ? 2 : 0);
}

void TestFormwl::clicksWaitWhileATransferRuns_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("transfer with the busy window") << false;
    QTest::newRow("short store call") << true;
}

// Runs a waiting function in each of the two ways the window offers and tries to disturb it from a
// timer. The current folder must stay 英语 and no download may begin, while the same click works
// again afterwards.
void TestFormwl::clicksWaitWhileATransferRuns()
{
    QFETCH(bool, quiet);
    click(node(u"英语"_s));
    QCOMPARE(w->CurrentFolderName(), u"英语"_s);
    // Set by the timer on the window's thread and read by the waiting function. That function
    // blocks in a loop, so it must run on another thread: on the window's own thread the timer
    // could not fire and the test would hang.
    std::atomic<bool> clicked{false};
    w->showBusy();
    // While the transfer runs the window keeps handling events, but a click on
    // another folder or a command must not change what the operation reads.
    QTimer::singleShot(50, w.get(), [&] {
        click(node(u"语文"_s));
        w->findChild<QAction *>(u"a2"_s)->trigger();
        // Set after both attempts, so the transfer cannot end before they have been made.
        clicked = true;
    });
    auto waitForClicks = [&clicked] {
        while (!clicked)
            QThread::msleep(10);
    };
    if (quiet) {
        w->runQuietly(waitForClicks);
    } else {
        const Status result = w->runTransfer([&](const TransferControl &) -> Status {
            waitForClicks();
            return {};
        });
        QVERIFY(result.ok());
    }
    w->hideBusy();
    QVERIFY(clicked);
    QCOMPARE(w->CurrentFolderName(), u"英语"_s);
    QVERIFY(prompter.shown().isEmpty()); // the download did not start
    // The same click that was ignored during the transfer now changes the folder, so the block has
    // been lifted.
    click(node(u"语文"_s));
    QCOMPARE(w->CurrentFolderName(), u"语文"_s);
}

// Each button tells what it does: the text of the menu command it starts, or a tip of its own.
void TestFormwl::toolbarButtonsTellWhatTheyDo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menuCommand"); // the action it shares its command with, if any
    QTest::addColumn<QString>("tip");
    QTest::newRow("2 store") << u"Toolbar1_2"_s << u"a1"_s << u"存储"_s;
    QTest::newRow("3 download") << u"Toolbar1_3"_s << u"a2"_s << u"下载"_s;
    QTest::newRow("4 search") << u"Toolbar1_4"_s << QString() << u"搜索共享资料"_s;
    QTest::newRow("5 share with everybody") << u"Toolbar1_5"_s << QString() << u"共享文件"_s;
    QTest::newRow("6 share with a person") << u"Toolbar1_6"_s << QString() << u"与他人分享文件"_s;
    QTest::newRow("7 folder lock") << u"Toolbar1_7"_s << QString() << u"文件夹保险锁"_s;
    QTest::newRow("8 delete") << u"Toolbar1_8"_s << u"a3"_s << u"删除"_s;
}

void TestFormwl::toolbarButtonsTellWhatTheyDo()
{
    QFETCH(QString, button);
    QFETCH(QString, menuCommand);
    QFETCH(QString, tip);
    auto *toolbar = w->findChild<QToolBar *>(u"Toolbar1"_s);
    auto *action = toolbar->findChild<QAction *>(button);
    QVERIFY(action);
    QCOMPARE(action->toolTip(), tip);
    // A button that shares its command with the menu must use the same word for it: Toolbar1_2 and
    // a1 both say 存储.
    if (!menuCommand.isEmpty())
        QCOMPARE(w->findChild<QAction *>(menuCommand)->text(), tip);
    // No other button says the same.
    for (QAction *other : toolbar->actions())
        if (other != action && !other->isSeparator())
            QVERIFY2(other->toolTip() != tip, qPrintable(other->objectName()));
    // What the pointer resting on the button shows, the switched-off share buttons too.
    QWidget *shown = toolbar->widgetForAction(action);
    QVERIFY(shown);
    const QPoint centre = shown->rect().center();
    // Sent by hand, so the test need not rest a pointer on the button. The event carries the
    // position twice, within the widget and on the screen.
    QHelpEvent help(QEvent::ToolTip, centre, shown->mapToGlobal(centre));
    QApplication::sendEvent(shown, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    // The tip is shared by the whole application; hiding it keeps the next row from reading this
    // one.
    QToolTip::hideText();
}

// 关于 and 反映问题或提出建议 open their address when one is set; without, they say so.
void TestFormwl::aboutAndProblemReport_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("address"); // SiteUrl for 关于, SupportMailAddress for the report
    QTest::addColumn<bool>("server");     // the library on the school's server
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("boxText"); // "VERSION" stands for the program's version
    QTest::addColumn<QString>("boxTitle");
    QTest::newRow("关于, the embedded default")
        << u"gy"_s << QString() << false << QString()
        << u"vossfelArduneTuvello\n版本 VERSION\n资料库：本机数据文件夹 /home/laoshi/资料"_s << u"关于"_s;
    QTest::newRow("关于, a server without a page")
        << u"gy"_s << QString() << true << QString()
        << u"vossfelArduneTuvello\n版本 VERSION\n资料库：服务器 school.lan，数据库 ziyuanku"_s << u"关于"_s;
    // Each row fills either the opened address or the box text: a command that opens its address
    // shows no box, and one that has none opens nothing.
    QTest::newRow("关于, a page") << u"gy"_s << u"http://school.lan/"_s << true
                                  << u"http://school.lan/"_s << QString() << QString();
    QTest::newRow("problem report, no address")
        << u"em"_s << QString() << false << QString()
        << u"没有设置接收问题和建议的邮件地址，请在配置文件中设置 SupportMailAddress。"_s << u"资源库"_s;
    // The setting holds the bare address; the program puts mailto: in front.
    QTest::newRow("problem report, an address") << u"em"_s << u"jiaowu@school.lan"_s << false
                                                << u"mailto:jiaowu@school.lan"_s << QString() << QString();
}

void TestFormwl::aboutAndProblemReport()
{
    QFETCH(QString, command);
    QFETCH(QString, address);
    QFETCH(bool, server);
    QFETCH(QString, opened);
    QFETCH(QString, boxText);
    QFETCH(QString, boxTitle);
    QStringList openedUrls;
    // Takes the place of the real opener, so no browser or mail program starts and the addresses
    // can be compared.
    w->setUrlOpener([&openedUrls](const QUrl &url) { openedUrls << url.toString(); });
    if (server) {
        settings->ServerHost = u"school.lan"_s;
        settings->Driver = DatabaseDriver::Odbc;
        // With the database host empty, the box is expected to name ServerHost.
        settings->DatabaseHost.clear();
        settings->DatabaseName = u"ziyuanku"_s;
    } else {
        settings->ServerHost.clear();
        settings->Driver = DatabaseDriver::Sqlite;
        settings->DataDir = u"/home/laoshi/资料"_s;
    }
    // Both are cleared and then the one for this command is set, so a command that read the other
    // setting would find it empty.
    settings->SiteUrl.clear();
    settings->SupportMailAddress.clear();
    (command == u"gy" ? settings->SiteUrl : settings->SupportMailAddress) = address;

    w->findChild<QAction *>(command)->trigger();
    QCOMPARE(openedUrls, opened.isEmpty() ? QStringList() : QStringList{opened});
    if (boxText.isEmpty()) {
        QVERIFY(prompter.shown().isEmpty());
        return;
    }
    // The version is the project's, as its build file says.
    QFile build(qEnvironmentVariable("VAT_SOURCE_DIR") + u"/CMakeLists.txt"_s);
    QVERIFY(build.open(QIODevice::ReadOnly));
    // The first group captures the version number, which takes the place of VERSION in the
    // expected text. The environment variable VAT_SOURCE_DIR must name the source folder, or the
    // build file is not found.
    const QRegularExpression project(u"project\\(vossfelArduneTuvello VERSION ([0-9.]+)"_s);
    const QRegularExpressionMatch version = project.match(QString::fromUtf8(build.readAll()));
    QVERIFY(version.hasMatch());
    QCOMPARE(prompter.shown().size(), 1);
    const auto &box = prompter.shown().first();
    QCOMPARE(box.kind, ScriptedPrompter::Shown::Message);
    QCOMPARE(box.text, QString(boxText).replace(u"VERSION"_s, version.captured(1)));
    QCOMPARE(box.title, boxTitle);
    QCOMPARE(box.buttons, MessageButtons::Ok);
    QCOMPARE(box.icon, MessageIcon::Information);
}

void TestFormwl::promoPictureOnlyWithAnAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("no address: not shown") << QString();
    QTest::newRow("an address: shown, a click opens it") << u"http://promo.school.lan/"_s;
}

void TestFormwl::promoPictureOnlyWithAnAddress()
{
    QFETCH(QString, address);
    settings->PromoDownloadUrl = address;
    w.reset(); // the picture is decided as the window loads
    QVERIFY(openWindow());
    QStringList openedUrls;
    // The opener is set on the window just created, since the one from init() is gone.
    w->setUrlOpener([&openedUrls](const QUrl &url) { openedUrls << url.toString(); });
    auto *promo = w->findChild<QLabel *>(u"Image4"_s);
    w->resize(1100, 760); // a new layout shows nothing that was hidden
    QTRY_COMPARE(w->size(), QSize(1100, 760));
    // The picture must stay hidden after the resize when there is no address, because laying out
    // the window again could bring it back.
    QCOMPARE(promo->isVisible(), !address.isEmpty());
    if (address.isEmpty())
        return;
    QTest::mouseClick(promo, Qt::LeftButton, {}, promo->rect().center());
    QCOMPARE(openedUrls, QStringList{address});
}

namespace {
// The file names of the grid in its order, every page read.
QStringList allGridNames(QTableView *grid)
{
    QAbstractItemModel *m = grid->model();
    // rowCount() counts the rows fetched so far, so the remaining pages are fetched before the
    // names are read.
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

// QVERIFY and QCOMPARE leave the function with a plain return, so a helper that uses them must
// return void. Comparing the count catches a short write.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}
} // namespace

// After a change that worked, the grid lists what the folder holds, and the status counts it.
void TestFormwl::gridShowsTheFolderAfterEachChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("listed");      // the folder clicked before the change
    QTest::addColumn<QString>("listedAfter"); // empty: no folder is listed afterwards
    QTest::addColumn<QStringList>("present"); // names the grid must list afterwards
    QTest::addColumn<QStringList>("absent");  // names it must not
    QTest::addColumn<QString>("said");        // a message the change showed

    QStringList nine;
    // 第1课.doc to 第9课.doc. The row that stores them passes this list as the expected names, and the
    // test creates the files from it.
    for (int i = 1; i <= 9; ++i)
        nine << u"第%1课.doc"_s.arg(i);
    QTest::newRow("store one file") << u"store"_s << u"课件"_s << u"课件"_s
                                    << QStringList{u"古诗.ppt"_s, u"教案.doc"_s} << QStringList()
                                    << u"存储完毕!"_s;
    // The empty last column means that no message is compared in this row.
    QTest::newRow("store nine files") << u"store nine"_s << u"英语"_s << u"英语"_s << nine
                                      << QStringList() << QString();
    QTest::newRow("delete a file") << u"delete"_s << u"课件"_s << u"课件"_s << QStringList()
                                   << QStringList{u"古诗.ppt"_s} << u"古诗.ppt删除完成！"_s;
    QTest::newRow("rename a file") << u"rename"_s << u"课件"_s << u"课件"_s
                                   << QStringList{u"古诗新编.ppt"_s} << QStringList{u"古诗.ppt"_s}
                                   << u"文件名修改完成！"_s;
    QTest::newRow("create a folder") << u"create"_s << u"课件"_s << u"课件"_s
                                     << QStringList{u"古诗.ppt"_s} << QStringList()
                                     << u"目录创建成功！"_s;
    QTest::newRow("create a subfolder") << u"create sub"_s << u"课件"_s << u"课件"_s
                                        << QStringList{u"古诗.ppt"_s} << QStringList()
                                        << u"目录创建成功！"_s;
    QTest::newRow("delete another folder") << u"delete other folder"_s << u"课件"_s << u"课件"_s
                                           << QStringList{u"古诗.ppt"_s} << QStringList()
                                           << u"目录删除成功！"_s;
    // 英语 is both the listed and the deleted folder, so no listing may remain.
    QTest::newRow("delete the listed folder") << u"delete folder"_s << u"英语"_s << QString()
                                              << QStringList() << QStringList()
                                              << u"目录删除成功！"_s;
}

void TestFormwl::gridShowsTheFolderAfterEachChange()
{
    QFETCH(QString, change);
    QFETCH(QString, listed);
    QFETCH(QString, listedAfter);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, said);

    // init() made only the record of this file; deleting and renaming it need the bytes in the
    // store as well.
    writeFile(QDir(store->folder()).filePath(u"古诗.ppt"_s), "slides");
    QTemporaryDir local;
    node(u"语文"_s)->setExpanded(true);
    click(node(listed));
    QCOMPARE(w->CurrentFolderName(), listed);
    // Selects a file by its name with a real click. A name that is not listed gives row -1 and so
    // an invalid index, which the check below catches before the click.
    auto selectRow = [this](const QString &name) {
        const QStringList names = allGridNames(grid());
        const QModelIndex cell = grid()->model()->index(int(names.indexOf(name)), 0);
        QVERIFY(cell.isValid());
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(cell).center());
        QCOMPARE(w->currentText(), name);
    };
    if (change == u"store") {
        writeFile(local.filePath(u"教案.doc"_s), "lesson");
        prompter.answerFile(local.filePath(u"教案.doc"_s));
        w->findChild<QAction *>(u"a1"_s)->trigger();
    } else if (change == u"store nine") {
        QStringList paths;
        for (const QString &name : present) {
            writeFile(local.filePath(name), name.toUtf8());
            paths << local.filePath(name);
        }
        // Queued as one answer: the nine files are picked in a single dialog and stored by one
        // command.
        prompter.answerFiles(paths);
        w->findChild<QAction *>(u"a1"_s)->trigger();
    } else if (change == u"delete") {
        selectRow(u"古诗.ppt"_s);
        prompter.answerMessage(MessageAnswer::Yes);
        w->findChild<QAction *>(u"a3"_s)->trigger();
    } else if (change == u"rename") {
        selectRow(u"古诗.ppt"_s);
        prompter.answerInput(u"古诗新编.ppt"_s);
        w->findChild<QAction *>(u"xg"_s)->trigger();
    } else if (change.startsWith(u"create")) {
        // The box that takes the note when storing supplies the name of the new folder here.
        w->findChild<QLineEdit *>(u"Text1"_s)->setText(u"新目录"_s);
        w->findChild<QAction *>(change == u"create" ? u"dkd"_s : u"xkd"_s)->trigger();
        QVERIFY(node(u"新目录"_s));
    } else {
        // Another folder is made current from the keyboard, which lists nothing.
        if (change == u"delete other folder")
            tree()->setCurrentItem(node(u"英语"_s));
        // Command1 deletes the current node of the tree, which is 英语 in both rows. In one it is
        // also the listed folder; in the other 课件 stays listed and must survive in the grid.
        prompter.answerMessage(MessageAnswer::Yes);
        QTest::mouseClick(w->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
        QVERIFY(!node(u"英语"_s));
    }
    if (!said.isEmpty())
        QVERIFY2(prompter.texts().contains(said), qPrintable(prompter.texts().join(u" | "_s)));

    if (listedAfter.isEmpty()) {
        // The folder is gone: nothing of it is listed or named.
        QVERIFY(!grid()->isVisible());
        // The window is back in its state after load: picture instead of grid, empty status, no
        // current folder.
        QVERIFY(w->findChild<QLabel *>(u"Image2"_s)->isVisible());
        QCOMPARE(status(), QString());
        QCOMPARE(w->CurrentFolderName(), QString());
        return;
    }
    // What the folder holds, read from the database, in the order of the listing.
    QSqlQuery q(conn->database());
    // Matches the folder's name anywhere in the folder value, %课件% for example, which takes in
    // files of folders below it. Ordering by id puts the newest file last.
    q.prepare(u"SELECT name FROM lbname WHERE us = ? AND lx LIKE ? ORDER BY id"_s);
    q.addBindValue(u"teacher"_s);
    q.addBindValue(QString(u"%"_s + listedAfter + u"%"_s));
    QVERIFY(q.exec());
    QStringList records;
    while (q.next())
        records << q.value(0).toString();
    QVERIFY(grid()->isVisible());
    QCOMPARE(w->CurrentFolderName(), listedAfter);
    const QStringList names = allGridNames(grid());
    // Compares the whole list with its order, so a missing, doubled or misplaced row fails even
    // when the row's own names are right.
    QCOMPARE(names, records);
    for (const QString &name : present)
        QVERIFY2(names.contains(name), qPrintable(name));
    for (const QString &name : absent)
        QVERIFY2(!names.contains(name), qPrintable(name));
    // The number comes from the database and not from the grid, so a status that counted anything
    // but the folder's files would be noticed.
    QTRY_COMPARE(status(), u"当前系统打开的为'"_s + listedAfter + u"'目录其中有"_s +
                               QString::number(records.size()) + u"个文件"_s);
    if (change == u"rename") {
        // The renamed file stays the selected one.
        QCOMPARE(w->currentText(), u"古诗新编.ppt"_s);
        // The window's idea of the selected file and the grid's own selection are checked
        // separately, since the next command reads the one and the user sees the other.
        const QModelIndexList selected = grid()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), u"古诗新编.ppt"_s);
    } else {
        // After the other changes nothing stays selected, so a following command cannot act on a
        // file by accident.
        QCOMPARE(w->currentText(), QString());
    }
}

// The teacher renames a picture and opens it with a double-click: the viewer shows it.
void TestFormwl::renamedFileOpensInTheViewer()
{
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(QDir(store->folder()).filePath(u"板书.png"_s), "PNG"));
    QVERIFY(db->insertFile(u"teacher"_s, u"板书.png"_s, u"课件teacher\\语文\\课件"_s));
    // A file: address of the store folder lets the viewer open the picture without a web server.
    settings->UploadBaseUrl = QUrl::fromLocalFile(store->folder() + u"/"_s).toString();
    node(u"语文"_s)->setExpanded(true);
    click(node(u"课件"_s));
    const QStringList before = allGridNames(grid());
    const QModelIndex row = grid()->model()->index(int(before.indexOf(u"板书.png"_s)), 0);
    QVERIFY(row.isValid());
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(row).center());
    prompter.answerInput(u"黑板.png"_s);
    w->findChild<QAction *>(u"xg"_s)->trigger();
    QCOMPARE(prompter.texts().last(), u"文件名修改完成！"_s);

    // Taken after the renaming: the row is expected to be still selected, and its place is where
    // the double-click goes.
    const QModelIndexList selected = grid()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    const QPoint at = grid()->visualRect(selected.first()).center();
    // A user's double-click begins with an ordinary click, so both are sent, as the window would
    // receive them.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
    Fo *viewer = nullptr;
    // The viewer is a child of the main window. The search is repeated until it turns up, and the
    // assignment inside the condition keeps the result.
    QTRY_VERIFY((viewer = w->findChild<Fo *>()));
    QCOMPARE(viewer->fileName(), u"黑板.png"_s);
    // Loading ends in a picture or in a notice. Waiting for either lets a refusal fail on the next
    // line, with its text, instead of running into the timeout.
    QTRY_VERIFY2(viewer->mediaPlayer()->picture() || !viewer->mediaPlayer()->noticeText().isEmpty(),
                 "the picture neither shown nor refused");
    QCOMPARE(viewer->mediaPlayer()->noticeText(), QString());
    QCOMPARE(viewer->mediaPlayer()->picture()->size().isEmpty(), false);
    viewer->close();
}

// The store's dialog opens in the folder the last store's files came from, across runs,
// and in the home folder when there is none.
void TestFormwl::storeDialogOpensWhereTheLastStoreCameFrom()
{
    // Goes from the newest dialog back, because message boxes stand in the same list and may
    // follow the file dialog. The index is signed, so the loop also ends properly on an empty
    // list.
    auto lastStartFolder = [this] {
        for (qsizetype i = prompter.shown().size() - 1; i >= 0; --i)
            if (prompter.shown().at(i).kind == ScriptedPrompter::Shown::OpenFile)
                return prompter.shown().at(i).startFolder;
        return u"(no dialog)"_s;
    };
    node(u"语文"_s)->setExpanded(true);
    click(node(u"课件"_s));
    // Held by pointer, so the folder can be deleted in the middle of the test.
    auto picked = std::make_unique<QTemporaryDir>();
    writeFile(picked->filePath(u"lesson.doc"_s), "lesson");
    prompter.answerFile(picked->filePath(u"lesson.doc"_s));
    w->findChild<QAction *>(u"a1"_s)->trigger();
    QVERIFY2(prompter.texts().contains(u"存储完毕!"_s), qPrintable(prompter.texts().join(u" | "_s)));

    // Next time it opens there; a cancelled dialog keeps what was remembered.
    w->findChild<QAction *>(u"a1"_s)->trigger();
    QCOMPARE(lastStartFolder(), picked->path());
    // It is kept in the user's settings on disk, for the next run.
    QFile kept(m_home.filePath(u".config/vossfelArduneTuvello/vossfelArduneTuvello.conf"_s));
    // The window is still open here, so the folder must have been written to disk by the storing
    // itself and not at closing.
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().contains(picked->path().toUtf8()));
    {
        // A second window stands for the next run of the program. It is not shown, so 课件 is made
        // current in its tree instead of being clicked.
        Formwl next(*settings, *conn, prompter, *store, clock);
        next.load();
        auto *tv = next.findChild<QTreeWidget *>(u"TV"_s);
        tv->setCurrentItem(tv->findItems(u"课件"_s, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        next.findChild<QAction *>(u"a1"_s)->trigger();
        QCOMPARE(lastStartFolder(), picked->path());
    }

    // The folder is gone: the home folder, not the program's working folder.
    picked.reset();
    w->findChild<QAction *>(u"a1"_s)->trigger();
    QCOMPARE(lastStartFolder(), QDir::homePath());
    // Confirms that the home folder offered is the private one of initTestCase().
    QCOMPARE(QDir::homePath(), QDir(m_home.path()).absolutePath());
}

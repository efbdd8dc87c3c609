// What the main window takes from the mouse and how it shows names: clicks are left
// clicks on the control, the clicked path is the current node's, and a name that
// looks like markup is shown as it is. The real dialogs belong to the window that asked
// and are as wide as their titles.

#include "WindowTestBase.h"
#include "shell/ui/QtPrompter.h"
#include "utilities/ui/Forxg.h"
#include "utilities/ui/FrmUpDate.h"
#include "utilities/ui/UtilityWindows.h"
#include "utilities/ui/forlock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// As rich text this name would read just x.doc, with the tag swallowed, so any place that
// interprets it shows a visibly different string. It serves as a file name in the grid and as part
// of a dialog's text.
const QString Markup = u"<font color=red>x.doc"_s;

// What a reader sees of a text shown in this format.
QString seen(const QString &text, Qt::TextFormat format)
{
    // AutoText leaves the choice to Qt::mightBeRichText, so the same guess is made here. With
    // AutoText, "<b>分</b>" counts as rich and is seen as "分"; with PlainText it comes back with
    // its tags.
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}
} // namespace

class TestFormwlInput : public WindowTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clicksAreLeftClicksOnTheControl_data();
    void clicksAreLeftClicksOnTheControl();
    void storeGoesToTheCurrentNode_data();
    void storeGoesToTheCurrentNode();
    void namesShowAsTheyAre_data();
    void namesShowAsTheyAre();
    void dialogsBelongToTheWindowThatAsked_data();
    void dialogsBelongToTheWindowThatAsked();
    void messageBoxIsAsWideAsItsTitle_data();
    void messageBoxIsAsWideAsItsTitle();
    void noteBoxHintIsNoText_data();
    void noteBoxHintIsNoText();
};

void TestFormwlInput::initTestCase()
{
    QVERIFY(usePrivateHome());
}

void TestFormwlInput::init()
{
    db = std::make_unique<TestDatabase>();
    QVERIFY2(db->unavailable().isEmpty(), qPrintable(db->unavailable()));
    const qint64 yuwen = db->insertFolder(0, u"语文"_s, u"teacher"_s);
    db->insertFolder(yuwen, u"课件"_s, u"teacher"_s);
    db->insertFolder(0, u"英语"_s, u"teacher"_s);
    // The markup-like folder is also the lowest node of the tree, which storeGoesToTheCurrentNode
    // relies on when it looks for empty space underneath.
    db->insertFolder(0, u"<b>分</b>"_s, u"teacher"_s);
    // Another account's name, given by a share, listed in a folder named like markup.
    QVERIFY(db->insertFile(u"teacher"_s, Markup, u"<b>分</b>teacher\\<b>分</b>"_s));
    settings = std::make_unique<Settings>(db->settings());
    // No answer is scripted for this code, so a click on Image3 ends in the refusal text that the
    // click test expects.
    settings->ManageAccessCode = u"abcdef"_s;
    // The height must leave at least three free rows under the last tree node; a much smaller
    // window makes the "released below" case stop at its viewport check.
    QVERIFY(openWindow(QSize(1000, 700)));
}

void TestFormwlInput::cleanup()
{
    closeWindow();
}

void TestFormwlInput::clicksAreLeftClicksOnTheControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("acts");
    // The gesture text picks the branch in the test, and "mixed" is what falls through to the last
    // else. A new gesture needs a branch of its own there, or it would run as "mixed".
    const std::pair<const char *, bool> gestures[] = {{"left", true},
                                                      {"right", false},
                                                      {"middle", false},
                                                      {"dragged off", false},
                                                      {"mixed", false}};
    for (const QString &control : {u"Image3"_s, u"Text2"_s})
        for (const auto &[gesture, acts] : gestures)
            QTest::addRow("%s, %s", qPrintable(control), gesture)
                << control << QString::fromLatin1(gesture) << acts;
}

// The avatar starts SetAvatar (which asks for the code first); the keyword box empties.
void TestFormwlInput::clicksAreLeftClicksOnTheControl()
{
    QFETCH(QString, control);
    QFETCH(QString, gesture);
    QFETCH(bool, acts);
    auto *target = w->findChild<QWidget *>(control);
    QVERIFY(target);
    auto *text2 = w->findChild<QLineEdit *>(u"Text2"_s);
    // The box is filled first so that emptying it can be noticed, and so that the Image3 rows can
    // show they leave it alone.
    text2->setText(u"课件"_s);
    const QPoint inside = target->rect().center();
    if (gesture == u"left") {
        QTest::mouseClick(target, Qt::LeftButton, {}, inside);
    } else if (gesture == u"right") {
        QTest::mouseClick(target, Qt::RightButton, {}, inside);
    } else if (gesture == u"middle") {
        QTest::mouseClick(target, Qt::MiddleButton, {}, inside);
    } else if (gesture == u"dragged off") {
        // The press lands inside and the release 20 pixels past the right edge: in a control 80
        // wide, x is 100 while its last pixel is 79. A press alone must therefore not act, and
        // neither must a release outside.
        QTest::mousePress(target, Qt::LeftButton, {}, inside);
        QTest::mouseMove(target, QPoint(target->width() + 20, inside.y()));
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(target->width() + 20, inside.y()));
    } else {
        // The left release arrives while the right button is still down and without any left press
        // before it. A control that looked at the release button alone would take this for a
        // click.
        QTest::mousePress(target, Qt::RightButton, {}, inside);
        QTest::mouseRelease(target, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(target, Qt::RightButton, {}, inside);
    }
    if (control == u"Image3") {
        // An accepted click gives exactly these two texts in this order, the request for the code
        // and then the refusal; any other gesture must leave the prompter untouched.
        QCOMPARE(prompter.texts(), acts ? (QStringList{u"请指定权限！"_s,
                                                       u"权限不够，不能进行此项操作！"_s})
                                        : QStringList());
        QCOMPARE(text2->text(), u"课件"_s);
    } else {
        QCOMPARE(text2->text(), acts ? QString() : u"课件"_s);
        QVERIFY(prompter.shown().isEmpty());
    }
}

void TestFormwlInput::storeGoesToTheCurrentNode_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("lx");
    // The arrow row expects the old node's path, because expanding 语文 does not make it current.
    // The other row expects 语文, because the press already moved the current node although the
    // release hit nothing.
    QTest::newRow("click on another node's expand arrow") << u"arrow"_s << u"英语teacher\\英语"_s;
    QTest::newRow("press on a node, release below the last one")
        << u"released below"_s << u"语文teacher\\语文"_s;
}

// The folder listed, the path and the record a store writes all name the current node.
void TestFormwlInput::storeGoesToTheCurrentNode()
{
    QFETCH(QString, gesture);
    QFETCH(QString, lx);
    // Starting from 英语 gives both gestures a known current node that differs from 语文, the node
    // they touch.
    click(node(u"英语"_s));
    QCOMPARE(w->CurrentFolderName(), u"英语"_s);
    QWidget *viewport = tree()->viewport();
    const QRect yuwen = tree()->visualItemRect(node(u"语文"_s));
    if (gesture == u"arrow") {
        // The node must start collapsed, since a click on the arrow of an open node would close it
        // and the check after the click would fail. It has an arrow because init gave it the child
        // 课件.
        QVERIFY(!node(u"语文"_s)->isExpanded());
        // The arrow sits in the indentation left of the item's rectangle, so half an indentation
        // back from the left edge hits its middle: with left 20 and indentation 20, x is 10.
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          QPoint(yuwen.left() - tree()->indentation() / 2, yuwen.center().y()));
        QVERIFY(node(u"语文"_s)->isExpanded()); // the arrow was hit
    } else {
        const QRect last = tree()->visualItemRect(node(u"<b>分</b>"_s));
        // Three row heights under the last node: with a bottom of 59 and rows 20 high, y is 119.
        // The two checks that follow make sure the point is still inside the viewport and on no
        // item.
        const QPoint below(yuwen.center().x(), last.bottom() + 3 * last.height());
        QVERIFY(viewport->rect().contains(below));
        QVERIFY(!tree()->itemAt(below));
        QTest::mousePress(viewport, Qt::LeftButton, {}, yuwen.center());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
    }
    QTreeWidgetItem *current = tree()->currentItem();
    QVERIFY(current);
    // Compares with whatever node the tree holds as current, so the window's idea of the folder
    // cannot drift from the highlighted one; the expected lx then pins down which node that is.
    QCOMPARE(w->CurrentFolderName(), current->text(0));

    QTemporaryDir local;
    const QString source = local.filePath(u"教案.doc"_s);
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("lesson");
    }
    // The file answer has to be queued before the action is triggered, because the store asks for
    // the file while it runs.
    prompter.answerFile(source);
    w->findChild<QAction *>(u"a1"_s)->trigger();
    // Nothing waits between trigger and this check, so the store must be complete when trigger
    // returns. On failure the prompter's texts are printed to show where it stopped.
    QVERIFY2(prompter.texts().contains(u"存储完毕!"_s), qPrintable(prompter.texts().join(u" | "_s)));
    QSqlQuery q(conn->database());
    // init stores no file of this name, so the row found is the one the store has just written.
    QVERIFY(q.exec(u"SELECT lx FROM lbname WHERE name = '教案.doc'"_s));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), lx);
}

void TestFormwlInput::namesShowAsTheyAre_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("status label") << u"status"_s;
    QTest::newRow("message box") << u"message"_s;
    QTest::newRow("input box") << u"input"_s;
    QTest::newRow("grid tool tip") << u"tooltip"_s;
}

void TestFormwlInput::namesShowAsTheyAre()
{
    QFETCH(QString, where);
    QString expected;
    QString shown;
    if (where == u"status") {
        click(node(u"<b>分</b>"_s));
        auto *status = w->findChild<QLabel *>(u"StatusPanel2"_s);
        expected = u"当前系统打开的为'<b>分</b>'目录其中有1个文件"_s;
        // The label's own format is passed on, so the test fails if the label is left to interpret
        // the folder name: the <b> tags would vanish from the result.
        shown = seen(status->text(), status->textFormat());
    } else if (where == u"tooltip") {
        click(node(u"<b>分</b>"_s));
        const QRect cell = grid()->visualRect(grid()->model()->index(0, 0));
        // The help event is sent straight to the viewport instead of hovering and waiting for the
        // tool tip delay. It needs the cell's centre twice, in viewport and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid()->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        expected = Markup;
        // A tool tip has no format to ask for and guesses like AutoText, so a name handed over
        // unescaped would be seen as x.doc here.
        shown = seen(QToolTip::text(), Qt::AutoText);
        QToolTip::hideText();
    } else {
        // The real prompter, as the program uses it; the dialog is read, then closed.
        QtPrompter real(w.get());
        expected = u"您要删除的文件为"_s + Markup;
        // The prompter call below blocks in the dialog's own event loop, so the reader must be
        // scheduled beforehand; it fires once that loop runs.
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (label->text() == expected)
                    shown = seen(label->text(), label->textFormat());
            // Queued, so that this function has returned before the dialog closes and the blocked
            // call resumes.
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        if (where == u"message")
            real.message(expected, u"资源库"_s, MessageButtons::Ok, MessageIcon::None);
        else
            real.input(expected, u"资源库"_s, Markup, false);
    }
    // If no label carried the expected text, shown is still empty and the comparison fails, so a
    // missing label cannot pass unnoticed.
    QCOMPARE(shown, expected);
}

// Through the real windows and the real prompter: the dialog's window is the one that
// asked, even when the main window is the active one meanwhile (the update's failure comes
// later), and that window is in front again once the dialog closes.
void TestFormwlInput::dialogsBelongToTheWindowThatAsked_data()
{
    QTest::addColumn<QString>("asking");
    // The texts steer the test: the start "forlock" selects the window, and the end "folder"
    // selects the folder chooser over the message.
    QTest::newRow("folder lock, choosing a folder") << u"forlock folder"_s;
    QTest::newRow("folder lock, a folder not found") << u"forlock message"_s;
    QTest::newRow("password window, always on top") << u"Forxg"_s;
    QTest::newRow("update window, a failure later") << u"FrmUpDate"_s;
}

void TestFormwlInput::dialogsBelongToTheWindowThatAsked()
{
    QFETCH(QString, asking);
    // The prompter is built on the main window, so a dialog that merely fell back to it would have
    // w as its window and fail the comparison at the end.
    QtPrompter real(w.get());
    settings->UpdatePackageUrl = u"http://127.0.0.1:1/VossfelBOX.rar"_s; // nobody listens
    UtilityWindows windows(*settings, *conn, real);
    windows.setProgramEnd([] {});
    // Stays null when the dialog has no parent, which also fails the comparison with the asking
    // window.
    QPointer<QWidget> dialogWindow;
    bool closed = false;
    // Reads the dialog when it comes, then closes it.
    QTimer watcher;
    // Polling copes with both kinds of dialog: one that blocks the call that opens it, during
    // which the timer still ticks, and one that turns up later by itself.
    connect(&watcher, &QTimer::timeout, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        // The reject is queued, so a tick could still find the same dialog; closed keeps the first
        // reading and prevents a second reject.
        if (!dialog || closed)
            return;
        dialogWindow = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        closed = true;
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    watcher.start(50);

    QPointer<QWidget> window;
    if (asking.startsWith(u"forlock")) {
        windows.showForlock(u"lock77"_s);
        window = windows.forlockWindow();
        // The asking window must be active before it asks, otherwise the later check that it is
        // active again would have no starting point.
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (asking.endsWith(u"folder")) {
            QTest::mouseClick(window->findChild<QPushButton *>(u"Command6"_s), Qt::LeftButton);
        } else {
            window->findChild<QLineEdit *>(u"Text1"_s)->setText(u"/没有这个文件夹/课件.."_s);
            windows.forlockWindow()->UnlockFolder(false);
        }
    } else if (asking == u"Forxg") {
        windows.showForxg(u"lock77"_s);
        window = windows.forxgWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        windows.forxgWindow()->accept(); // nothing typed: a warning
    } else {
        windows.showUpdate();
        window = windows.updateWindow();
        // the teacher goes back to the main window while the update runs
        w->activateWindow();
        // With w active when the failure arrives, a prompter that picked the active window would
        // choose the wrong parent.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    // The long limit is for the update, whose failure comes in its own time.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 30000);
    QVERIFY(window);
    QCOMPARE(dialogWindow.data(), window.data());
    // Activation comes from the window system some time after the dialog closes, hence the retry.
    QTRY_COMPARE(QApplication::activeWindow(), window.data());
    delete window.data();
}

void TestFormwlInput::messageBoxIsAsWideAsItsTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    // In both rows the text is much shorter than the title, so a box sized by its text alone would
    // come out too narrow: one character against thirteen here.
    QTest::newRow("short text") << u"好"_s << u"vossfelArdune"_s;
    QTest::newRow("long title") << u"下载成功"_s << u"Vossfel文件保险箱 —— 资源库的文件夹保险锁"_s;
}

void TestFormwlInput::messageBoxIsAsWideAsItsTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QtPrompter real(w.get());
    int width = 0;
    // Title width plus four title bar heights, one square for the icon and one for each of three
    // buttons. A title of 200 pixels and a bar of 24 need 296.
    int needed = 0;
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        // The width is read after the box is on screen, when its layout has settled.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        width = box->width();
        // the title, and beside it the window's icon and its three buttons
        needed = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) +
                 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
    });
    real.message(text, title, MessageButtons::Ok, MessageIcon::None);
    // Shows that the reader ran: had it not, both numbers would still be 0 and the width check
    // would pass with 0 >= 0.
    QVERIFY(needed > 0);
    QVERIFY2(width >= needed, qPrintable(u"%1 < %2"_s.arg(width).arg(needed)));
}

// The note box shows its hint as a placeholder: a click and the first key type the name
// alone. Nothing typed, or the hint typed as it is, is no name; the box then takes the focus.
void TestFormwlInput::noteBoxHintIsNoText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder"); // the folder created; empty: none
    QTest::newRow("a name typed after a click into the box") << u"三年级数学"_s << u"三年级数学"_s;
    QTest::newRow("nothing typed") << QString() << QString();
    QTest::newRow("the hint typed as it is") << u"目录或资料备注"_s << QString();
}

void TestFormwlInput::noteBoxHintIsNoText()
{
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *text1 = w->findChild<QLineEdit *>(u"Text1"_s);
    QCOMPARE(text1->placeholderText(), u"目录或资料备注"_s);
    QCOMPARE(text1->text(), QString());
    if (!typed.isEmpty()) {
        QTest::mouseClick(text1, Qt::LeftButton, {}, text1->rect().center());
        // Chinese comes through the input method, committed where the cursor is.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(text1, &commit);
        QCOMPARE(text1->text(), typed);
    }
    tree()->setFocus(); // the teacher goes to the tree, then to the command
    QTRY_COMPARE(QApplication::focusWidget(), tree());
    prompter.answerInput(u"abcdef"_s); // the access code
    w->findChild<QAction *>(u"dkd"_s)->trigger();

    QSqlQuery q(conn->database());
    QVERIFY(q.exec(u"SELECT wjj FROM fwjj WHERE us = 'teacher' ORDER BY iad"_s));
    QStringList folders;
    while (q.next())
        folders << q.value(0).toString();
    if (!folder.isEmpty()) {
        QCOMPARE(prompter.texts().last(), u"目录创建成功！"_s);
        QCOMPARE(folders.last(), folder);
        return;
    }
    QCOMPARE(prompter.texts().last(), u"请给目录起名！"_s);
    QCOMPARE(folders, (QStringList{u"语文"_s, u"课件"_s, u"英语"_s, u"<b>分</b>"_s}));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(text1));
}

QTEST_MAIN(TestFormwlInput)
#include "tst_formwlinput.moc"

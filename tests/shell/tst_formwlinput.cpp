// What the main window takes from the mouse and how it shows names: clicks are left
// clicks on the control, the clicked path is the current node's, and a name that
// looks like markup is shown as it is.

#include "WindowTestBase.h"
#include "shell/ui/QtPrompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
const QString Markup = u"<font color=red>x.doc"_s;

// What a reader sees of a text shown in this format.
QString seen(const QString &text, Qt::TextFormat format)
{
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
    db->insertFolder(0, u"<b>分</b>"_s, u"teacher"_s);
    // Another account's name, given by a share, listed in a folder named like markup.
    QVERIFY(db->insertFile(u"teacher"_s, Markup, u"<b>分</b>teacher\\<b>分</b>"_s));
    settings = std::make_unique<Settings>(db->settings());
    settings->ManageAccessCode = u"abcdef"_s;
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
    text2->setText(u"课件"_s);
    const QPoint inside = target->rect().center();
    if (gesture == u"left") {
        QTest::mouseClick(target, Qt::LeftButton, {}, inside);
    } else if (gesture == u"right") {
        QTest::mouseClick(target, Qt::RightButton, {}, inside);
    } else if (gesture == u"middle") {
        QTest::mouseClick(target, Qt::MiddleButton, {}, inside);
    } else if (gesture == u"dragged off") {
        QTest::mousePress(target, Qt::LeftButton, {}, inside);
        QTest::mouseMove(target, QPoint(target->width() + 20, inside.y()));
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(target->width() + 20, inside.y()));
    } else {
        QTest::mousePress(target, Qt::RightButton, {}, inside);
        QTest::mouseRelease(target, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(target, Qt::RightButton, {}, inside);
    }
    if (control == u"Image3") {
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
    QTest::newRow("click on another node's expand arrow") << u"arrow"_s << u"英语teacher\\英语"_s;
    QTest::newRow("press on a node, release below the last one")
        << u"released below"_s << u"语文teacher\\语文"_s;
}

// The folder listed, the path and the record a store writes all name the current node.
void TestFormwlInput::storeGoesToTheCurrentNode()
{
    QFETCH(QString, gesture);
    QFETCH(QString, lx);
    click(node(u"英语"_s));
    QCOMPARE(w->CurrentFolderName(), u"英语"_s);
    QWidget *viewport = tree()->viewport();
    const QRect yuwen = tree()->visualItemRect(node(u"语文"_s));
    if (gesture == u"arrow") {
        QVERIFY(!node(u"语文"_s)->isExpanded());
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          QPoint(yuwen.left() - tree()->indentation() / 2, yuwen.center().y()));
        QVERIFY(node(u"语文"_s)->isExpanded()); // the arrow was hit
    } else {
        const QRect last = tree()->visualItemRect(node(u"<b>分</b>"_s));
        const QPoint below(yuwen.center().x(), last.bottom() + 3 * last.height());
        QVERIFY(viewport->rect().contains(below));
        QVERIFY(!tree()->itemAt(below));
        QTest::mousePress(viewport, Qt::LeftButton, {}, yuwen.center());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
    }
    QTreeWidgetItem *current = tree()->currentItem();
    QVERIFY(current);
    QCOMPARE(w->CurrentFolderName(), current->text(0));

    QTemporaryDir local;
    const QString source = local.filePath(u"教案.doc"_s);
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("lesson");
    }
    prompter.answerFile(source);
    w->findChild<QAction *>(u"a1"_s)->trigger();
    QVERIFY2(prompter.texts().contains(u"存储完毕!"_s), qPrintable(prompter.texts().join(u" | "_s)));
    QSqlQuery q(conn->database());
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
        shown = seen(status->text(), status->textFormat());
    } else if (where == u"tooltip") {
        click(node(u"<b>分</b>"_s));
        const QRect cell = grid()->visualRect(grid()->model()->index(0, 0));
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid()->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        expected = Markup;
        shown = seen(QToolTip::text(), Qt::AutoText);
        QToolTip::hideText();
    } else {
        // The real prompter, as the program uses it; the dialog is read, then closed.
        QtPrompter real(w.get());
        expected = u"您要删除的文件为"_s + Markup;
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (label->text() == expected)
                    shown = seen(label->text(), label->textFormat());
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        if (where == u"message")
            real.message(expected, u"资源库"_s, MessageButtons::Ok, MessageIcon::None);
        else
            real.input(expected, u"资源库"_s, Markup, false);
    }
    QCOMPARE(shown, expected);
}

QTEST_MAIN(TestFormwlInput)
#include "tst_formwlinput.moc"

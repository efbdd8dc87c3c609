// The main window's grid opens the viewer: a double-click shows Fo for the current cell, a
// second one replaces the first viewer, and the viewer keeps the name it was opened with.

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "FrameProbe.h"
#include "OfficeSamples.h"
#include "ViewerTestSupport.h"
#include "base/Clock.h"
#include "library/AccountTable.h"
#include "shell/ui/Formwl.h"
#include "store/LocalFileStore.h"
#include "viewer/Fo.h"
#include "viewer/KitWarmer.h"
#include "viewer/document/OfficeKit.h"
#include "viewer/document/DocumentFrame.h"
#include "viewer/media/MediaPane.h"
#include "utilities/ui/Forxg.h"
#include "utilities/ui/UtilityWindows.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <linux/ioprio.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// How one thread is scheduled: its nice and policy as /proc shows them, and its I/O priority.
struct Scheduling
{
    int nice = 0;
    int policy = 0;
    int io = 0;
    bool operator==(const Scheduling &) const = default;
};

QString describe(const Scheduling &s)
{
    return u"nice %1 policy %2 io %3"_s.arg(s.nice).arg(s.policy).arg(s.io);
}

std::optional<Scheduling> schedulingOf(qint64 process, qint64 thread)
{
    QFile stat(u"/proc/%1/task/%2/stat"_s.arg(process).arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt; // ended meanwhile
    const QByteArray line = stat.readAll();
    // the fields after the name, which may hold blanks: state is field 3, nice 19, policy 41
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 39)
        return std::nullopt;
    const long io = ::syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, int(thread));
    return Scheduling{fields.at(16).toInt(), fields.at(38).toInt(), int(io)};
}

// Every thread of the process, each as it is scheduled.
QMap<qint64, Scheduling> threadsOf(qint64 process)
{
    QMap<qint64, Scheduling> threads;
    const QStringList tasks = QDir(u"/proc/%1/task"_s.arg(process)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks)
        if (const std::optional<Scheduling> s = schedulingOf(process, task.toLongLong()))
            threads.insert(task.toLongLong(), *s);
    return threads;
}

// What the program itself runs with: what a document's helper should run with too.
Scheduling programsScheduling()
{
    return *schedulingOf(::getpid(), ::getpid());
}

// The threads of the process that are not scheduled as `expected`, described.
QStringList otherwiseScheduled(qint64 process, const Scheduling &expected)
{
    QStringList others;
    const QMap<qint64, Scheduling> threads = threadsOf(process);
    for (auto it = threads.begin(); it != threads.end(); ++it)
        if (!(it.value() == expected))
            others << u"thread %1: "_s.arg(it.key()) + describe(it.value());
    if (threads.isEmpty())
        others << u"no threads"_s;
    return others;
}
} // namespace

// Drives the main window with mouse clicks on its grid and checks the viewer that opens, its
// saving, and the questions asked before edits are lost. For each test init builds a fresh
// database with five file names, a store and a window, and cleanup takes them down. The store's
// folder is also the one the web server serves, so a document saved in the viewer can be read back
// from disk. The server, the prompter and the shared office kit last for the whole run, so tests
// that depend on their state clear or stop them first.
class TestViewerGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void doubleClickOpensTheCurrentFile();
    void secondDoubleClickReplacesTheViewer();
    void noSelectedFileClosesTheViewerAndOpensNone();
    void saveGoesToTheNameTheViewerOpened();
    void unsavedEditsAreNotDroppedWithoutAsking();
    void passwordChangeAsksAboutUnsavedEdits_data();
    void passwordChangeAsksAboutUnsavedEdits();
    void documentNamesWarmTheHelper_data();
    void documentNamesWarmTheHelper();
    void warmHelperServesTheNextDocument_data();
    void warmHelperServesTheNextDocument();

private:
    // Looked up anew at each call, because init replaces the window and its grid for every test.
    QTableView *grid() const { return m_window->findChild<QTableView *>(u"LV"_s); }
    // Counts only viewers on screen; one that is closed but not yet deleted is left out.
    QList<Fo *> viewers() const
    {
        QList<Fo *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *fo = qobject_cast<Fo *>(w); fo && fo->isVisible())
                found << fo;
        return found;
    }
    void listEverything();
    QModelIndex rowOf(const QString &name) const;
    void openRow(const QString &name);
    // Opens 教案.doc, waits for it and types into it; the viewer then has edits to lose.
    QPointer<Fo> openAndEditDocument(OfficeSamples &samples);

    QTemporaryDir m_home;
    std::unique_ptr<IsolatedSettings> m_private;
    UploadServer m_server;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<LibraryConnection> m_connection;
    std::unique_ptr<LocalFileStore> m_store;
    // Kept for the whole run, so its texts pile up from test to test. A test that compares the
    // full list either clears it first or, like saveGoesToTheNameTheViewerOpened, stands before
    // the tests that raise questions.
    ScriptedPrompter m_prompter;
    SystemClock m_clock;
    // Built on references to the members above and declared last, so it is destroyed before them
    // even when cleanup has not run.
    std::unique_ptr<Formwl> m_window;
};

void TestViewerGrid::initTestCase()
{
    // the window writes a desktop launcher at load: keep it out of the real home
    QVERIFY(m_home.isValid());
    // Has to be set before the first window loads, and the Desktop folder made below gives the
    // launcher a place to go.
    qputenv("HOME", m_home.path().toUtf8());
    QDir(m_home.path()).mkpath(u"Desktop"_s);
    m_private = std::make_unique<IsolatedSettings>();
    QVERIFY(m_private->ok());
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(TestMedia::png(m_server.folder(), u"板书 #1.png"_s).isEmpty());
    QVERIFY(TestMedia::pdf(m_server.folder(), u"讲义.pdf"_s, 2).isEmpty());
}

void TestViewerGrid::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->unavailable().isEmpty(), qPrintable(m_db->unavailable()));
    m_db->insertFolder(0, u"语文"_s, u"teacher"_s);
    // Five names go into the database, but only the picture and the PDF have contents on the
    // server so far. Tests that open a document make its file themselves.
    for (const QString &name : {u"板书 #1.png"_s, u"讲义.pdf"_s, u"第一课.flv"_s, u"教案.doc"_s, u"别的.doc"_s})
        QVERIFY(m_db->insertFile(u"teacher"_s, name, u"语文teacher\\语文"_s));
    m_settings = std::make_unique<Settings>(m_db->settings());
    m_settings->UploadBaseUrl = m_server.uploadBaseUrl();
    m_connection = m_db->connect();
    // the store is the folder the web server serves, as on the school's server
    m_store = std::make_unique<LocalFileStore>(m_server.folder());
    // The settings, connection and store must exist by now, as the window takes references to them
    // and load() follows at once.
    m_window = std::make_unique<Formwl>(*m_settings, *m_connection, m_prompter, *m_store, m_clock);
    m_window->load();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    listEverything();
}

// Takes things down in the reverse order of init: the window uses the connection, and the
// connection came from the database.
void TestViewerGrid::cleanup()
{
    m_window.reset(); // closing the main window takes the viewer with it
    QTRY_VERIFY(viewers().isEmpty());
    m_connection.reset();
    m_db.reset();
}

// Clicks the root of the tree, which lists all five files and leaves none selected. A failed check
// in here returns only from this helper, and the calling test goes on.
void TestViewerGrid::listEverything()
{
    auto *tree = m_window->findChild<QTreeWidget *>(u"TV"_s);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QVERIFY(root);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
    QTRY_COMPARE(grid()->model()->rowCount(), 5);
}

// Compares the text of the first column and returns an invalid index when no row has that name.
QModelIndex TestViewerGrid::rowOf(const QString &name) const
{
    for (int r = 0; r < grid()->model()->rowCount(); ++r)
        if (grid()->model()->index(r, 0).data().toString() == name)
            return grid()->model()->index(r, 0);
    return {};
}

// The single click makes the cell current, and the double-click then opens the viewer for it.
// Positions are those of the viewport, so the events go there and not to the grid itself.
void TestViewerGrid::openRow(const QString &name)
{
    const QModelIndex cell = rowOf(name);
    QVERIFY(cell.isValid());
    const QPoint at = grid()->visualRect(cell).center();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
}

void TestViewerGrid::doubleClickOpensTheCurrentFile()
{
    openRow(u"讲义.pdf"_s);
    QTRY_COMPARE(viewers().size(), 1);
    Fo *fo = viewers().first();
    QCOMPARE(fo->fileName(), u"讲义.pdf"_s);
    QCOMPARE(fo->windowTitle(), u"Vossfel播放"_s);
    QVERIFY(!fo->isModal());
    // The name is percent-encoded as UTF-8, three bytes for each of its two characters: 讲 is E8 AE
    // B2 and 义 is E4 B9 89.
    QCOMPARE(fo->address(), QUrl(m_server.uploadBaseUrl() + u"%E8%AE%B2%E4%B9%89.pdf"_s));
    QSignalSpy shown(fo->mediaPlayer(), &MediaPane::shown);
    // The PDF may have been shown before the spy was connected. The wait then runs out after 10
    // seconds, and the loaded PDF decides.
    QVERIFY(shown.wait(10000) || fo->mediaPlayer()->pdf());

    // choosing another file in the main window leaves the open viewer as it was
    const QModelIndex other = rowOf(u"板书 #1.png"_s);
    // One click only moves the current cell; the open viewer must not follow it.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(other).center());
    QCOMPARE(m_window->currentText(), u"板书 #1.png"_s);
    QCOMPARE(fo->fileName(), u"讲义.pdf"_s);
    QCOMPARE(fo->mediaPlayer()->URL(), fo->address());
}

void TestViewerGrid::secondDoubleClickReplacesTheViewer()
{
    openRow(u"讲义.pdf"_s);
    QTRY_COMPARE(viewers().size(), 1);
    QPointer<Fo> first = viewers().first();

    openRow(u"板书 #1.png"_s);
    // Checked without waiting: the first viewer has to be deleted during the double-click, not at
    // some later turn of the event loop.
    QVERIFY(first.isNull()); // gone before the new one opened, with all it held
    QTRY_COMPARE(viewers().size(), 1);
    QCOMPARE(viewers().first()->fileName(), u"板书 #1.png"_s);
    QTRY_VERIFY_WITH_TIMEOUT(viewers().first()->mediaPlayer()->picture(), 10000);
}

void TestViewerGrid::noSelectedFileClosesTheViewerAndOpensNone()
{
    openRow(u"第一课.flv"_s);
    QTRY_COMPARE(viewers().size(), 1);
    QPointer<Fo> open = viewers().first();

    listEverything(); // a new listing selects no file
    QCOMPARE(m_window->currentText(), QString());
    // The signal is sent by hand because a real double-click would begin by selecting a file, and
    // this case needs none selected.
    emit grid()->doubleClicked(grid()->model()->index(0, 0));
    QVERIFY(open.isNull());
    QVERIFY(viewers().isEmpty());
}

void TestViewerGrid::saveGoesToTheNameTheViewerOpened()
{
    OfficeSamples samples;
    // Both documents start with the same text, so a save that went to the wrong one would show in
    // its contents.
    for (const QString &name : {u"教案.doc"_s, u"别的.doc"_s}) {
        const QString problem = samples.make(m_server.folder(), name, u"Original text"_s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    openRow(u"教案.doc"_s);
    QTRY_COMPARE(viewers().size(), 1);
    Fo *fo = viewers().first();
    QCOMPARE(fo->windowTitle(), u"Vossfel office在线编辑"_s);
    DocumentFrame *frame = fo->documentFrame();
    QVERIFY(frame);
    QSignalSpy shown(frame, &DocumentFrame::shown);
    // The first condition covers a document already on screen, whose signal the spy has missed.
    // Otherwise up to three minutes are allowed for the office helper to start and load.
    QVERIFY2(frame->isShowingDocument() || shown.wait(180000), qPrintable(frame->statusText()));
    QWidget *canvas = frame->focusWidget();
    QVERIFY(canvas);
    // Measured before typing. The count must grow by more than 50, so from 1000 at least 1051 are
    // needed, which shows that the typed text was drawn before the save is tried.
    const int before = FrameProbe::inkPixels(*frame);
    QTest::keyClicks(canvas, u"Edited in the viewer "_s);
    QVERIFY(QTest::qWaitFor([&] { return FrameProbe::inkPixels(*frame) > before + 50; }, 30000));

    // another file chosen in the main window does not move where "保存" writes
    const QModelIndex other = rowOf(u"别的.doc"_s);
    // Makes the other document current in the grid, so a save that asked the main window for the
    // name would go to the wrong file.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(other).center());
    QCOMPARE(m_window->currentText(), u"别的.doc"_s);
    QVERIFY(fo->saveButton()->isVisible());
    QTest::mouseClick(fo->saveButton(), Qt::LeftButton);

    // a save that worked says so without a dialog, until the next edit
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(fo->windowTitle(), u"Vossfel office在线编辑（已保存）"_s);
    const QString saved = samples.textOf(m_server.filePath(u"教案.doc"_s));
    // The typed words come first because the caret stands at the start of a newly opened document.
    QVERIFY2(saved.contains(u"Edited in the viewer Original text"_s), qPrintable(saved));
    const QString untouched = samples.textOf(m_server.filePath(u"别的.doc"_s));
    QVERIFY2(!untouched.contains(u"Edited"_s) && untouched.contains(u"Original text"_s), qPrintable(untouched));
    // The edit after the save has to take the "saved" note out of the caption again.
    QTest::keyClicks(canvas, u"More "_s);
    QTRY_COMPARE_WITH_TIMEOUT(fo->windowTitle(), u"Vossfel office在线编辑"_s, 30000);
}

void TestViewerGrid::unsavedEditsAreNotDroppedWithoutAsking()
{
    OfficeSamples samples;
    const QString problem = samples.make(m_server.folder(), u"教案.doc"_s, u"Original text"_s);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    openRow(u"教案.doc"_s);
    QTRY_COMPARE(viewers().size(), 1);
    QPointer<Fo> fo = viewers().first();
    DocumentFrame *frame = fo->documentFrame();
    QVERIFY(frame);
    QSignalSpy shown(frame, &DocumentFrame::shown);
    QVERIFY2(frame->isShowingDocument() || shown.wait(180000), qPrintable(frame->statusText()));
    QWidget *canvas = frame->focusWidget();
    QVERIFY(canvas);
    QTest::keyClicks(canvas, u"Typed but not saved "_s);
    // Typing reaches the document with a delay; without this wait the viewer could be replaced
    // before it knows of any edit, and no question would come.
    QTRY_VERIFY_WITH_TIMEOUT(frame->hasUnsavedChanges(), 30000);

    // Cancel keeps the viewer and its edits; no other file opens over it
    m_prompter.answerMessage(MessageAnswer::Cancel);
    openRow(u"讲义.pdf"_s);
    QVERIFY(!m_prompter.texts().isEmpty());
    QCOMPARE(m_prompter.texts().last(), u"“教案.doc”已经修改，是否保存到资料库？"_s);
    QVERIFY(!fo.isNull());
    // Still one viewer, and it is the old one: Cancel stops the opening of the PDF as well.
    QCOMPARE(viewers().size(), 1);
    QVERIFY(frame->hasUnsavedChanges());

    // No drops them, as asked, and the stored file stays as it was
    m_prompter.answerMessage(MessageAnswer::No);
    openRow(u"讲义.pdf"_s);
    QTRY_VERIFY(fo.isNull());
    QTRY_COMPARE(viewers().size(), 1);
    QCOMPARE(viewers().first()->fileName(), u"讲义.pdf"_s);
    // Read from disk, as "No" must close the viewer without writing the typed text.
    const QString stored = samples.textOf(m_server.filePath(u"教案.doc"_s));
    QVERIFY2(!stored.contains(u"Typed"_s) && stored.contains(u"Original text"_s), qPrintable(stored));
}

// Returns null when a step fails, because QVERIFY leaves with a plain return and cannot be used in
// a function that gives back a value. The caller has to check the pointer.
QPointer<Fo> TestViewerGrid::openAndEditDocument(OfficeSamples &samples)
{
    const QString problem = samples.make(m_server.folder(), u"教案.doc"_s, u"Original text"_s);
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    openRow(u"教案.doc"_s);
    // The checks of this function are waits with a limit: 10 seconds for the window, 3 minutes for
    // the document, 30 seconds for the edit to register.
    if (!QTest::qWaitFor([this] { return viewers().size() == 1; }, 10000))
        return nullptr;
    QPointer<Fo> fo = viewers().first();
    DocumentFrame *frame = fo->documentFrame();
    if (!frame)
        return nullptr;
    QSignalSpy shown(frame, &DocumentFrame::shown);
    if (!frame->isShowingDocument() && !shown.wait(180000))
        return nullptr;
    QTest::keyClicks(frame->focusWidget(), u"Typed but not saved "_s);
    if (!QTest::qWaitFor([frame] { return frame->hasUnsavedChanges(); }, 30000))
        return nullptr;
    return fo;
}

// A changed account password ends the program; an open document's edits are asked
// about first, and Cancel keeps the program (the password stays changed).
void TestViewerGrid::passwordChangeAsksAboutUnsavedEdits_data()
{
    QTest::addColumn<int>("answer"); // a MessageAnswer
    // How many times the program is asked to end: never after Cancel, once after No.
    QTest::addColumn<int>("ended");
    QTest::newRow("Cancel") << int(MessageAnswer::Cancel) << 0;
    QTest::newRow("No") << int(MessageAnswer::No) << 1;
}

void TestViewerGrid::passwordChangeAsksAboutUnsavedEdits()
{
    QFETCH(int, answer);
    QFETCH(int, ended);
    // The account needs a row with the old password, or the change below would have nothing to
    // match.
    QVERIFY(m_db->exec(u"INSERT INTO name (us, password, jb) VALUES ('teacher', 'lock77', 0)"_s));
    OfficeSamples samples;
    QPointer<Fo> fo = openAndEditDocument(samples);
    QVERIFY(fo);

    UtilityWindows &windows = m_window->utilityWindows();
    int endings = 0;
    // The callback stands in for ending the program, so the test process lives on and can count
    // the calls.
    windows.setProgramEnd([&endings] { ++endings; });
    windows.showForxg(u"lock77"_s);
    QPointer<Forxg> forxg = windows.forxgWindow();
    QVERIFY(forxg);
    // Pairs of entry name and text: the old password as inserted above, then the new one twice.
    for (const auto &[entry, text] : {std::pair{u"Text1"_s, u"lock77"_s}, std::pair{u"Text2"_s, u"newpass8"_s},
                                      std::pair{u"Text3"_s, u"newpass8"_s}})
        forxg->findChild<QLineEdit *>(entry)->setText(text);
    m_prompter.clear();
    // Answers are used in the order the messages appear: Ok for the notice that the password is
    // set, then the row's answer for the question about the document.
    m_prompter.answerMessage(MessageAnswer::Ok);
    m_prompter.answerMessage(MessageAnswer(answer));
    forxg->accept();

    QCOMPARE(m_prompter.texts(), (QStringList{u"密码设置完成，请重新登陆！"_s,
                                              u"“教案.doc”已经修改，是否保存到资料库？"_s}));
    QCOMPARE(endings, ended);
    // After Cancel both sides are false, as the viewer is still on screen; after No both are true.
    QCOMPARE(fo.isNull() || !fo->isVisible(), ended == 1);
    // the new password is the account's: it matches its row
    const Outcome<bool> changed = AccountTable(*m_connection).changePassword(u"teacher"_s, u"newpass8"_s, u"newpass8"_s);
    QVERIFY(changed.ok() && changed.value());
    // Holds for both rows, since neither answer saves: Cancel leaves the edits in the viewer and
    // No drops them.
    const QString stored = samples.textOf(m_server.filePath(u"教案.doc"_s));
    QVERIFY2(!stored.contains(u"Typed"_s), qPrintable(stored));
}

// Only names the office kit opens start its helper ahead; a listing without one starts nothing.
void TestViewerGrid::documentNamesWarmTheHelper_data()
{
    QTest::addColumn<QStringList>("names");
    // Whether the names should make the helper start; the module column counts only for names the
    // kit can open.
    QTest::addColumn<bool>("warms");
    QTest::addColumn<QString>("module");
    QTest::newRow("Word") << QStringList{u"板书.png"_s, u"教案.doc"_s} << true << u"swriter"_s;
    QTest::newRow("later forms") << QStringList{u"表.xlsx"_s} << true << u"scalc"_s;
    QTest::newRow("slides") << QStringList{u"课件.pptx"_s} << true << u"simpress"_s;
    QTest::newRow("media only") << QStringList{u"第一课.flv"_s, u"课件.swf"_s, u"讲义.pdf"_s} << false << QString();
    QTest::newRow("kind the kit cannot open") << QStringList{u"旧课.mbd"_s} << false << QString();
    QTest::newRow("case counts, as for opening") << QStringList{u"教案.DOC"_s} << false << QString();
    QTest::newRow("nothing listed") << QStringList{} << false << QString();
}

void TestViewerGrid::documentNamesWarmTheHelper()
{
    QFETCH(QStringList, names);
    QFETCH(bool, warms);
    QFETCH(QString, module);
    // Names without a module are passed over. In the first row 板书.png has none, and 教案.doc has to
    // give swriter.
    for (const QString &name : std::as_const(names))
        if (!KitWarmer::kitModuleFor(name).isEmpty())
            QCOMPARE(KitWarmer::kitModuleFor(name), module);
    // a kit of its own whose helper cannot start: only whether it is asked to counts
    OfficeKit kit;
    // The path leads to no file, so an attempt to start ends quickly in Failed and sends
    // unavailable, which is how the test sees that one was made.
    kit.setHelperPath(m_home.filePath(u"no-such-helper"_s));
    int unavailable = 0;
    connect(&kit, &OfficeKit::unavailable, this, [&unavailable] { ++unavailable; });
    KitWarmer warmer(kit);
    warmer.setIdleDelay(50);
    warmer.noticeNames(names);
    // Known at once, before the idle delay of 50 ms has run out.
    QCOMPARE(warmer.isWaiting(), warms);
    if (warms) {
        QTRY_COMPARE_WITH_TIMEOUT(unavailable, 1, 10000);
        QCOMPARE(kit.state(), OfficeKit::State::Failed);
    } else {
        // Twice the idle delay, so a start planned by mistake would have had its turn before the
        // state is checked.
        QTest::qWait(100);
        QCOMPARE(kit.state(), OfficeKit::State::NotStarted);
        QCOMPARE(unavailable, 0);
    }
}

// A listing with documents starts the helper in the background at low priority; the next
// document opens in that helper, back at the program's priority. One killed while idle is replaced at the next opening
// without a word.
void TestViewerGrid::warmHelperServesTheNextDocument_data()
{
    QTest::addColumn<bool>("killedWhileIdle");
    QTest::newRow("warm") << false;
    QTest::newRow("killed while idle") << true;
}

void TestViewerGrid::warmHelperServesTheNextDocument()
{
    QFETCH(bool, killedWhileIdle);
    OfficeSamples samples;
    const QString problem = samples.make(m_server.folder(), u"教案.doc"_s, u"Original text"_s);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    OfficeKit &kit = OfficeKit::shared();
    kit.stop(); // whatever an earlier test left running
    QCOMPARE(kit.state(), OfficeKit::State::NotStarted);
    KitWarmer warmer(kit);
    warmer.setIdleDelay(100);
    m_window->setKitWarmer(&warmer);

    QSignalSpy parts(&kit, &OfficeKit::warmed);
    listEverything();
    // the text part, for the listed .doc files; nothing else was listed
    QVERIFY(parts.wait(180000));
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().first().toString(), u"swriter"_s);
    QCOMPARE(kit.state(), OfficeKit::State::Ready);
    const qint64 warmed = kit.processId();
    QVERIFY(warmed > 0);
    // Started ahead, it gives way to the program in CPU and disk while it loads, but keeps the
    // program's nice: an ordinary user could never lower that again for the first document.
    const Scheduling program = programsScheduling();
    const Scheduling ahead{program.nice, SCHED_BATCH, IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0)};
    const QStringList slowed = otherwiseScheduled(warmed, ahead);
    QVERIFY2(slowed.isEmpty(), qPrintable(u"expected "_s + describe(ahead) + u"; "_s + slowed.join(u"; "_s)));
    if (killedWhileIdle) {
        QCOMPARE(::kill(pid_t(warmed), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(kit.state(), OfficeKit::State::NotStarted, 10000);
    }

    m_prompter.clear();
    openRow(u"教案.doc"_s);
    QTRY_COMPARE(viewers().size(), 1);
    DocumentFrame *frame = viewers().first()->documentFrame();
    QVERIFY(frame);
    QSignalSpy shown(frame, &DocumentFrame::shown);
    QVERIFY2(frame->isShowingDocument() || shown.wait(180000), qPrintable(frame->statusText()));
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(kit.processId() == warmed, !killedWhileIdle);
    // The document renders at the program's own priority, in every thread of the helper.
    const QStringList behind = otherwiseScheduled(kit.processId(), program);
    QVERIFY2(behind.isEmpty(), qPrintable(u"expected "_s + describe(program) + u"; "_s + behind.join(u"; "_s)));
    m_window->setKitWarmer(nullptr);
}

QTEST_MAIN(TestViewerGrid)
#include "tst_viewer_grid.moc"

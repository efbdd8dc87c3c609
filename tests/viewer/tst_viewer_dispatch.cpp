// The viewer window: which component each kind of file starts, which are hidden, the caption
// and the save button; the resize arithmetic applied; a name that gives no address.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/document/DocumentFrame.h"
#include "viewer/flash/FlashPlayer.h"
#include "viewer/media/MediaPane.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Opens viewer windows on a range of file names and compares what each one shows, which component
// took the address and how the parts are laid out. One web server and one settings object,
// prepared in initTestCase, serve all the tests, while each test builds and removes its own
// window. Only lesson.flv is put on the server, because the choice of component can be judged from
// the name and the address alone. Widgets are looked up by object name, so renaming one in the
// viewer fails here.
class TestViewerDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dispatch_data();
    void dispatch();
    void everythingLiesOverTheClientArea();
    void nameWithoutAnAddressIsShown();

private:
    // Declared first and therefore destroyed last, after the server and the settings below it.
    std::unique_ptr<IsolatedSettings> m_private;
    UploadServer m_server;
    Settings m_settings;
};

// When a check in here fails, Qt Test skips the other tests, so they can take a running server for
// granted.
void TestViewerDispatch::initTestCase()
{
    m_private = std::make_unique<IsolatedSettings>();
    QVERIFY(m_private->ok());
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    m_settings.UploadBaseUrl = m_server.uploadBaseUrl();
    m_settings.AccountName = u"teacher"_s;
    QVERIFY(TestMedia::flv(m_server.folder(), u"lesson.flv"_s, 2).isEmpty());
}

void TestViewerDispatch::dispatch_data()
{
    QTest::addColumn<QString>("name");
    // Object names parted by single spaces; a control the row does not name has to be hidden.
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("caption");

    const QString play = u"Vossfel播放"_s;
    QTest::newRow("flv") << u"lesson.flv"_s << u"Reelpane1"_s << play;
    QTest::newRow("flv2 is flv") << u"clip.flv2"_s << u"Reelpane1"_s << play;
    QTest::newRow("swf") << u"movie.swf"_s << u"Picture2"_s << play;
    QTest::newRow("doc") << u"plan.docx"_s << u"Picture1 Command1"_s << u"Vossfel office在线编辑"_s;
    QTest::newRow("xls") << u"marks.xls"_s << u"Picture1 Command1"_s << u"Vossfel office在线编辑"_s;
    QTest::newRow("ppt") << u"talk.ppt"_s << u"Picture1 Command1"_s << u"Vossfel office在线编辑"_s;
    QTest::newRow("mbd") << u"form.mbd"_s << u"Picture1 Command1"_s << u"Vossfel office在线编辑"_s;
    // This row and the next also end in flv, yet they go to the media player: letter case counts,
    // and so does a second dot in the name.
    QTest::newRow("FLV upper case") << u"Lesson.FLV"_s << u"WindowsMediaPlayer1"_s << play;
    QTest::newRow("a.b.flv") << u"a.b.flv"_s << u"WindowsMediaPlayer1"_s << play;
    QTest::newRow("mp4") << u"clip.mp4"_s << u"WindowsMediaPlayer1"_s << play;
    QTest::newRow("README") << u"README"_s << u"WindowsMediaPlayer1"_s << play;
}

void TestViewerDispatch::dispatch()
{
    QFETCH(QString, name);
    QFETCH(QString, visible);
    QFETCH(QString, caption);

    QPointer<Fo> fo = new Fo(ViewerContext{&m_settings}, name);
    fo->show();
    QVERIFY(QTest::qWaitForWindowExposed(fo));
    QCOMPARE(fo->windowTitle(), caption);
    QCOMPARE(fo->fileName(), name);
    QVERIFY(!fo->isModal());
    QCOMPARE(fo->saveButton()->text(), u"保存"_s);
    QCOMPARE(fo->saveButton()->font().family(), u"宋体"_s);

    // "Picture1 Command1" splits into two names, so two of the five controls below must be visible
    // and the other three hidden.
    const QStringList shown = visible.split(u' ');
    for (const QString &control : {u"Reelpane1"_s, u"WindowsMediaPlayer1"_s, u"Picture2"_s,
                                   u"Picture1"_s, u"Command1"_s}) {
        QWidget *widget = fo->findChild<QWidget *>(control);
        QVERIFY2(widget, qPrintable(control));
        QVERIFY2(widget->isVisible() == shown.contains(control), qPrintable(control));
    }

    // the started component got the address; the others were never started
    switch (fo->component()) {
    // The switch only picks the set of checks to run; that the component suits the name was shown
    // by the visibility checks above.
    case ViewerComponent::VideoControl:
        QTRY_VERIFY(fo->reelpane()->control());
        QCOMPARE(fo->reelpane()->control()->property("Movie").toString(),
                 fo->address().toString(QUrl::FullyEncoded));
        QVERIFY(fo->flashPlayer()->movie().isEmpty());
        QVERIFY(fo->mediaPlayer()->URL().isEmpty());
        break;
    case ViewerComponent::FlashPlayer:
        // movie.swf is the only row that comes here, which is why the notice below can spell out
        // its name. A second Flash row would need that text built from the row's name.
        QCOMPARE(fo->flashPlayer()->movie(), fo->address());
        // nothing on the server under that name: the player says so in its place
        QTRY_COMPARE(fo->flashPlayer()->noticeText(), u"服务器上没有文件“movie.swf”"_s);
        QVERIFY(!fo->reelpane()->control());
        QVERIFY(fo->mediaPlayer()->URL().isEmpty());
        break;
    case ViewerComponent::DocumentFrame:
        QVERIFY(fo->documentFrame());
        QCOMPARE(fo->documentFrame()->parentWidget(), fo->findChild<QWidget *>(u"Picture1"_s));
        QCOMPARE(fo->documentFrame()->address(), fo->address());
        QVERIFY(!fo->reelpane()->control());
        QVERIFY(fo->flashPlayer()->movie().isEmpty());
        QVERIFY(fo->mediaPlayer()->URL().isEmpty());
        break;
    case ViewerComponent::MediaPlayer:
        QCOMPARE(fo->mediaPlayer()->URL(), fo->address());
        QVERIFY(!fo->reelpane()->control());
        QVERIFY(fo->flashPlayer()->movie().isEmpty());
        break;
    }

    fo->close();
    QTRY_VERIFY(fo.isNull()); // closing releases the window and all it holds
}

void TestViewerDispatch::everythingLiesOverTheClientArea()
{
    // A document name keeps most of these widgets hidden; they have to follow the window's size
    // all the same.
    QPointer<Fo> fo = new Fo(ViewerContext{&m_settings}, u"plan.doc"_s);
    fo->resize(640, 480);
    fo->show();
    QVERIFY(QTest::qWaitForWindowExposed(fo));
    const QRect whole(0, 0, 640, 480);
    QTRY_COMPARE(fo->findChild<QWidget *>(u"Reelpane1"_s)->geometry(), whole);
    QCOMPARE(fo->findChild<QWidget *>(u"WindowsMediaPlayer1"_s)->geometry(), whole);
    QCOMPARE(fo->findChild<QWidget *>(u"Picture2"_s)->geometry(), whole);
    QCOMPARE(fo->findChild<QWidget *>(u"ShockwaveFlash1"_s)->geometry(), whole);
    QCOMPARE(fo->findChild<QWidget *>(u"Picture1"_s)->geometry(), whole);
    const QPushButton *button = fo->saveButton();
    // The bottom right of a QRect is its last pixel inside, so a 640 by 480 window ends at (639,
    // 479) and, after the resize below, a 500 by 300 one at (499, 299).
    QCOMPARE(button->geometry().bottomRight(), QPoint(639, 479));

    fo->resize(500, 300);
    QTRY_COMPARE(fo->findChild<QWidget *>(u"Picture1"_s)->geometry(), QRect(0, 0, 500, 300));
    QCOMPARE(fo->findChild<QWidget *>(u"ShockwaveFlash1"_s)->geometry(), QRect(0, 0, 500, 300));
    QCOMPARE(button->geometry().bottomRight(), QPoint(499, 299));
    // the button stays above the document it saves
    QVERIFY(fo->childAt(button->geometry().center()) == button
            || button->isAncestorOf(fo->childAt(button->geometry().center())));
    delete fo;
}

void TestViewerDispatch::nameWithoutAnAddressIsShown()
{
    // lesson.flv is on the server, so it is the "../" in front that gets this name refused.
    QPointer<Fo> fo = new Fo(ViewerContext{&m_settings}, u"../lesson.flv"_s);
    fo->show();
    QVERIFY(QTest::qWaitForWindowExposed(fo));
    // The doubled backslash in the literal is a single one in the text on screen.
    QCOMPARE(fo->noticeText(), u"文件名“../lesson.flv”中含有路径分隔符（/ 或 \\），请换一个文件名！"_s);
    QVERIFY(!fo->address().isValid());
    QVERIFY(!fo->reelpane()->control()); // nothing was started with a half-made address
    delete fo;
}

QTEST_MAIN(TestViewerDispatch)
#include "tst_viewer_dispatch.moc"

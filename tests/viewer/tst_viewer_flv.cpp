// An FLV lesson in the viewer: the video control is made by its ProgID (its library, beside
// the program, registered by the viewer) and plays the address; the bar under it drives the
// control; a stream that cannot play is said in its place; closing the window, even in full
// screen, leaves no window behind.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Plays FLV files through the viewer and reads the control's state through Qt properties by name,
// as the control's own class is not included here. The tests share one component registry and one
// web server, and their order matters: the first needs a registry without components, and the
// entry its viewer writes is the one staleRegistrationIsRenewed later spoils. The function below
// lists the windows now on screen, which lets the tests find the separate full-screen window and
// show that none stays behind.
QList<QWidget *> visibleWindows()
{
    QList<QWidget *> windows;
    // Qt also lists top-level widgets that are hidden, so they are filtered out before windows are
    // counted.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            windows << w;
    return windows;
}

} // namespace

class TestViewerFlv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Has to stay the first test: any viewer that plays an FLV before it would leave a
    // registration behind and fail its opening check.
    void playsThroughTheControlMadeByProgId();
    void closingInFullScreenLeavesNoWindow();
    void staleRegistrationIsRenewed();
    void barDrivesTheControl();
    void failuresAreSaidInPlace_data();
    void failuresAreSaidInPlace();

private:
    std::unique_ptr<IsolatedSettings> m_private;
    UploadServer m_server;
    Settings m_settings;
};

void TestViewerFlv::initTestCase()
{
    m_private = std::make_unique<IsolatedSettings>();
    QVERIFY(m_private->ok());
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(TestMedia::flv(m_server.folder(), u"第一课 lesson.flv"_s, 6).isEmpty());
    // The file starts with the FLV signature and version byte, then goes on as plain text: 25
    // bytes, 2000 times, make 50000. It is closed when this function returns, so the whole of it
    // is on disk before a test asks for it.
    QFile broken(m_server.filePath(u"坏的.flv"_s));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("FLV\x01 this is not a video ").repeated(2000));
    m_settings.UploadBaseUrl = m_server.uploadBaseUrl();
}

void TestViewerFlv::playsThroughTheControlMadeByProgId()
{
    // nothing registered yet: the viewer registers the library beside the program
    QVERIFY(QSettings(QSettings::UserScope, u"Classes"_s, u"Components"_s).allKeys().isEmpty());
    QPointer<Fo> fo = new Fo(ViewerContext{&m_settings}, u"第一课 lesson.flv"_s);
    fo->show();
    QVERIFY(QTest::qWaitForWindowExposed(fo));
    QWidget *control = fo->reelpane()->control();
    QVERIFY2(control, qPrintable(fo->reelpane()->noticeText()));
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), u"Reelpane"_s);
    // The ProgID is read from the class info compiled into the control, which shows that the
    // object made is the one registered under that name.
    QCOMPARE(QString::fromLatin1(control->metaObject()->classInfo(
                 control->metaObject()->indexOfClassInfo("ProgID")).value()),
             ReelpaneSlot::ProgId);
    QCOMPARE(control->property("Movie").toString(), fo->address().toString(QUrl::FullyEncoded));

    QTRY_COMPARE_WITH_TIMEOUT(control->property("State").toString(), u"Play"_s, 15000);
    // A state of "Play" alone would not show that the picture moves, so the position must also
    // advance by more than a second.
    const float early = control->property("CurrentTime").toFloat();
    QTRY_VERIFY_WITH_TIMEOUT(control->property("CurrentTime").toFloat() > early + 1.0f, 10000);
    QCOMPARE(control->property("TotalTime").toInt(), 6);
    // the control fills its place above the bar
    const QWidget *bar = fo->reelpane()->findChild<QWidget *>(u"videoBar"_s);
    QVERIFY(bar && bar->isVisible());
    // The union alone would also match with a gap or an overlap, so the next check closes it: if
    // the control's last row is 359, the bar has to start at row 360.
    QCOMPARE(control->geometry().united(bar->geometry()), fo->reelpane()->rect());
    QCOMPARE(control->geometry().bottom() + 1, bar->geometry().top());

    fo->close();
    QTRY_VERIFY(fo.isNull());
}

void TestViewerFlv::closingInFullScreenLeavesNoWindow()
{
    // A window left by an earlier test would upset the count of two below.
    QVERIFY(visibleWindows().isEmpty());
    QPointer<Fo> fo = new Fo(ViewerContext{&m_settings}, u"第一课 lesson.flv"_s);
    fo->show();
    QVERIFY(QTest::qWaitForWindowExposed(fo));
    QPointer<QWidget> control = fo->reelpane()->control();
    QVERIFY(control);
    QTRY_COMPARE_WITH_TIMEOUT(control->property("State").toString(), u"Play"_s, 15000);

    // setProperty returns true only for a property the class declares; a misspelt name would
    // quietly make a dynamic one and return false.
    QVERIFY(control->setProperty("FullScreen", true));
    QTRY_COMPARE(visibleWindows().size(), 2);
    QPointer<QWidget> fullScreen;
    for (QWidget *w : visibleWindows())
        if (w != fo)
            fullScreen = w;
    QVERIFY(fullScreen);

    fo->close();
    QTRY_VERIFY(fo.isNull());
    QVERIFY(control.isNull());
    // The full-screen window may be destroyed or merely hidden; either way it must be off the
    // screen.
    QTRY_VERIFY(fullScreen.isNull() || !fullScreen->isVisible());
    QVERIFY(visibleWindows().isEmpty());
}

void TestViewerFlv::staleRegistrationIsRenewed()
{
    // a registration whose library is gone (moved program) gives way to the one beside it
    QSettings registry(QSettings::UserScope, u"Classes"_s, u"Components"_s);
    // The class id is taken from the registration an earlier test's viewer made, so this test
    // cannot run alone.
    const QString classId = registry.value(u"ProgID/Reelkit.Reelpane/CLSID"_s).toString();
    QVERIFY(!classId.isEmpty());
    // Only the library path is spoilt. The ProgID still leads to its class id, so the lookup gets
    // as far as a file that does not exist.
    registry.setValue(u"CLSID/"_s + classId + u"/InprocServer32"_s, u"/nonexistent/libReelkit.so"_s);
    registry.sync();

    QPointer<Fo> fo = new Fo(ViewerContext{&m_settings}, u"第一课 lesson.flv"_s);
    fo->show();
    QVERIFY(QTest::qWaitForWindowExposed(fo));
    QVERIFY2(fo->reelpane()->control(), qPrintable(fo->reelpane()->noticeText()));
    delete fo;
}

void TestViewerFlv::barDrivesTheControl()
{
    Fo fo(ViewerContext{&m_settings}, u"第一课 lesson.flv"_s);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    QWidget *control = fo.reelpane()->control();
    QVERIFY(control);
    QTRY_VERIFY_WITH_TIMEOUT(control->property("CurrentTime").toFloat() > 0.5f, 15000);
    QWidget *bar = fo.reelpane()->findChild<QWidget *>(u"videoBar"_s);
    auto *playPause = bar->findChild<QToolButton *>(u"playPause"_s);
    auto *seek = bar->findChild<QSlider *>(u"seek"_s);
    QTRY_VERIFY(seek->maximum() >= 5900 && seek->maximum() <= 6100);
    QCOMPARE(playPause->toolTip(), u"暂停"_s);

    playPause->click();
    QCOMPARE(control->property("State").toString(), u"Pause"_s);
    QTRY_COMPARE(playPause->toolTip(), u"播放"_s);
    // paused, only the bar moves the position: it seeks in whole seconds
    seek->setSliderDown(true);
    seek->setSliderPosition(4200);
    seek->setSliderDown(false);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(control->property("CurrentTime").toFloat() - 4.0f) < 0.3f, 10000);
    QTRY_VERIFY(bar->findChild<QLabel *>(u"times"_s)->text() == u"00:04 / 00:06"_s);
    playPause->click();
    QCOMPARE(control->property("State").toString(), u"Play"_s);
    QTRY_VERIFY_WITH_TIMEOUT(control->property("CurrentTime").toFloat() > 4.5f, 10000);

    bar->findChild<QSlider *>(u"volume"_s)->setValue(35);
    QCOMPARE(control->property("Volume").toInt(), 35);
    bar->findChild<QToolButton *>(u"mute"_s)->click();
    QCOMPARE(control->property("Mute").toBool(), true);

    bar->findChild<QToolButton *>(u"fullScreen"_s)->click();
    QCOMPARE(control->property("FullScreen").toBool(), true);
    // Esc leaves, as it does for the control's own full screen (its window Form1; the bar
    // that comes up in full screen is a window of its own too)
    QWidget *fullScreen = nullptr;
    for (QWidget *w : visibleWindows())
        if (w != &fo && w->objectName() == u"Form1")
            fullScreen = w;
    QVERIFY(fullScreen);
    QTest::keyClick(fullScreen, Qt::Key_Escape);
    QTRY_COMPARE(control->property("FullScreen").toBool(), false);
    // a double-click on the video goes into full screen too
    QTest::mouseDClick(control->findChild<QWidget *>(u"Picture1"_s), Qt::LeftButton);
    QTRY_COMPARE(control->property("FullScreen").toBool(), true);
}

void TestViewerFlv::failuresAreSaidInPlace_data()
{
    QTest::addColumn<QString>("name");
    // A piece of path put in front of upload/ to choose how the server behaves.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << u"没有.flv"_s << QString()
        << u"无法播放“没有.flv”：文件打不开——服务器上没有它、网络不通，或者它不是能播放的视频。"_s;
    QTest::newRow("not a video") << u"坏的.flv"_s << QString()
        << u"无法播放“坏的.flv”：文件打不开——服务器上没有它、网络不通，或者它不是能播放的视频。"_s;
    // 30 % of the file, then the server says nothing more
    QTest::newRow("server stops sending") << u"第一课 lesson.flv"_s << u"stall/"_s
        << u"无法播放“第一课 lesson.flv”：播放中断：3 秒没有收到新的画面，网络断开了，或者服务器不再发送。请关闭后重新打开。"_s;
}

void TestViewerFlv::failuresAreSaidInPlace()
{
    QFETCH(QString, name);
    QFETCH(QString, server);
    QFETCH(QString, message);
    // A copy, so that the other tests keep the normal address. It is declared before the viewer,
    // which holds a pointer to it, and so outlives it.
    Settings settings = m_settings;
    // With "stall/" the part "/upload/" becomes "/stall/upload/"; a row without a piece keeps the
    // address as it was.
    settings.UploadBaseUrl = m_server.uploadBaseUrl().replace(u"/upload/"_s, u"/"_s + server + u"upload/"_s);
    auto fo = std::make_unique<Fo>(ViewerContext{&settings}, name);
    // 3000 ms is the "3 秒" in the expected message of the stalled row; change them together.
    fo->reelpane()->setStallLimit(3000);
    fo->show();
    QVERIFY(QTest::qWaitForWindowExposed(fo.get()));
    QTRY_COMPARE_WITH_TIMEOUT(fo->reelpane()->noticeText(), message, 20000);
    QVERIFY(fo->isVisible());

    // opening it again from a server that serves it plays it
    fo = std::make_unique<Fo>(ViewerContext{&m_settings}, u"第一课 lesson.flv"_s);
    // The assignment above built this viewer first and destroyed the failed one after it, so the
    // failure must leave nothing that hinders a new control.
    fo->show();
    QTRY_VERIFY_WITH_TIMEOUT(fo->reelpane()->control()->property("CurrentTime").toFloat() > 1.0f, 15000);
    QCOMPARE(fo->reelpane()->noticeText(), QString());
}

QTEST_MAIN(TestViewerFlv)
#include "tst_viewer_flv.moc"

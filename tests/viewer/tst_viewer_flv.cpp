// An FLV lesson in the viewer: the video control is made by its ProgID (its library, beside
// the program, registered by the viewer) and plays the address; closing the window, even
// in full screen, leaves no window behind.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QList<QWidget *> visibleWindows()
{
    QList<QWidget *> windows;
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
    void playsThroughTheControlMadeByProgId();
    void closingInFullScreenLeavesNoWindow();
    void staleRegistrationIsRenewed();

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
    QCOMPARE(QString::fromLatin1(control->metaObject()->classInfo(
                 control->metaObject()->indexOfClassInfo("ProgID")).value()),
             ReelpaneSlot::ProgId);
    QCOMPARE(control->property("Movie").toString(), fo->address().toString(QUrl::FullyEncoded));

    QTRY_COMPARE_WITH_TIMEOUT(control->property("State").toString(), u"Play"_s, 15000);
    const float early = control->property("CurrentTime").toFloat();
    QTRY_VERIFY_WITH_TIMEOUT(control->property("CurrentTime").toFloat() > early + 1.0f, 10000);
    QCOMPARE(control->property("TotalTime").toInt(), 6);
    // the control fills its place above the bar
    const QWidget *bar = fo->reelpane()->findChild<QWidget *>(u"videoBar"_s);
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(control->geometry().united(bar->geometry()), fo->reelpane()->rect());
    QCOMPARE(control->geometry().bottom() + 1, bar->geometry().top());

    fo->close();
    QTRY_VERIFY(fo.isNull());
}

void TestViewerFlv::closingInFullScreenLeavesNoWindow()
{
    QVERIFY(visibleWindows().isEmpty());
    QPointer<Fo> fo = new Fo(ViewerContext{&m_settings}, u"第一课 lesson.flv"_s);
    fo->show();
    QVERIFY(QTest::qWaitForWindowExposed(fo));
    QPointer<QWidget> control = fo->reelpane()->control();
    QVERIFY(control);
    QTRY_COMPARE_WITH_TIMEOUT(control->property("State").toString(), u"Play"_s, 15000);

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
    QTRY_VERIFY(fullScreen.isNull() || !fullScreen->isVisible());
    QVERIFY(visibleWindows().isEmpty());
}

void TestViewerFlv::staleRegistrationIsRenewed()
{
    // a registration whose library is gone (moved program) gives way to the one beside it
    QSettings registry(QSettings::UserScope, u"Classes"_s, u"Components"_s);
    const QString classId = registry.value(u"ProgID/Reelkit.Reelpane/CLSID"_s).toString();
    QVERIFY(!classId.isEmpty());
    registry.setValue(u"CLSID/"_s + classId + u"/InprocServer32"_s, u"/nonexistent/libReelkit.so"_s);
    registry.sync();

    QPointer<Fo> fo = new Fo(ViewerContext{&m_settings}, u"第一课 lesson.flv"_s);
    fo->show();
    QVERIFY(QTest::qWaitForWindowExposed(fo));
    QVERIFY2(fo->reelpane()->control(), qPrintable(fo->reelpane()->noticeText()));
    delete fo;
}

QTEST_MAIN(TestViewerFlv)
#include "tst_viewer_flv.moc"

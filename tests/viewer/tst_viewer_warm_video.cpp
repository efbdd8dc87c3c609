// The video path made ready ahead: only a listing that shows an FLV makes anything, after the
// program has been idle; the real control is made in a window the teacher never sees, draws
// once and goes, leaving no window and no control behind.

#include "ViewerTestSupport.h"
#include "viewer/VideoWarmer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestViewerWarmVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onlyVideoListingsWarm_data();
    void onlyVideoListingsWarm();
    void warmingLeavesNothingBehind();

private:
    std::unique_ptr<IsolatedSettings> m_private;
};

void TestViewerWarmVideo::initTestCase()
{
    // the control's library is registered here, as the viewer does, not in the user's settings
    m_private = std::make_unique<IsolatedSettings>();
    QVERIFY(m_private->ok());
}

void TestViewerWarmVideo::onlyVideoListingsWarm_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("warms");
    QTest::newRow("a lesson among others") << QStringList{u"教案.doc"_s, u"第一课.flv"_s} << true;
    QTest::newRow("the control's kind key") << QStringList{u"第二课.flv2"_s} << true;
    QTest::newRow("other kinds only")
        << QStringList{u"课件.swf"_s, u"讲义.pdf"_s, u"板书.png"_s, u"课.mp4"_s} << false;
    QTest::newRow("case counts, as for opening") << QStringList{u"第一课.FLV"_s} << false;
    QTest::newRow("nothing listed") << QStringList{} << false;
}

void TestViewerWarmVideo::onlyVideoListingsWarm()
{
    QFETCH(QStringList, names);
    QFETCH(bool, warms);
    for (const QString &name : std::as_const(names))
        QCOMPARE(VideoWarmer::isVideoName(name), name.contains(u".flv"_s));
    VideoWarmer warmer;
    warmer.setIdleDelay(50);
    QSignalSpy finished(&warmer, &VideoWarmer::finished);
    warmer.noticeNames(names);
    // the idle timer is the only way in: a listing that did not start it makes nothing
    QCOMPARE(warmer.isWaiting(), warms);
    QCOMPARE(warmer.state(), VideoWarmer::State::Cold);
    if (warms) {
        QVERIFY(finished.wait(30000));
        QCOMPARE(warmer.state(), VideoWarmer::State::Warm);
        // once a run: a later listing makes nothing again
        warmer.noticeNames(names);
        QVERIFY(!warmer.isWaiting());
    }
}

namespace {

// Records the windows shown while it is installed, and where they were at that moment.
class ShownWindows : public QObject
{
public:
    struct Shown
    {
        QRect frame;
        bool withoutActivating;
        bool transparentForInput;
    };
    QList<Shown> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow())
            shown << Shown{widget->frameGeometry(), widget->testAttribute(Qt::WA_ShowWithoutActivating),
                           widget->windowFlags().testFlag(Qt::WindowTransparentForInput)};
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TestViewerWarmVideo::warmingLeavesNothingBehind()
{
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    ShownWindows windows;
    qApp->installEventFilter(&windows);
    VideoWarmer warmer;
    warmer.setIdleDelay(10);
    QSignalSpy finished(&warmer, &VideoWarmer::finished);
    warmer.noticeNames({u"第一课.flv"_s});
    QVERIFY(finished.wait(30000));
    qApp->removeEventFilter(&windows);
    QCOMPARE(warmer.state(), VideoWarmer::State::Warm);
    // the one window shown lay outside every screen and took no input
    QCOMPARE(windows.shown.size(), 1);
    const ShownWindows::Shown stage = windows.shown.first();
    QVERIFY(stage.withoutActivating);
    QVERIFY(stage.transparentForInput);
    for (const QScreen *screen : QGuiApplication::screens())
        QVERIFY2(!screen->geometry().intersects(stage.frame), qPrintable(u"at %1,%2"_s
            .arg(stage.frame.x()).arg(stage.frame.y())));
    // and it went, with the control and the control's full-screen window
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QWidget *> left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            left << w;
    QCOMPARE(left, QList<QWidget *>());
}

QTEST_MAIN(TestViewerWarmVideo)
#include "tst_viewer_warm_video.moc"

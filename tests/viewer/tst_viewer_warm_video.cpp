// The video paths made ready ahead: only a listing that shows a video makes anything, after
// the program has been idle, and only the player that video opens in; the real player is made
// in a window the teacher never sees, plays a silent clip and goes, leaving no window, no
// player and no clip behind.

#include "ViewerTestSupport.h"
#include "viewer/VideoWarmer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>

#include <memory>
#include <optional>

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

using Path = VideoWarmer::Path;

void TestViewerWarmVideo::onlyVideoListingsWarm_data()
{
    QTest::addColumn<QStringList>("names");
    // the paths made ready, in the order they are made
    QTest::addColumn<QList<Path>>("paths");
    QTest::newRow("a lesson among others") << QStringList{u"教案.doc"_s, u"第一课.flv"_s}
                                           << QList<Path>{Path::VideoControl};
    QTest::newRow("the control's kind key") << QStringList{u"第二课.flv2"_s} << QList<Path>{Path::VideoControl};
    QTest::newRow("a media player video") << QStringList{u"讲义.pdf"_s, u"课.mp4"_s}
                                          << QList<Path>{Path::MediaPlayer};
    QTest::newRow("both, each once") << QStringList{u"课.WMV"_s, u"第一课.flv"_s, u"第二课.flv"_s}
                                     << QList<Path>{Path::VideoControl, Path::MediaPlayer};
    // the name opens in the media player, so that is the path it needs
    QTest::newRow("case counts, as for opening") << QStringList{u"第一课.FLV"_s} << QList<Path>{Path::MediaPlayer};
    QTest::newRow("no video") << QStringList{u"课件.swf"_s, u"讲义.pdf"_s, u"板书.png"_s, u"朗读.mp3"_s,
                                             u"资料.zip"_s, u"mp4"_s}
                              << QList<Path>{};
    QTest::newRow("nothing listed") << QStringList{} << QList<Path>{};
}

void TestViewerWarmVideo::onlyVideoListingsWarm()
{
    QFETCH(QStringList, names);
    QFETCH(QList<Path>, paths);
    VideoWarmer warmer;
    warmer.setIdleDelay(50);
    QSignalSpy finished(&warmer, &VideoWarmer::finished);
    warmer.noticeNames(names);
    // the idle timer is the only way in: a listing that did not start it makes nothing
    QCOMPARE(warmer.isWaiting(), !paths.isEmpty());
    QCOMPARE(warmer.state(Path::VideoControl), VideoWarmer::State::Cold);
    QCOMPARE(warmer.state(Path::MediaPlayer), VideoWarmer::State::Cold);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QVERIFY(finished.size() > i || finished.wait(30000));
        QCOMPARE(finished.at(i).at(0).value<Path>(), paths.at(i));
        // warm means its player played the clip: a picture drawn and the time moving on
        QCOMPARE(warmer.state(paths.at(i)), VideoWarmer::State::Warm);
    }
    for (Path path : {Path::VideoControl, Path::MediaPlayer})
        if (!paths.contains(path))
            QCOMPARE(warmer.state(path), VideoWarmer::State::Cold);
    // once a run: a later listing makes nothing again
    warmer.noticeNames(names);
    QVERIFY(!warmer.isWaiting());
    QTest::qWait(100);
    QCOMPARE(finished.size(), paths.size());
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
    // the clips are written where temporary files go, and must go again
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const std::optional<QByteArray> otherTemporary = qEnvironmentVariableIsSet("TMPDIR")
        ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    ShownWindows windows;
    qApp->installEventFilter(&windows);
    VideoWarmer warmer;
    warmer.setIdleDelay(10);
    QSignalSpy finished(&warmer, &VideoWarmer::finished);
    warmer.noticeNames({u"第一课.flv"_s, u"第二课.mp4"_s});
    QVERIFY(finished.wait(30000));
    QVERIFY(finished.size() == 2 || finished.wait(30000));
    qApp->removeEventFilter(&windows);
    if (otherTemporary)
        qputenv("TMPDIR", *otherTemporary);
    else
        qunsetenv("TMPDIR");
    QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(warmer.state(Path::VideoControl), VideoWarmer::State::Warm);
    QCOMPARE(warmer.state(Path::MediaPlayer), VideoWarmer::State::Warm);
    // one window a path, each outside every screen and taking no input
    QCOMPARE(windows.shown.size(), 2);
    for (const ShownWindows::Shown &stage : std::as_const(windows.shown)) {
        QVERIFY(stage.withoutActivating);
        QVERIFY(stage.transparentForInput);
        for (const QScreen *screen : QGuiApplication::screens())
            QVERIFY2(!screen->geometry().intersects(stage.frame), qPrintable(u"at %1,%2"_s
                .arg(stage.frame.x()).arg(stage.frame.y())));
    }
    // and they went, with the players and the control's full-screen window
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QWidget *> left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            left << w;
    QCOMPARE(left, QList<QWidget *>());
}

QTEST_MAIN(TestViewerWarmVideo)
#include "tst_viewer_warm_video.moc"

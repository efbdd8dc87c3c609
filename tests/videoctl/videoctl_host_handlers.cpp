// A host may do anything in a handler of the control's events: switch full screen (which, on
// OpenGL, builds the movie anew), play, stop, or delete the control, and the events still come
// in the order they happened, none after the control is gone. Runs under Xvfb on the default
// (OpenGL) Quick backend, where the movie is rebuilt; the sanitizer build shows any memory fault.

#include "Form1.h"
#include "PlayerView.h"
#include "Reelpane.h"
#include "ReelkitTestSupport.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestHostHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fullScreenFromEveryEvent();
    void deletedFromAnEvent_data();
    void deletedFromAnEvent();
    void stopAndPlayFromEvents();
    void rebuildNeedsNoMovieFile();

private:
    QString clip() const { return m_media.url(u"test.flv"_s).toString(); }

    std::unique_ptr<IsolatedSettings> m_settings;
    MediaServer m_media;
    std::unique_ptr<QWidget> m_host;
    QPointer<Reelpane> m_control;
};

void TestHostHandlers::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs under xvfb-run");
    m_settings = std::make_unique<IsolatedSettings>();
    QVERIFY(m_settings->ok());
    const QString problem = m_media.start(3);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestHostHandlers::init()
{
    m_host = std::make_unique<QWidget>();
    m_control = new Reelpane(m_host.get());
    m_control->resize(320, 240);
    m_host->resize(320, 240);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

void TestHostHandlers::cleanup()
{
    m_host.reset();
}

void TestHostHandlers::fullScreenFromEveryEvent()
{
    Reelpane *control = m_control;
    QStringList states;
    int progress = 0;
    int switches = 0;
    float lastTime = -1.0f;
    auto toggle = [&] {
        control->setProperty("FullScreen", !control->FullScreen());
        ++switches;
    };
    // both come from inside the movie's own script: the request that played, the poll's
    // answers, the stream's start and end
    connect(control, &Reelpane::OnReadyStateChange, this, [&](const QString &state) {
        states << state;
        // the second Play comes while the first switch's scene is still being made: two
        // switches close together
        toggle();
    });
    bool backIn = false;
    connect(control, &Reelpane::PlayProgress, this, [&](float, float current, float) {
        lastTime = current;
        // once out of full screen, once back in, while the stream plays: by the stream's
        // time, not by a count of polls, which a busy machine answers fewer of
        if (++progress == 8 || (!backIn && progress > 8 && current > 1.5f)) {
            backIn = progress > 8;
            toggle();
        }
    });

    control->PlayMovie(clip());
    QTRY_VERIFY2_WITH_TIMEOUT(states.size() >= 3 && states.last() == u"Stop"_s,
                              qPrintable(u"%1; %2 switches, at %3 s"_s.arg(states.join(u' '))
                                             .arg(switches).arg(control->CurrentTime())),
                              30000);
    QCOMPARE(states, (QStringList{u"Play"_s, u"Play"_s, u"Stop"_s}));
    QCOMPARE(switches, 5);
    QVERIFY(lastTime > 2.5f);
    if (control->FullScreen())
        control->setProperty("FullScreen", false);
    QVERIFY(!control->fullScreenWindow()->isVisible());
    QVERIFY(control->findChild<PlayerView *>(u"ShockwaveFlash1"_s)->movieLoaded());
}

void TestHostHandlers::deletedFromAnEvent_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("first Play, answer to the request") << u"Play 1"_s;
    QTest::newRow("second Play, the stream started") << u"Play 2"_s;
    QTest::newRow("progress, answer to the poll") << u"progress"_s;
    QTest::newRow("Stop at the end of the stream") << u"Stop"_s;
    QTest::newRow("progress, in full screen") << u"progress in full screen"_s;
}

void TestHostHandlers::deletedFromAnEvent()
{
    QFETCH(QString, when);
    Reelpane *control = m_control;
    int plays = 0;
    int afterDeletion = 0;
    bool deleted = false;
    auto deleteIf = [&](bool now) {
        if (deleted)
            ++afterDeletion;
        if (now && !deleted) {
            deleted = true;
            delete control;
        }
    };
    connect(control, &Reelpane::OnReadyStateChange, this, [&](const QString &state) {
        plays += state == u"Play"_s;
        deleteIf((when == u"Play 1"_s && plays == 1) || (when == u"Play 2"_s && plays == 2)
                 || when == state);
    });
    connect(control, &Reelpane::PlayProgress, this, [&](float, float current, float) {
        deleteIf(when.startsWith(u"progress"_s) && current > 0.5f);
    });
    connect(control, &Reelpane::ButterProgress, this, [&](int, int) { deleteIf(false); });

    if (when.endsWith(u"full screen"_s))
        control->setProperty("FullScreen", true);
    control->PlayMovie(clip());
    QTRY_VERIFY_WITH_TIMEOUT(m_control.isNull(), 30000);
    QVERIFY(deleted);
    // whatever was queued or under way is dropped with the control
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(afterDeletion, 0);
}

void TestHostHandlers::stopAndPlayFromEvents()
{
    Reelpane *control = m_control;
    QStringList states;
    bool stopped = false;
    bool replayed = false;
    connect(control, &Reelpane::OnReadyStateChange, this, [&](const QString &state) {
        states << state;
        // played again from the handler of the Stop it asked for
        if (state == u"Stop"_s && stopped && !replayed) {
            replayed = true;
            control->PlayMovie(clip());
        }
    });
    connect(control, &Reelpane::PlayProgress, this, [&](float, float current, float) {
        if (!stopped && current > 0.5f) {
            stopped = true;
            control->StopMovie();
        }
    });
    control->PlayMovie(clip());
    QTRY_VERIFY_WITH_TIMEOUT(states.size() >= 6, 30000);
    QCOMPARE(states, (QStringList{u"Play"_s, u"Play"_s, u"Stop"_s, u"Play"_s, u"Play"_s, u"Stop"_s}));
    QCOMPARE(control->State(), u"Stop"_s);
}

void TestHostHandlers::rebuildNeedsNoMovieFile()
{
    Reelpane *control = m_control;
    auto *flash = control->findChild<PlayerView *>(u"ShockwaveFlash1"_s);
    QVERIFY(flash && flash->movieLoaded());
    control->PlayMovie(clip());
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > 0.3f, 15000);
    control->PauseMovie();
    const float pausedAt = control->CurrentTime();

    // the engine forgets what it read: the rebuild must find the movie again by itself
    flash->engine()->clearComponentCache();
    control->setProperty("FullScreen", true);
    QVERIFY(flash->movieLoaded());
    control->setProperty("FullScreen", false);
    QVERIFY(flash->movieLoaded());
    QCOMPARE(control->State(), u"Pause"_s);
    control->PauseMovie();
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > pausedAt + 0.3f, 10000);
}

QTEST_MAIN(TestHostHandlers)
#include "videoctl_host_handlers.moc"

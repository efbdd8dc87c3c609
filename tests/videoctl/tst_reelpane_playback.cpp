// Real playback: the control plays an FLV made by ffmpeg, from a real HTTP server and from a
// file, and reports what the player does through its events.

#include "PlayerView.h"
#include "Reelpane.h"
#include "ReelkitTestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Runs the control against real media and checks it from the outside, mostly by property, method
// and signal name, as a host would. The settings and the media server are made once in
// initTestCase, which QTest runs before the data functions, so these can already ask the server
// for addresses. Each data row then gets its own control from init and loses it in cleanup. A test
// plays a clip and compares readings, which change at once, with events, which arrive later
// through the event loop.
class TestReelpanePlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void playsToTheEnd_data();
    void playsToTheEnd();
    void missingAddressGivesFlvNotFound_data();
    void missingAddressGivesFlvNotFound();
    void pausesAndResumes();
    void seeks_data();
    void seeks();
    void volumeReachesThePlayer();
    void fullScreenKeepsPlaying();
    void loadedBytesOnlyGrow_data();
    void loadedBytesOnlyGrow();
    void readingsWithoutALength_data();
    void readingsWithoutALength();

private:
    void startPlaying(const QUrl &url);
    // Reaches past the control into the loaded movie and finds one of its objects by object name.
    // The result is null when no object has that name. It belongs to the movie, so don't keep it
    // across a full screen switch, which may build the movie anew.
    QObject *movieObject(const QString &name) const
    {
        auto *flash = m_control->findChild<PlayerView *>(u"ShockwaveFlash1"_s);
        return flash->rootObject()->findChild<QObject *>(name);
    }

    // Members are destroyed in reverse order, so a control still alive would go before the server
    // it streams from and the settings it was made under.
    std::unique_ptr<IsolatedSettings> m_settings;
    MediaServer m_media;
    std::unique_ptr<Reelpane> m_control;
};

void TestReelpanePlayback::initTestCase()
{
    m_settings = std::make_unique<IsolatedSettings>();
    QVERIFY(m_settings->ok());
    // An empty text means the server runs; anything else is the reason it doesn't. A failure here
    // makes QTest skip every test of the class.
    const QString problem = m_media.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestReelpanePlayback::init()
{
    // A new control for each row, so no state, position or byte count is left over from the row
    // before.
    m_control = std::make_unique<Reelpane>();
    m_control->resize(480, 400);
    m_control->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_control.get()));
}

void TestReelpanePlayback::cleanup()
{
    m_control.reset();
}

// Returns with the stream really moving, past 0.3 s, so a caller can pause, seek or change the
// volume at once. Spies a caller makes afterwards miss the events of the start; pausesAndResumes
// relies on that when it expects exactly one event.
void TestReelpanePlayback::startPlaying(const QUrl &url)
{
    QSignalSpy progress(m_control.get(), SIGNAL(PlayProgress(float,float,float)));
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "PlayMovie", Q_ARG(QString, url.toString())));
    QTRY_VERIFY_WITH_TIMEOUT(m_control->property("CurrentTime").toFloat() > 0.3f, 15000);
}

void TestReelpanePlayback::playsToTheEnd_data()
{
    QTest::addColumn<bool>("overHttp");
    QTest::newRow("http") << true;
    QTest::newRow("file") << false;
}

void TestReelpanePlayback::playsToTheEnd()
{
    QFETCH(bool, overHttp);
    const QUrl url = overHttp ? m_media.url(u"test.flv"_s)
                              : QUrl::fromLocalFile(m_media.filePath(u"test.flv"_s));
    // The spies must exist before PlayMovie, or the first events would go uncounted.
    QSignalSpy states(m_control.get(), SIGNAL(OnReadyStateChange(QString)));
    QSignalSpy progress(m_control.get(), SIGNAL(PlayProgress(float,float,float)));
    QSignalSpy bytes(m_control.get(), SIGNAL(ButterProgress(int,int)));

    // invokeMethod returns false when no method of that name takes these arguments, so this also
    // checks that a host can call PlayMovie by name.
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "PlayMovie", Q_ARG(QString, url.toString())));
    QCOMPARE(m_control->property("Movie").toString(), url.toString());
    // the reading at once, the event once the movie's call has returned
    QCOMPARE(m_control->property("State").toString(), u"Play"_s);
    QTRY_VERIFY(!states.isEmpty());
    QCOMPARE(states.at(0).at(0).toString(), u"Play"_s);

    // then again when the stream starts, and Stop at its end
    QTRY_VERIFY_WITH_TIMEOUT(states.size() >= 3 && states.last().at(0).toString() == u"Stop"_s, 20000);
    QStringList seen;
    for (const auto &s : states)
        seen << s.at(0).toString();
    // The wait above would also accept Play, Play, Play, Stop; comparing the whole list rejects
    // any extra event.
    QCOMPARE(seen, (QStringList{u"Play"_s, u"Play"_s, u"Stop"_s}));
    QCOMPARE(m_control->property("State").toString(), u"Stop"_s);

    // progress came in growing steps and ended near the four seconds of the file
    QVERIFY2(progress.size() >= 10, qPrintable(QString::number(progress.size())));
    float last = 0.0f;
    // Growth is strict and starts from 0: positions 0.2, 0.4, 0.4 would fail at the third with
    // "0.4 after 0.4".
    for (const auto &p : progress) {
        const float current = p.at(1).toFloat();
        QVERIFY2(current > last, qPrintable(u"%1 after %2"_s.arg(current).arg(last)));
        last = current;
    }
    QVERIFY(last > 3.5f && last < 4.5f);
    // The event carries the length as a float and must agree with the control's own reading; the
    // property is then checked in whole seconds.
    QCOMPARE(progress.last().at(0).toFloat(), m_control->readings().TotalTime);
    QCOMPARE(m_control->property("TotalTime").toInt(), 4);

    // Both rows play the same file, so its size on disk is the right total over HTTP too.
    const int size = int(QFileInfo(m_media.filePath(u"test.flv"_s)).size());
    QCOMPARE(m_control->property("TotalBytes").toInt(), size);
    QVERIFY(!bytes.isEmpty());
    // The event gives the total first and the loaded bytes second.
    QCOMPARE(bytes.last().at(0).toInt(), size);
    QVERIFY(bytes.last().at(1).toInt() > 0);

    // once stopped the last position comes in, then the poll raises nothing more
    QTRY_VERIFY(!progress.wait(400));
}

void TestReelpanePlayback::missingAddressGivesFlvNotFound_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("http 404") << m_media.url(u"missing.flv"_s);
    QTest::newRow("file") << QUrl::fromLocalFile(m_media.filePath(u"missing.flv"_s));
    // This row needs nothing to be listening on that loopback port, so that the connection itself
    // fails and no HTTP answer comes back.
    QTest::newRow("refused port") << QUrl(u"http://127.0.0.1:9/none.flv"_s);
}

void TestReelpanePlayback::missingAddressGivesFlvNotFound()
{
    QFETCH(QUrl, url);
    QSignalSpy states(m_control.get(), SIGNAL(OnReadyStateChange(QString)));
    QMetaObject::invokeMethod(m_control.get(), "PlayMovie", Q_ARG(QString, url.toString()));
    // The event reaches the host queued, after the reading changed: wait for the event.
    const auto notFound = [&states] {
        // Counting, instead of looking at the last state, allows other states before or after this
        // one. Two FlvNotFound events found together give 2 and don't match the expected 1.
        int count = 0;
        for (const auto &s : states)
            count += s.at(0).toString() == u"FlvNotFound"_s;
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(notFound(), 1, 15000);
    QCOMPARE(m_control->property("State").toString(), u"FlvNotFound"_s);
    QCOMPARE(m_control->property("TotalTime").toInt(), 0);
}

void TestReelpanePlayback::pausesAndResumes()
{
    startPlaying(m_media.url(u"test.flv"_s));
    QSignalSpy states(m_control.get(), SIGNAL(OnReadyStateChange(QString)));
    QSignalSpy progress(m_control.get(), SIGNAL(PlayProgress(float,float,float)));

    // PauseMovie is a toggle: this call pauses, and the same call further down resumes.
    QMetaObject::invokeMethod(m_control.get(), "PauseMovie");
    QCOMPARE(m_control->property("State").toString(), u"Pause"_s);
    QTRY_COMPARE(states.size(), 1);
    QCOMPARE(states.at(0).at(0).toString(), u"Pause"_s);
    // the position settles, then no poll moves it
    QTRY_VERIFY(!progress.wait(300));
    // Read only after 300 ms without progress, since a position still under way at the pause could
    // come in later and make the comparison below fail.
    const float pausedAt = m_control->property("CurrentTime").toFloat();
    progress.clear();
    QVERIFY(!progress.wait(600));
    QCOMPARE(m_control->property("CurrentTime").toFloat(), pausedAt);

    QMetaObject::invokeMethod(m_control.get(), "PauseMovie");
    QTRY_COMPARE(states.last().at(0).toString(), u"Play"_s);
    // The Play state alone doesn't prove that the stream moves again, so the position has to get
    // 0.3 s further.
    QTRY_VERIFY_WITH_TIMEOUT(m_control->property("CurrentTime").toFloat() > pausedAt + 0.3f, 10000);
}

void TestReelpanePlayback::seeks_data()
{
    QTest::addColumn<bool>("overHttp");
    QTest::newRow("http") << true;
    QTest::newRow("file") << false;
}

void TestReelpanePlayback::seeks()
{
    QFETCH(bool, overHttp);
    startPlaying(overHttp ? m_media.url(u"test.flv"_s)
                          : QUrl::fromLocalFile(m_media.filePath(u"test.flv"_s)));
    // paused, only the seek can move the position
    QMetaObject::invokeMethod(m_control.get(), "PauseMovie");
    // Makes sure the seek to 3 has at least a second to cross, so reaching 2.9 can't be put down
    // to where the pause fell.
    QVERIFY(m_control->property("CurrentTime").toFloat() < 2.0f);
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "GotoTime", Q_ARG(int, 3)));
    QTRY_VERIFY_WITH_TIMEOUT(m_control->property("CurrentTime").toFloat() >= 2.9f, 10000);
    // The target is 3 s in a clip of four: landing a little early is accepted, but a jump to the
    // end is not.
    QVERIFY(m_control->property("CurrentTime").toFloat() < 3.3f);
    // Resumes from about 3 s, leaving roughly a second to play before Stop has to come.
    QMetaObject::invokeMethod(m_control.get(), "PauseMovie");
    QTRY_COMPARE_WITH_TIMEOUT(m_control->property("State").toString(), u"Stop"_s, 10000);
}

void TestReelpanePlayback::volumeReachesThePlayer()
{
    startPlaying(m_media.url(u"test.flv"_s));
    QObject *audio = movieObject(u"audio"_s);
    QVERIFY(audio);
    m_control->setProperty("Volume", 30);
    // The control counts volume to 100 and the player to 1, so 30 becomes 0.3. There is no wait
    // before the comparison: the value must arrive within the setProperty call.
    QCOMPARE(audio->property("volume").toFloat(), 0.3f);
    m_control->setProperty("Mute", true);
    QCOMPARE(audio->property("volume").toFloat(), 0.0f);
    // Muting sends 0 to the player but keeps the Volume setting, which comes back as 0.3 without
    // being set again.
    m_control->setProperty("Mute", false);
    QCOMPARE(audio->property("volume").toFloat(), 0.3f);
    // the stream went on playing through it all
    const float now = m_control->property("CurrentTime").toFloat();
    QTRY_VERIFY_WITH_TIMEOUT(m_control->property("CurrentTime").toFloat() > now, 5000);
}

void TestReelpanePlayback::fullScreenKeepsPlaying()
{
    startPlaying(m_media.url(u"test.flv"_s));
    m_control->setProperty("FullScreen", true);
    // Taken after the switch, so the next half second has to be played in full screen.
    const float entered = m_control->property("CurrentTime").toFloat();
    QTRY_VERIFY_WITH_TIMEOUT(m_control->property("CurrentTime").toFloat() > entered + 0.5f, 5000);
    m_control->setProperty("FullScreen", false);
    const float left = m_control->property("CurrentTime").toFloat();
    QTRY_VERIFY_WITH_TIMEOUT(m_control->property("CurrentTime").toFloat() > left + 0.3f, 5000);
    // The waits ask for about 1.1 s of play in all (0.3, 0.5 and 0.3), well short of the clip's
    // end, so Play is still the right state.
    QCOMPARE(m_control->property("State").toString(), u"Play"_s);
}

void TestReelpanePlayback::loadedBytesOnlyGrow_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("slow");
    QTest::newRow("http") << m_media.url(u"test.flv"_s) << false;
    // 40 % at once, then a tenth of the file a second: the buffer fills, then runs dry
    QTest::newRow("http, slower than playback") << m_media.url(u"slow/test.flv"_s) << true;
    QTest::newRow("file") << QUrl::fromLocalFile(m_media.filePath(u"test.flv"_s)) << false;
}

void TestReelpanePlayback::loadedBytesOnlyGrow()
{
    QFETCH(QUrl, url);
    QFETCH(bool, slow);
    const int size = int(QFileInfo(m_media.filePath(u"test.flv"_s)).size());
    QElapsedTimer clock;
    QList<int> loaded;
    // bytes reported beyond what the slow server can have sent by then
    QStringList overclaimed;
    QList<float> ahead;
    QList<float> positions;
    // The handlers write to this test's locals by reference. That works because cleanup destroys
    // the control, and its connections, as soon as the test returns.
    connect(m_control.get(), &Reelpane::ButterProgress, this,
            [&](int, int loadedBytes) {
                loaded << loadedBytes;
                // The server's 40 % plus a tenth for each second gone, with one second of slack.
                // At 2000 ms the limit is 0.4 + 3/10 = 0.7 of the file, so a report of 75 % would
                // be noted.
                const double sendable = (0.4 + (double(clock.elapsed()) / 1000.0 + 1.0) / 10.0) * size;
                if (slow && loadedBytes > sendable)
                    overclaimed << u"%1 at %2 ms"_s.arg(loadedBytes).arg(clock.elapsed());
            });
    connect(m_control.get(), &Reelpane::PlayProgress, this, [&](float, float current, float buffer) {
        // Both lists grow together here, so one index gives the position and the buffer of the
        // same event.
        positions << current;
        ahead << buffer;
    });
    // Started before the request, so the clock never runs behind the server's sending and the
    // limit can only be too generous.
    clock.start();
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "PlayMovie", Q_ARG(QString, url.toString())));
    // The slow row needs about 6 s to send its remaining 60 %, longer than the clip lasts, hence
    // the long timeout.
    QTRY_COMPARE_WITH_TIMEOUT(m_control->property("State").toString(), u"Stop"_s, 40000);
    QTRY_COMPARE(m_control->property("LoadedBytes").toInt(), size);
    // Judged here because a QVERIFY inside the handler would return from the handler alone.
    QVERIFY2(overclaimed.isEmpty(), qPrintable(overclaimed.join(u", "_s)));
    QCOMPARE(m_control->property("TotalBytes").toInt(), size);

    QVERIFY(!loaded.isEmpty());
    for (qsizetype i = 1; i < loaded.size(); ++i)
        QVERIFY2(loaded.at(i) > loaded.at(i - 1),
                 qPrintable(u"%1 after %2"_s.arg(loaded.at(i)).arg(loaded.at(i - 1))));
    QCOMPARE(loaded.last(), size);
    // seconds beyond the play position: never negative, never past the end of the media
    for (qsizetype i = 0; i < ahead.size(); ++i)
        QVERIFY2(ahead.at(i) >= 0.0f && positions.at(i) + ahead.at(i) <= 4.5f,
                 qPrintable(u"%1 s ahead at %2 s"_s.arg(ahead.at(i)).arg(positions.at(i))));
}

void TestReelpanePlayback::readingsWithoutALength_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("HEAD refused") << m_media.url(u"nohead/test.flv"_s);
    QTest::newRow("no Content-Length") << m_media.url(u"nolength/test.flv"_s);
}

// Without a length the bytes are unknown: both readings stay 0, and the video plays all the same.
void TestReelpanePlayback::readingsWithoutALength()
{
    QFETCH(QUrl, url);
    QSignalSpy bytes(m_control.get(), SIGNAL(ButterProgress(int,int)));
    QSignalSpy progress(m_control.get(), SIGNAL(PlayProgress(float,float,float)));
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "PlayMovie", Q_ARG(QString, url.toString())));
    QTRY_COMPARE_WITH_TIMEOUT(m_control->property("State").toString(), u"Stop"_s, 20000);
    // Shows that the clip really played on its way to Stop.
    QVERIFY(progress.size() >= 5);
    QCOMPARE(m_control->property("TotalBytes").toInt(), 0);
    QCOMPARE(m_control->property("LoadedBytes").toInt(), 0);
    // Not even an event carrying zeros is accepted.
    QCOMPARE(bytes.size(), 0);
}

// Q_OBJECT in a .cpp file needs the generated moc code included after the class, as the next line
// does.
QTEST_MAIN(TestReelpanePlayback)
#include "tst_reelpane_playback.moc"

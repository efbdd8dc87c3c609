// A viewer closed while its web server hangs mid-request (the server's process stopped with
// SIGSTOP): the engine is ended off the window thread, so another window of the program keeps
// painting, and the program still ends promptly. The viewer runs in a child process of the
// test, started as the program is, so its end is timed as a teacher meets it.

#include "IsolatedSettings.h"
#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "mediaengine/MediaEngine.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/MediaPlayerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Nanoseconds this thread has waited, ready to run, for a processor (Linux's schedstat).
qint64 waitedForProcessor()
{
    QFile stat(u"/proc/thread-self/schedstat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() : 0;
}

// A window that asks to be painted all the time and keeps the longest gap between its paints,
// as the main window beside the viewer would show a frozen window thread. Time the thread was
// ready but the loaded machine ran others (tests run six a core) is not the program's, and is
// left out of the gap; the gap as the clock saw it is kept beside.
class PaintClock : public QWidget
{
public:
    PaintClock()
    {
        resize(120, 80);
        connect(&m_ticks, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        m_ticks.start(4);
    }
    void restart()
    {
        m_longestGap = m_longestSeen = 0;
        m_sinceLast.start();
        m_waited = waitedForProcessor();
    }
    // what the window thread kept the window from painting, and the gap as seen
    qint64 longestGap() { return qMax(m_longestGap, lastGap().first); }
    qint64 longestSeen() { return qMax(m_longestSeen, lastGap().second); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), (m_painted++ % 2) ? Qt::darkBlue : Qt::darkGreen);
        if (!m_sinceLast.isValid())
            return;
        const auto [gap, seen] = lastGap();
        m_longestGap = qMax(m_longestGap, gap);
        m_longestSeen = qMax(m_longestSeen, seen);
        m_sinceLast.restart();
        m_waited = waitedForProcessor();
    }

private:
    std::pair<qint64, qint64> lastGap() const
    {
        const qint64 seen = m_sinceLast.elapsed();
        return {seen - (waitedForProcessor() - m_waited) / 1000000, seen};
    }

    QTimer m_ticks;
    QElapsedTimer m_sinceLast;
    qint64 m_waited = 0;
    qint64 m_longestGap = 0;
    qint64 m_longestSeen = 0;
    int m_painted = 0;
};

// Seconds the viewer's stream has played, by the component that shows it.
double playedSeconds(const Fo *fo)
{
    if (const QWidget *control = fo->reelpane() ? fo->reelpane()->control() : nullptr)
        return control->property("CurrentTime").toDouble();
    if (const MediaPlayerView *view = fo->mediaPlayer() ? fo->mediaPlayer()->mediaPlayer() : nullptr)
        return double(view->player()->position()) / 1000.0;
    return 0.0;
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The child: opens the viewer on baseUrl + name, says PLAYING once the stream has played a
// second, closes the viewer on CLOSE from its input, watches the clock's paints for the
// milliseconds given, then says the longest gap between them and whether the viewer went,
// and ends.
int viewerChild(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // as the program runs
    QApplication app(argc, argv);
    IsolatedSettings isolated;
    if (!isolated.ok()) {
        say("NO PRIVATE SETTINGS");
        return 1;
    }
    Settings settings;
    settings.UploadBaseUrl = QString::fromUtf8(argv[2]);
    PaintClock clock;
    clock.show();
    QPointer<Fo> fo = new Fo(ViewerContext{&settings}, QString::fromUtf8(argv[3]));
    fo->show();

    QTimer playing;
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    QObject::connect(&playing, &QTimer::timeout, &app, [&] {
        if (playedSeconds(fo) > 1.0) {
            playing.stop();
            say("PLAYING");
        } else if (sinceOpen.elapsed() > 30000) {
            say("NOT PLAYING");
            app.exit(1);
        }
    });
    playing.start(50);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64] = {};
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0 || qstrncmp(line, "CLOSE", 5) != 0) {
            app.exit(1);
            return;
        }
        input.setEnabled(false);
        clock.restart();
        fo->close();
        QTimer::singleShot(std::atoi(argv[4]), &app, [&] {
            say("GAP " + QByteArray::number(clock.longestGap()) + " SEEN "
                + QByteArray::number(clock.longestSeen()) + " GONE " + QByteArray::number(fo.isNull()));
            app.quit();
        });
    });
    return app.exec();
}

QByteArray readLine(QProcess &process, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!process.canReadLine() && process.state() == QProcess::Running && waited.elapsed() < milliseconds)
        process.waitForReadyRead(int(qMax<qint64>(1, milliseconds - waited.elapsed())));
    return process.readLine().trimmed();
}

// Whatever the test's outcome, the server goes on and the child goes.
struct Cleanup
{
    qint64 server;
    QProcess &child;
    ~Cleanup()
    {
        ::kill(pid_t(server), SIGCONT);
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
    }
};

} // namespace

class TestViewerTeardown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closingWhileTheServerHangs_data();
    void closingWhileTheServerHangs();

private:
    UploadServer m_server;
};

void TestViewerTeardown::initTestCase()
{
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(TestMedia::flv(m_server.folder(), u"第一课 lesson.flv"_s, 20).isEmpty());
    QVERIFY(TestMedia::mp4(m_server.folder(), u"课堂 clip.mp4"_s, 20).isEmpty());
}

void TestViewerTeardown::closingWhileTheServerHangs_data()
{
    QTest::addColumn<QString>("name");
    // how long the window is watched after the close; at once, the program ends while the
    // engine still ends, and its end waits for that
    QTest::addColumn<int>("watchedMs");
    QTest::newRow("FLV, the video control") << u"第一课 lesson.flv"_s << 1000;
    QTest::newRow("MP4, the media player") << u"课堂 clip.mp4"_s << 1000;
    QTest::newRow("MP4, the program ends at once") << u"课堂 clip.mp4"_s << 0;
}

void TestViewerTeardown::closingWhileTheServerHangs()
{
    QFETCH(QString, name);
    QFETCH(int, watchedMs);
    // the server sends 40 % at once and the rest slowly: when it stops, a read is under way
    QUrl slow(m_server.uploadBaseUrl());
    slow.setPath(u"/slow"_s + slow.path());

    QProcess child;
    Cleanup cleanup{m_server.processId(), child};
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {u"--viewer"_s, slow.toString(), name, QString::number(watchedMs)});
    QVERIFY(child.waitForStarted(10000));
    QCOMPARE(readLine(child, 40000), "PLAYING");

    QCOMPARE(::kill(pid_t(m_server.processId()), SIGSTOP), 0);
    child.write("CLOSE\n");
    const QList<QByteArray> said = readLine(child, watchedMs + 10000).split(' ');
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    QCOMPARE(said.size(), 6);
    QCOMPARE(said[0], "GAP");
    QCOMPARE(said[2], "SEEN");
    QCOMPARE(said[4], "GONE");
    QCOMPARE(said[5], "1");
    const int gap = said[1].toInt();
    QVERIFY2(child.waitForFinished(10000), "the program did not end");
    const qint64 ending = sinceQuit.elapsed();
    qInfo("longest gap between paints %d ms (%d ms as seen, with the waits for a processor); "
          "the program ended %lld ms after its event loop", gap, said[3].toInt(), ending);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(gap < 100, qPrintable(u"the window froze for %1 ms"_s.arg(gap)));
    QVERIFY2(ending < 3000, qPrintable(u"the program took %1 ms to end"_s.arg(ending)));
}

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--viewer") == 0)
        return viewerChild(argc, argv);
    QApplication app(argc, argv);
    TestViewerTeardown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewer_teardown.moc"

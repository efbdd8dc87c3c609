// Video under strain, as a class uses it: many openings of FLV and MP4 lessons over HTTP and
// from files, in the viewer and in the control alone, each to be moving within 5 s; viewers
// closed at any moment, which must return at once; the picture read back while it plays; and
// hundreds of full-screen switches at random moments (while the stream starts, while paused,
// two a few milliseconds apart), after which the stream still plays. Runs under Xvfb on the
// default (OpenGL) Quick backend; the random moments come from a fixed seed.
//
// Two ways a host can be set up: by default each move into or out of full screen builds the
// control's movie anew (its stream carried over); with --shared-contexts, as the program
// starts, OpenGL contexts are shared and the movie stays as it is.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "mediaengine/MediaEngine.h"
#include "videoctl/host/ComponentFactory.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/MediaPlayerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Openings = 200;
constexpr int Switches = 300;
// closing a viewer or a control, whatever it is doing, takes no longer than this
constexpr qint64 CloseLimitMs = 1000;

// The engine that draws the control's pictures, inside its player movie. The control's library
// carries its own copy of the engine's class, so it is known here by its properties alone.
QObject *controlEngine(QWidget *control)
{
    auto *quick = control ? control->findChild<QQuickWidget *>() : nullptr;
    // in full screen the player lies in the control's full-screen window
    for (QWidget *window : QApplication::topLevelWidgets())
        if (control && !quick && window->isVisible() && window->objectName() == u"Form1"_s)
            quick = window->findChild<QQuickWidget *>();
    return quick && quick->rootObject() ? quick->rootObject()->findChild<QObject *>(u"ns"_s) : nullptr;
}

// Runs the event loop until done() or the limit; whether done() came true.
bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

int framesOf(QObject *engine)
{
    return engine ? engine->property("framesShown").toInt() : -1;
}

qint64 positionOf(QObject *engine)
{
    return engine ? engine->property("position").toLongLong() : -1;
}

// A picture that moves: several pictures drawn and the position past where it was first seen.
bool movesWithin(const std::function<QObject *()> &engine, int limitMs)
{
    qint64 firstPosition = -1;
    int firstFrames = -1;
    return waitUntil([&] {
        QObject *e = engine();
        if (framesOf(e) <= 0)
            return false;
        if (firstFrames < 0) {
            firstFrames = framesOf(e);
            firstPosition = positionOf(e);
        }
        return framesOf(e) >= firstFrames + 3 && positionOf(e) > firstPosition;
    }, limitMs);
}

} // namespace

class ViewerStress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void manyOpeningsEachMoveAndClose();
    void fullScreenSwitchesAtRandomMoments();

private:
    // One opening; returns what went wrong, or nothing.
    QString openOnce(int index);

    std::unique_ptr<IsolatedSettings> m_private;
    UploadServer m_server;
    Settings m_overHttp;
    Settings m_fromFiles;
    QRandomGenerator m_random{20261217};
};

void ViewerStress::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs under xvfb-run");
    m_private = std::make_unique<IsolatedSettings>();
    QVERIFY(m_private->ok());
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(TestMedia::flv(m_server.folder(), u"第一课.flv"_s, 8).isEmpty());
    QVERIFY(TestMedia::mp4(m_server.folder(), u"实验 clip.mp4"_s, 8).isEmpty());
    QVERIFY(TestMedia::flv(m_server.folder(), u"long.flv"_s, 120).isEmpty());
    m_overHttp.UploadBaseUrl = m_server.uploadBaseUrl();
    m_fromFiles.UploadBaseUrl = QUrl::fromLocalFile(m_server.folder() + u"/"_s).toString();
    // the viewer registers the control beside the program on its first FLV
    const QString library = QCoreApplication::applicationDirPath() + u"/Reelkit"_s;
    QVERIFY(ComponentFactory::registerLibrary(library));
}

QString ViewerStress::openOnce(int index)
{
    const bool flv = index % 2 == 0;
    const bool http = (index / 2) % 2 == 0;
    // the control alone only plays Flash video; every fourth FLV opening uses it
    const bool alone = flv && (index / 4) % 2 == 1;
    const Settings &settings = http ? m_overHttp : m_fromFiles;
    const QString name = flv ? u"第一课.flv"_s : u"实验 clip.mp4"_s;
    const QString what = u"opening %1 (%2, %3, %4)"_s.arg(index).arg(name, http ? u"http"_s : u"file"_s,
                                                           alone ? u"control alone"_s : u"viewer"_s);

    std::unique_ptr<QWidget> window;
    std::function<QObject *()> engine;
    if (alone) {
        window = std::make_unique<QWidget>();
        window->resize(480, 360);
        auto control = ComponentFactory::createControl(ReelpaneSlot::ProgId, window.get());
        if (!control)
            return what + u": "_s + control.message();
        control.value()->resize(480, 360);
        window->show();
        const QUrl address(settings.UploadBaseUrl + QString::fromLatin1(QUrl::toPercentEncoding(name)));
        QMetaObject::invokeMethod(control.value(), "PlayMovie", Q_ARG(QString, address.toString()));
        QPointer<QWidget> pane = control.value();
        engine = [pane] { return controlEngine(pane); };
    } else {
        auto fo = std::make_unique<Fo>(ViewerContext{&settings}, name);
        fo->resize(480, 360);
        fo->show();
        Fo *viewer = fo.get();
        if (flv)
            engine = [viewer] { return controlEngine(viewer->reelpane()->control()); };
        else
            engine = [viewer]() -> QObject * {
                MediaPlayerView *view = viewer->mediaPlayer()->mediaPlayer();
                return view ? view->player() : nullptr;
            };
        window = std::move(fo);
    }

    // one opening in ten is closed at a random moment before it had a chance to play
    const bool closeEarly = m_random.bounded(10) == 0;
    QString fault;
    if (closeEarly) {
        QTest::qWait(int(m_random.bounded(300)));
    } else {
        if (!movesWithin(engine, 5000)) {
            QObject *e = engine();
            fault = what + u": no moving picture within 5 s (%1 pictures, at %2 ms, status %3)"_s
                               .arg(framesOf(e)).arg(positionOf(e))
                               .arg(e ? e->property("mediaStatus").toInt() : -1);
        }
        // every fifth: the picture read back while it plays
        if (fault.isEmpty() && index % 5 == 0 && distinctColours(window->grab().toImage()) < 6)
            fault = what + u": the grabbed picture is blank"_s;
        QTest::qWait(int(m_random.bounded(200)));
    }
    QElapsedTimer closing;
    closing.start();
    window.reset();
    const qint64 closeMs = closing.elapsed();
    if (fault.isEmpty() && closeMs > CloseLimitMs)
        fault = what + u": closing took %1 ms"_s.arg(closeMs);
    return fault;
}

void ViewerStress::manyOpeningsEachMoveAndClose()
{
    QStringList faults;
    QElapsedTimer clock;
    clock.start();
    const int openings = qEnvironmentVariableIntValue("VAT_STRESS_OPENINGS") > 0
        ? qEnvironmentVariableIntValue("VAT_STRESS_OPENINGS") : Openings;
    for (int i = 0; i < openings; ++i) {
        const QString fault = openOnce(i);
        if (!fault.isEmpty()) {
            qInfo("%s", qPrintable(fault));
            faults << fault;
        }
        if (i % 20 == 19)
            qInfo("%d openings in %.1f s", i + 1, double(clock.elapsed()) / 1000.0);
    }
    qInfo("%d openings in %.1f s, %d faults", openings, double(clock.elapsed()) / 1000.0, int(faults.size()));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
}

void ViewerStress::fullScreenSwitchesAtRandomMoments()
{
    QWidget host;
    host.resize(480, 360);
    auto control = ComponentFactory::createControl(ReelpaneSlot::ProgId, &host);
    QVERIFY(control);
    QWidget *pane = control.value();
    pane->resize(480, 360);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QString clip = m_server.uploadBaseUrl() + u"long.flv"_s;
    QMetaObject::invokeMethod(pane, "PlayMovie", Q_ARG(QString, clip));

    QStringList faults;
    const auto checkMoving = [&](const QString &when) {
        // paused is paused: the check plays it on first
        if (pane->property("State").toString() == u"Pause"_s)
            QMetaObject::invokeMethod(pane, "PauseMovie");
        if (!movesWithin([pane] { return controlEngine(pane); }, 5000)) {
            QObject *e = controlEngine(pane);
            faults << u"stalled %1 (state %2, at %3 s; engine: %4 pictures, status %5, playing %6, at %7 ms)"_s
                          .arg(when, pane->property("State").toString())
                          .arg(pane->property("CurrentTime").toFloat()).arg(framesOf(e))
                          .arg(e ? e->property("mediaStatus").toInt() : -1)
                          .arg(e ? e->property("playbackState").toInt() : -1).arg(positionOf(e));
        }
    };

    for (int i = 0; i < Switches; ++i) {
        switch (m_random.bounded(6)) {
        case 0:
            // while the stream starts
            QMetaObject::invokeMethod(pane, "PlayMovie", Q_ARG(QString, clip));
            break;
        case 1:
            QMetaObject::invokeMethod(pane, "PauseMovie");
            break;
        default:
            break;
        }
        pane->setProperty("FullScreen", !pane->property("FullScreen").toBool());
        // now and then a second switch a few milliseconds after the first
        if (m_random.bounded(4) == 0) {
            QTest::qWait(int(m_random.bounded(2, 8)));
            pane->setProperty("FullScreen", !pane->property("FullScreen").toBool());
        }
        QTest::qWait(int(m_random.bounded(250)));
        if (i % 50 == 49)
            checkMoving(u"after switch %1"_s.arg(i + 1));
    }
    if (pane->property("FullScreen").toBool())
        pane->setProperty("FullScreen", false);
    checkMoving(u"at the end"_s);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));

    QElapsedTimer closing;
    closing.start();
    delete pane;
    QVERIFY2(closing.elapsed() <= CloseLimitMs, qPrintable(QString::number(closing.elapsed())));
}

int main(int argc, char **argv)
{
    std::vector<char *> args = takeSharedContextsFlag(argc, argv);
    QApplication app(argc, argv);
    ViewerStress test;
    return QTest::qExec(&test, int(args.size()), args.data());
}

#include "viewer_stress.moc"

// The picture a teacher sees in the control, measured on the default (OpenGL) Quick backend
// under Xvfb: a video keeps its shape in the window and in full screen, drawn as large as its
// display (the control, the screen, or the share of them setDims gives) allows, with bars in the
// control's background colour; the last picture stays after the end; switching full screen neither asks the server again nor
// stops the clock.
//
// By default OpenGL contexts are shared, as the program starts; with --separate-contexts every
// move into or out of full screen builds the movie anew (its stream carried over).

#include "Form1.h"
#include "OleColor.h"
#include "Reelpane.h"
#include "DiscPicture.h"
#include "ReelkitTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// OLE colour (0x00BBGGRR) of the control's background in these tests: dark blue.
constexpr uint BackColour = 0x00804000;

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24
        && qAbs(a.blue() - b.blue()) < 24;
}

// The disc's box once the picture shows it whole (its centre red); null if it never did.
QRect waitForDisc(const std::function<QImage()> &grab, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    do {
        const QImage image = grab();
        const QRect box = discBox(image);
        if (box.width() > 20 && box.height() > 20 && isDisc(image.pixelColor(box.center())))
            return box;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return {};
}

// The widget's picture with the logo caption (red and yellow letters) painted out.
QImage grabPicture(QWidget *shown)
{
    QImage image = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QWidget *logo = shown->findChild<QWidget *>(u"Logo1"_s)) {
        QPainter painter(&image);
        painter.fillRect(QRect(logo->mapTo(shown, QPoint(0, 0)), logo->size()), Qt::black);
    }
    return image;
}

} // namespace

namespace {
// without shared OpenGL contexts every switch builds the movie anew
bool moviesRebuilt = false;
} // namespace

class TestReelpanePicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsTheVideoShape_data();
    void keepsTheVideoShape();
    void lastPictureStaysAfterTheEnd_data();
    void lastPictureStaysAfterTheEnd();
    void switchesAskTheServerNothing();

private:
    // A control in a host window of its own, shown, its background dark blue.
    Reelpane *showControl(QWidget &host, QSize size);

    std::unique_ptr<IsolatedSettings> m_settings;
    MediaServer m_media;
};

void TestReelpanePicture::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs under xvfb-run");
    m_settings = std::make_unique<IsolatedSettings>();
    QVERIFY(m_settings->ok());
    QString problem = m_media.start(1);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const auto &[name, size, seconds] : {std::tuple{u"wide.flv"_s, QSize(640, 360), 30},
                                              std::tuple{u"four-three.flv"_s, QSize(480, 360), 30},
                                              std::tuple{u"portrait.flv"_s, QSize(360, 640), 30},
                                              std::tuple{u"short-wide.flv"_s, QSize(640, 360), 3}}) {
        problem = m_media.addCircleClip(name, size, seconds);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

Reelpane *TestReelpanePicture::showControl(QWidget &host, QSize size)
{
    auto *control = new Reelpane(&host);
    control->setBackColor(BackColour);
    control->resize(size);
    host.resize(size);
    host.show();
    return QTest::qWaitForWindowExposed(&host) ? control : nullptr;
}

void TestReelpanePicture::keepsTheVideoShape_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QSize>("clipSize");
    QTest::addColumn<bool>("fullScreen");
    // the video display in stage pixels (240 x 200 the whole stage); empty: as the movie sets it
    QTest::addColumn<QSize>("dims");
    for (const bool full : {false, true}) {
        const char *where = full ? "full screen" : "window";
        QTest::addRow("16:9, %s", where) << u"wide.flv"_s << QSize(640, 360) << full << QSize();
        QTest::addRow("4:3, %s", where) << u"four-three.flv"_s << QSize(480, 360) << full << QSize();
        QTest::addRow("portrait, %s", where) << u"portrait.flv"_s << QSize(360, 640) << full << QSize();
    }
    QTest::addRow("16:9, window, display on the left half")
        << u"wide.flv"_s << QSize(640, 360) << false << QSize(120, 200);
    QTest::addRow("4:3, full screen, display on the upper half")
        << u"four-three.flv"_s << QSize(480, 360) << true << QSize(240, 100);
}

void TestReelpanePicture::keepsTheVideoShape()
{
    QFETCH(QString, clip);
    QFETCH(QSize, clipSize);
    QFETCH(bool, fullScreen);
    QFETCH(QSize, dims);
    QWidget host;
    // wider than the stage's 6:5, as the viewer's place is
    Reelpane *control = showControl(host, QSize(640, 400));
    QVERIFY(control);
    if (!dims.isEmpty())
        control->InvokePlayer(u"setDims"_s, {dims.width(), dims.height()});
    control->PlayMovie(m_media.url(clip).toString());
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > 0.5f, 15000);
    QWidget *shown = control;
    if (fullScreen) {
        control->setFullScreen(true);
        QVERIFY(QTest::qWaitForWindowExposed(control->fullScreenWindow()));
        shown = control->fullScreenWindow();
    }
    // the stage spans the control, or the whole screen; the display is its share of it
    const QSize player = fullScreen ? control->screen()->geometry().size() : control->size();
    const QSize stageShare = dims.isEmpty() ? QSize(240, 200) : dims;
    const QRect display(0, 0, player.width() * stageShare.width() / 240,
                        player.height() * stageShare.height() / 200);
    const QRect expected = fittedIn(clipSize, display);

    const QRect box = waitForDisc([shown] { return grabPicture(shown); }, 10000);
    QVERIFY2(box.isValid(), "the disc was never shown");
    const double ratio = double(box.width()) / double(box.height());
    qInfo("%s: the disc is %d x %d, width / height %.3f", QTest::currentDataTag(), box.width(),
          box.height(), ratio);
    QVERIFY2(qAbs(ratio - 1.0) <= 0.02, qPrintable(u"width / height of the disc: %1 (%2 x %3)"_s
                                                       .arg(ratio).arg(box.width()).arg(box.height())));
    // as large as the display allows: it spans the display's width or its height
    const QImage image = grabPicture(shown);
    const QRect picture = pictureBox(image);
    qInfo("%s: the picture spans %d,%d to %d,%d; expected %d,%d to %d,%d", QTest::currentDataTag(),
          picture.left(), picture.top(), picture.right(), picture.bottom(), expected.left(),
          expected.top(), expected.right(), expected.bottom());
    QVERIFY2(sameBox(picture, expected, 3),
             qPrintable(u"the picture spans %1,%2 to %3,%4, not %5,%6 to %7,%8"_s
                            .arg(picture.left()).arg(picture.top()).arg(picture.right())
                            .arg(picture.bottom()).arg(expected.left()).arg(expected.top())
                            .arg(expected.right()).arg(expected.bottom())));
    // whatever the video does not cover is the control's background
    const QColor back = OleColor::toQColor(BackColour);
    QVERIFY2(near(image.pixelColor(2, 2), back), qPrintable(image.pixelColor(2, 2).name()));
    QVERIFY2(near(image.pixelColor(image.width() - 3, image.height() - 3), back),
             qPrintable(image.pixelColor(image.width() - 3, image.height() - 3).name()));
    control->StopMovie();
}

void TestReelpanePicture::lastPictureStaysAfterTheEnd_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("ends in the window, then full screen") << false;
    QTest::newRow("ends in full screen, then the window") << true;
}

void TestReelpanePicture::lastPictureStaysAfterTheEnd()
{
    QFETCH(bool, fullScreen);
    QWidget host;
    Reelpane *control = showControl(host, QSize(480, 400));
    QVERIFY(control);
    const auto shown = [control]() -> QWidget * {
        return control->FullScreen() ? static_cast<QWidget *>(control->fullScreenWindow()) : control;
    };
    // for a second, every look finds the last picture and the time at the end
    const auto lastPictureStays = [&] {
        QDeadlineTimer watch(1000);
        int looks = 0;
        while (!watch.hasExpired()) {
            const QImage image = grabPicture(shown());
            const QRect box = discBox(image);
            QVERIFY2(box.width() > 20 && isDisc(image.pixelColor(box.center())),
                     qPrintable(u"look %1 after the end shows no picture"_s.arg(looks)));
            QVERIFY2(control->CurrentTime() > 2.5f, qPrintable(QString::number(control->CurrentTime())));
            QCOMPARE(control->State(), u"Stop"_s);
            ++looks;
            QTest::qWait(100);
        }
        QVERIFY(looks >= 5);
    };

    control->PlayMovie(m_media.url(u"short-wide.flv"_s).toString());
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > 0.3f, 15000);
    if (fullScreen) {
        control->setFullScreen(true);
        QVERIFY(QTest::qWaitForWindowExposed(control->fullScreenWindow()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(control->State(), u"Stop"_s, 15000);
    lastPictureStays();
    if (QTest::currentTestFailed())
        return;
    // into or out of full screen after the end: the picture goes along
    control->setFullScreen(!fullScreen);
    if (!fullScreen)
        QVERIFY(QTest::qWaitForWindowExposed(control->fullScreenWindow()));
    QTRY_COMPARE(control->FullScreen(), !fullScreen);
    // a movie built anew takes the stream over first, at its end
    if (moviesRebuilt)
        QVERIFY2(waitForDisc([&] { return grabPicture(shown()); }, 10000).isValid(),
                 "the rebuilt movie never showed the last picture");
    lastPictureStays();
    if (QTest::currentTestFailed())
        return;

    // playing again starts from the beginning, where it is
    control->PlayMovie(control->Movie());
    QTRY_VERIFY_WITH_TIMEOUT(control->State() == u"Play"_s && control->CurrentTime() < 1.0f, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > 1.0f, 10000);
    QVERIFY(waitForDisc([&] { return grabPicture(shown()); }, 5000).isValid());
}

void TestReelpanePicture::switchesAskTheServerNothing()
{
    QWidget host;
    Reelpane *control = showControl(host, QSize(480, 400));
    QVERIFY(control);
    control->PlayMovie(m_media.url(u"wide.flv"_s).toString());
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > 1.0f, 15000);
    // the engine has what it asked for once the clip plays: a HEAD and a GET
    const qsizetype asked = m_media.requests().size();
    QVERIFY(asked > 0);

    for (int i = 0; i < 10; ++i) {
        for (const bool full : {true, false}) {
            const float before = control->CurrentTime();
            control->setFullScreen(full);
            if (full)
                QVERIFY(QTest::qWaitForWindowExposed(control->fullScreenWindow()));
            QTRY_COMPARE(control->FullScreen(), full);
            // the clock goes on at once, not after a reload
            QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > before + 0.2f, 2000);
        }
    }
    const QStringList requests = m_media.requests();
    QVERIFY2(requests.size() == asked,
             qPrintable(u"%1 requests more: %2"_s.arg(requests.size() - asked).arg(requests.mid(asked).join(u", "_s))));
    QCOMPARE(control->State(), u"Play"_s);
}

int main(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    const auto separate = std::find_if(args.begin(), args.end(), [](const char *a) {
        return qstrcmp(a, "--separate-contexts") == 0;
    });
    moviesRebuilt = separate != args.end();
    if (moviesRebuilt)
        args.erase(separate);
    else
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestReelpanePicture test;
    return QTest::qExec(&test, int(args.size()), args.data());
}

#include "tst_reelpane_picture.moc"

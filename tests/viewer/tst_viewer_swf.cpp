// A Flash movie in the viewer: Ruffle in a web view gets the movie's bytes through the
// program's own scheme, from an http:// and a file:// address alike, and paints its frames.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/flash/FlashPlayer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

class TestViewerSwf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsTheMovie_data();
    void loadsTheMovie();
    void paintsItsFrames();

private:
    UploadServer m_server;
};

void TestViewerSwf::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs under xvfb-run");
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(TestMedia::swf(m_server.folder(), u"课件 #2.swf"_s, 6).isEmpty());
}

void TestViewerSwf::loadsTheMovie_data()
{
    QTest::addColumn<bool>("overHttp");
    QTest::newRow("http://") << true;
    QTest::newRow("file://") << false;
}

void TestViewerSwf::loadsTheMovie()
{
    QFETCH(bool, overHttp);
    Settings settings;
    settings.UploadBaseUrl = overHttp ? m_server.uploadBaseUrl()
                                      : QUrl::fromLocalFile(m_server.folder() + u'/').toString();
    Fo fo(ViewerContext{&settings}, u"课件 #2.swf"_s);
    QSignalSpy metadata(fo.flashPlayer(), &FlashPlayer::metadataReceived);
    QSignalSpy failed(fo.flashPlayer(), &FlashPlayer::failed);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    QCOMPARE(fo.address().scheme(), overHttp ? u"http"_s : u"file"_s);

    QVERIFY2(metadata.wait(60000), qPrintable(fo.flashPlayer()->noticeText()));
    QVERIFY(failed.isEmpty());
    const QVariantMap movie = metadata.first().first().toMap();
    QCOMPARE(movie.value(u"width"_s).toInt(), 320);
    QCOMPARE(movie.value(u"height"_s).toInt(), 240);
    QCOMPARE(movie.value(u"frameRate"_s).toInt(), 25);
    QCOMPARE(movie.value(u"numFrames"_s).toInt(), 150);
}

void TestViewerSwf::paintsItsFrames()
{
    Settings settings;
    settings.UploadBaseUrl = m_server.uploadBaseUrl();
    Fo fo(ViewerContext{&settings}, u"课件 #2.swf"_s);
    fo.resize(640, 480);
    QSignalSpy metadata(fo.flashPlayer(), &FlashPlayer::metadataReceived);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    QVERIFY(metadata.wait(60000));
    QWebEngineView *view = fo.flashPlayer()->view();
    QVERIFY(view);
    QCOMPARE(view->size(), QSize(640, 480));
    // the test pattern's colour bars, not a blank page
    QImage frame;
    QTRY_VERIFY_WITH_TIMEOUT((frame = view->grab().toImage(), distinctColours(frame) > 6), 20000);
    // "ShowAll": the 4:3 stage fills the 4:3 window with no bars at the sides
    QVERIFY(frame.pixelColor(4, 240) != QColor(Qt::black) || frame.pixelColor(636, 240) != QColor(Qt::black));
}

QTEST_MAIN(TestViewerSwf)
#include "tst_viewer_swf.moc"

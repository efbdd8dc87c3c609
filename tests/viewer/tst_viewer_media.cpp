// The media player's place: an MP4 and an MP3 play with working controls (pause, seek,
// volume, mute, full screen and Esc); a PNG and a PDF show in the same place instead. A stream
// that ends before its length is said there, not taken for its end.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "mediaengine/MediaEngine.h"
#include "viewer/Fo.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/MediaPlayerView.h"
#include "viewer/PlaybackBar.h"
#include "viewer/media/PdfPane.h"
#include "viewer/media/PictureView.h"
#include "viewer/media/VideoSurface.h"

#include <QLabel>
#include <QPdfView>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Fetches media files from a local upload server and checks what Fo shows for them, from the
// user's controls down to the engine's state. The server, its sample files and the settings
// holding its address are made once in initTestCase and shared by the tests after it. Those that
// need a window build their own Fo from a file name, show it, wait for exposure and then reach
// through the MediaPane to the player, picture or PDF. Loading and playback run on the event loop,
// so their results are polled with a time limit.
class TestViewerMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mp4PlaysPausesAndSeeks();
    void volumeMuteAndFullScreen();
    void mp3Plays();
    void pictureShowsScaledToFit();
    void pdfShowsWithPageNavigation();
    // Qt Test runs the function with the _data suffix first, then calls the test once for each row
    // it added.
    void failuresShowInPlace_data();
    void failuresShowInPlace();
    void streamEndingShortIsSaid_data();
    void streamEndingShortIsSaid();
    void clockText();

private:
    UploadServer m_server;
    // Viewers receive its address through ViewerContext, so it has to outlive each Fo.
    Settings m_settings;
};

void TestViewerMedia::initTestCase()
{
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Later checks depend on these sizes: the 8 seconds give the " / 00:08" label and the 7900 to
    // 8100 ms range, and the PDF's 3 pages give the page labels.
    QVERIFY(TestMedia::mp4(m_server.folder(), u"课堂 clip.mp4"_s, 8).isEmpty());
    QVERIFY(TestMedia::mp3(m_server.folder(), u"song.mp3"_s, 5).isEmpty());
    QVERIFY(TestMedia::png(m_server.folder(), u"板书 #1.png"_s).isEmpty());
    QVERIFY(TestMedia::pdf(m_server.folder(), u"讲义.pdf"_s, 3).isEmpty());
    // An existing file with a picture's extension but plain text inside makes decoding fail, not
    // the download. The QFile flushes and closes when this function returns, before the first test
    // asks for it.
    QFile broken(m_server.filePath(u"broken.png"_s));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    QFile brokenVideo(m_server.filePath(u"坏的.mp4"_s));
    QVERIFY(brokenVideo.open(QIODevice::WriteOnly));
    brokenVideo.write(QByteArray("\0\0\0\x18" "ftypmp42 this is not a video").repeated(500));
    m_settings.UploadBaseUrl = m_server.uploadBaseUrl();
}

void TestViewerMedia::mp4PlaysPausesAndSeeks()
{
    Fo fo(ViewerContext{&m_settings}, u"课堂 clip.mp4"_s);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    MediaPlayerView *view = fo.mediaPlayer()->mediaPlayer();
    QVERIFY(view);
    MediaEngine *player = view->player();
    QCOMPARE(player->source(), fo.address());

    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), MediaEngine::PlayingState, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1000, 15000);
    auto *seek = view->findChild<QSlider *>(u"seek"_s);
    auto *times = view->findChild<QLabel *>(u"times"_s);
    // The bar counts in milliseconds, so a slider position is also a playback position. The
    // comparison comes after playback has passed one second, when the length is known.
    QCOMPARE(seek->maximum(), int(player->duration()));
    QVERIFY(player->duration() >= 7900 && player->duration() <= 8100);
    QTRY_VERIFY(times->text().endsWith(u" / 00:08"_s));

    auto *playPause = view->findChild<QToolButton *>(u"playPause"_s);
    QCOMPARE(playPause->toolTip(), u"暂停"_s);
    playPause->click();
    QTRY_COMPARE(player->playbackState(), MediaEngine::PausedState);
    QCOMPARE(playPause->toolTip(), u"播放"_s);
    const qint64 paused = player->position();
    QTest::qWait(700);
    // Had playback gone on, the 700 ms wait would have moved the position by about that much; 100
    // ms allows for a late update.
    QVERIFY(qAbs(player->position() - paused) < 100);

    // seeking with the bar, while paused, lands where it was let go
    seek->setSliderDown(true);
    // Holding the slider down, moving it and letting go emits Qt's pressed, moved and released
    // signals, as a drag does. A plain setValue would emit only valueChanged.
    seek->setSliderPosition(5000);
    seek->setSliderDown(false);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->position() - 5000) < 300, 10000);
    QTRY_VERIFY(times->text().startsWith(u"00:05"_s));

    playPause->click();
    QTRY_COMPARE(player->playbackState(), MediaEngine::PlayingState);
    // The seek may have landed as late as 5300 ms, so passing 5800 shows that playback really
    // resumed.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 5800, 10000);
}

void TestViewerMedia::volumeMuteAndFullScreen()
{
    Fo fo(ViewerContext{&m_settings}, u"课堂 clip.mp4"_s);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    MediaPlayerView *view = fo.mediaPlayer()->mediaPlayer();
    view->findChild<QSlider *>(u"volume"_s)->setValue(30);
    // The slider's 30 becomes the engine's 0.3; QCOMPARE compares floats with a small tolerance.
    QCOMPARE(view->player()->volume(), 0.3f);
    auto *mute = view->findChild<QToolButton *>(u"mute"_s);
    mute->click();
    QVERIFY(view->player()->isMuted());
    mute->click();
    QVERIFY(!view->player()->isMuted());

    view->findChild<QToolButton *>(u"fullScreen"_s)->click();
    QTRY_VERIFY(view->video()->isFullScreen());
    QTest::keyClick(view->video(), Qt::Key_Escape);
    QTRY_VERIFY(!view->video()->isFullScreen());
}

void TestViewerMedia::mp3Plays()
{
    Fo fo(ViewerContext{&m_settings}, u"song.mp3"_s);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    MediaEngine *player = fo.mediaPlayer()->mediaPlayer()->player();
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1000, 15000);
    // The song lasts 5 seconds, so just past the first one it should still be playing.
    QCOMPARE(player->playbackState(), MediaEngine::PlayingState);
}

void TestViewerMedia::pictureShowsScaledToFit()
{
    Fo fo(ViewerContext{&m_settings}, u"板书 #1.png"_s);
    // The size is set before showing because the expected rectangle and pixels are worked out from
    // it. Width allows 640 / 320 = 2 and height 600 / 200 = 3; the smaller factor wins, giving 640
    // by 400 with (600 - 400) / 2 = 100 above.
    fo.resize(640, 600);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    QCOMPARE(fo.mediaPlayer()->content(), MediaContent::Picture);
    QTRY_VERIFY(fo.mediaPlayer()->picture());
    PictureView *picture = fo.mediaPlayer()->picture();
    QCOMPARE(picture->image().size(), QSize(320, 200));
    // twice as large to fit the width, centred, proportions kept
    QCOMPARE(picture->pictureRect(), QRect(0, 100, 640, 400));
    const QImage shown = picture->grab().toImage();
    // Taking off the top margin of 100 and halving maps the three points to (50, 25), (250, 175)
    // and (250, 25) in the source image. This counts on a device pixel ratio of 1.
    QCOMPARE(QColor(shown.pixel(100, 150)), QColor(Qt::red));
    QCOMPARE(QColor(shown.pixel(500, 450)), QColor(Qt::blue));
    QCOMPARE(QColor(shown.pixel(500, 150)), QColor(Qt::white));
    QVERIFY(!fo.mediaPlayer()->mediaPlayer()); // nothing is played
}

void TestViewerMedia::pdfShowsWithPageNavigation()
{
    Fo fo(ViewerContext{&m_settings}, u"讲义.pdf"_s);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    QCOMPARE(fo.mediaPlayer()->content(), MediaContent::Pdf);
    QTRY_VERIFY(fo.mediaPlayer()->pdf());
    PdfPane *pdf = fo.mediaPlayer()->pdf();
    QTRY_COMPARE(pdf->pageCount(), 3);
    auto *page = pdf->findChild<QLabel *>(u"pageNumber"_s);
    auto *previous = pdf->findChild<QToolButton *>(u"previousPage"_s);
    auto *next = pdf->findChild<QToolButton *>(u"nextPage"_s);
    QCOMPARE(page->text(), u"第 1 / 3 页"_s);
    QVERIFY(!previous->isEnabled());
    next->click();
    next->click();
    // currentPage() counts from 0 and the label from 1, so two clicks from the first page give 2
    // and "第 3 / 3 页".
    QCOMPARE(pdf->currentPage(), 2);
    QCOMPARE(page->text(), u"第 3 / 3 页"_s);
    QVERIFY(!next->isEnabled());
    previous->click();
    QCOMPARE(page->text(), u"第 2 / 3 页"_s);
    // the page is painted: dark text on white
    QTRY_VERIFY(distinctColours(pdf->view()->grab().toImage()) >= 2);
}

void TestViewerMedia::failuresShowInPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("startOfMessage");
    QTest::newRow("missing picture") << u"没有.png"_s << u"服务器上没有文件“没有.png”"_s;
    QTest::newRow("missing pdf") << u"没有.pdf"_s << u"服务器上没有文件“没有.pdf”"_s;
    QTest::newRow("not a picture") << u"broken.png"_s << u"无法显示图片“broken.png”"_s;
    QTest::newRow("missing media") << u"没有.mp4"_s << u"无法播放“没有.mp4”：文件打不开"_s;
    // Only the start of a notice is compared, so this row stops at the colon and leaves the reason
    // after it open. An empty start would match any notice.
    QTest::newRow("not a video") << u"坏的.mp4"_s << u"无法播放“坏的.mp4”："_s;
}

void TestViewerMedia::failuresShowInPlace()
{
    QFETCH(QString, name);
    QFETCH(QString, startOfMessage);
    Fo fo(ViewerContext{&m_settings}, name);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    QTRY_VERIFY_WITH_TIMEOUT(fo.mediaPlayer()->noticeText().startsWith(startOfMessage), 15000);
    QVERIFY(fo.isVisible()); // the window stays open with what the component shows
}

void TestViewerMedia::streamEndingShortIsSaid_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("message");
    // An empty message stands for normal playback to the end, with no notice shown.
    QTest::newRow("whole file") << QString() << QString();
    // the server closes the connection at half the file, its Content-Length promising all of it
    QTest::newRow("server goes away at half") << u"cut/"_s
        << u"无法播放“课堂 clip.mp4”：播放中断：文件没有收完就断了——网络断开了，或者服务器不再发送。请关闭后重新打开。"_s;
}

void TestViewerMedia::streamEndingShortIsSaid()
{
    QFETCH(QString, server);
    QFETCH(QString, message);
    // The copy keeps the changed address from the other tests. It is declared before the Fo, so it
    // is destroyed after the viewer that points to it.
    Settings settings = m_settings;
    // With "cut/" the path "/upload/" becomes "/cut/upload/"; with an empty prefix it stays as it
    // was.
    settings.UploadBaseUrl = m_server.uploadBaseUrl().replace(u"/upload/"_s, u"/"_s + server + u"upload/"_s);
    Fo fo(ViewerContext{&settings}, u"课堂 clip.mp4"_s);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    QTRY_VERIFY(fo.mediaPlayer()->mediaPlayer());
    MediaEngine *player = fo.mediaPlayer()->mediaPlayer()->player();
    // the engine gives up on a server that is gone after its reconnects (about 11 s)
    const auto over = [player] {
        return player->mediaStatus() == MediaEngine::EndOfMedia
            || player->mediaStatus() == MediaEngine::InvalidMedia;
    };
    // Waiting for either ending lets a wrong one fail at the comparisons below instead of running
    // into the limit. The 8 second clip plus the reconnects fit well within 40 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(over(), 40000);
    QCOMPARE(fo.mediaPlayer()->noticeText(), message);
    QCOMPARE(player->mediaStatus(), message.isEmpty() ? MediaEngine::EndOfMedia : MediaEngine::InvalidMedia);
    QVERIFY(fo.isVisible());
}

void TestViewerMedia::clockText()
{
    QCOMPARE(PlaybackBar::clockText(0), u"00:00"_s);
    // Part seconds are cut off, not rounded: 65999 ms is 65 whole seconds, so 01:05.
    QCOMPARE(PlaybackBar::clockText(65999), u"01:05"_s);
    // 3662000 ms is 3662 seconds, or 1 hour, 1 minute and 2 seconds; the hour appears without a
    // leading zero.
    QCOMPARE(PlaybackBar::clockText(3600000 + 62000), u"1:01:02"_s);
}

// The macro supplies main() with the QApplication that widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestViewerMedia)
#include "tst_viewer_media.moc"

// The media engine under the viewer's players: every picture it shows has the video's display
// shape, the first one too (it is drawn at once, before the core tells the display size); a
// player that shows its lesson, or closes, has a fresh core made that the next player takes
// and plays on.

#include "ViewerTestSupport.h"
#include "mediaengine/MediaEngine.h"
#include "mediaengine/SpareCore.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestViewerEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picturesHaveTheDisplayShape_data();
    void picturesHaveTheDisplayShape();
    void theNextPlayerStartsFromAReadyCore();

private:
    QTemporaryDir m_folder;
};

void TestViewerEngine::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(TestMedia::flv(m_folder.path(), u"课.flv"_s, 3).isEmpty());
    QVERIFY(TestMedia::mp4Shaped(m_folder.path(), u"wide.mp4"_s, {320, 180}, u"1"_s, 3).isEmpty());
    QVERIFY(TestMedia::mp4Shaped(m_folder.path(), u"pal.mp4"_s, {720, 576}, u"16/15"_s, 3).isEmpty());
    QVERIFY(TestMedia::mp4Shaped(m_folder.path(), u"tall.mp4"_s, {640, 480}, u"3/4"_s, 3).isEmpty());
}

void TestViewerEngine::picturesHaveTheDisplayShape_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("display");
    QTest::newRow("FLV, no pixel shape stored") << u"课.flv"_s << QSize(320, 240);
    QTest::newRow("16:9, square pixels") << u"wide.mp4"_s << QSize(320, 180);
    QTest::newRow("wide pixels (720x576 at 16:15)") << u"pal.mp4"_s << QSize(768, 576);
    QTest::newRow("tall pixels (640x480 at 3:4)") << u"tall.mp4"_s << QSize(640, 640);
}

void TestViewerEngine::picturesHaveTheDisplayShape()
{
    QFETCH(QString, name);
    QFETCH(QSize, display);
    MediaEngine engine;
    QList<QSize> shown;
    connect(&engine, &MediaEngine::frameChanged, this, [&] {
        if (!engine.frame().isNull())
            shown << engine.frame().size();
    });
    engine.setSource(QUrl::fromLocalFile(m_folder.filePath(name)));
    engine.play();
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 5, 20000);
    // the first picture is drawn before the core tells the display size: at the size the
    // stream's container gives, which must be the same
    for (qsizetype i = 0; i < shown.size(); ++i)
        QVERIFY2(shown.at(i) == display, qPrintable(u"picture %1 is %2x%3"_s.arg(i + 1)
            .arg(shown.at(i).width()).arg(shown.at(i).height())));
}

void TestViewerEngine::theNextPlayerStartsFromAReadyCore()
{
    const QUrl lesson = QUrl::fromLocalFile(m_folder.filePath(u"wide.mp4"_s));
    // a player that shows its lesson has the next one's core made
    auto first = std::make_unique<MediaEngine>();
    first->setMuted(true);
    first->setSource(lesson);
    first->play();
    QTRY_VERIFY_WITH_TIMEOUT(first->framesShown() > 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(SpareCore::isReady(), 5000);
    first.reset();

    // the next player takes it and plays on it, as it would on a core of its own
    auto next = std::make_unique<MediaEngine>();
    QVERIFY(next->isAvailable());
    QVERIFY(!SpareCore::isReady());
    next->setSource(lesson);
    next->play();
    QTRY_VERIFY_WITH_TIMEOUT(next->framesShown() > 0, 20000);
    QCOMPARE(next->frame().size(), QSize(320, 180));
    QTRY_COMPARE_WITH_TIMEOUT(next->duration(), qint64(3000), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(next->mediaStatus(), MediaEngine::EndOfMedia, 20000);
    QVERIFY(next->errorString().isEmpty());
    // and has one made in its turn
    QTRY_VERIFY_WITH_TIMEOUT(SpareCore::isReady(), 5000);

    // a player that never shows a picture (a song, a stream that fails) leaves one as it closes
    auto silent = std::make_unique<MediaEngine>();
    QVERIFY(silent->isAvailable());
    QVERIFY(!SpareCore::isReady());
    silent.reset();
    QTRY_VERIFY_WITH_TIMEOUT(SpareCore::isReady(), 5000);
}

QTEST_MAIN(TestViewerEngine)
#include "tst_viewer_engine.moc"

// The kind key and the component it picks, the file address (checked by what a real HTTP
// server and the embedded store hand back for it), the resize arithmetic and Ruffle's settings.

#include "ViewerTestSupport.h"
#include "base/SettingsLoader.h"
#include "viewer/core/AddressFetch.h"
#include "viewer/core/FileAddress.h"
#include "viewer/core/FoLayout.h"
#include "viewer/core/MediaContent.h"
#include "viewer/core/RuffleConfig.h"
#include "viewer/core/ViewerKind.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs rows of file names and settings through the viewer's helpers and compares the results with
// literal expected values. The address tests go full circle: a file is written under a name, an
// address is built from a base and that name, and a real fetch must bring back the bytes that were
// written. One upload server, started before the first test, serves the tests that need HTTP, and
// its folder keeps what each of them writes. The resize, Flash and extension tests are plain
// calculations and touch neither server nor disk. The metatype declared here lets a component
// travel as a column of test data.
Q_DECLARE_METATYPE(ViewerComponent)

namespace {

// Reads the address the way the viewer's pages do, waiting for the answer.
Outcome<QByteArray> fetchNow(const QUrl &address)
{
    // The fetch lives only as long as this call, so after a timeout it is destroyed with its
    // request still open.
    AddressFetch fetch;
    // Stays empty until the handler runs, which keeps "no answer yet" apart from an answer that is
    // a failure.
    std::optional<Outcome<QByteArray>> result;
    fetch.fetch(address, [&](const Outcome<QByteArray> &bytes) { result = bytes; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 10000);
    // A timeout becomes an ordinary failure, so callers check one outcome and print its message in
    // either case.
    return result ? *result : Outcome<QByteArray>(Failure{u"no answer"_s, 0});
}

} // namespace

class TestViewerAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kindAndAddress_data();
    void kindAndAddress();
    void nameReachesTheServerWhole_data();
    void nameReachesTheServerWhole();
    void nameReachesTheEmbeddedStore();
    void refusesWhatIsNotOnePlainName_data();
    void refusesWhatIsNotOnePlainName();
    void missingFileIsReported();
    void droppedMidFetchAnswersNothing();
    void resizeArithmetic();
    void flashSettingsInRuffleTerms();
    void mediaContentByExtension_data();
    void mediaContentByExtension();

private:
    // Shared by the tests, so a file written by one is still served in the next. A test for an
    // absent file needs a name that no other test writes.
    UploadServer m_server;
};

void TestViewerAddress::initTestCase()
{
    // The start reports its problem as text, and an empty text means the server is up. When this
    // check fails, QTest runs none of the tests, so they need not check the server again.
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestViewerAddress::kindAndAddress_data()
{
    // Column names and types must match the QFETCH lines of the test itself, as QTest looks the
    // values up by name at run time.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<ViewerComponent>("component");
    QTest::addColumn<QString>("encodedName");

    // The key keeps its case and so does the choice made from it: "flv" picks the video control,
    // while "FLV" in the next row falls to the media player.
    QTest::newRow("lesson.flv") << u"lesson.flv"_s << u"flv"_s << ViewerComponent::VideoControl << u"lesson.flv"_s;
    QTest::newRow("Lesson.FLV, case counts") << u"Lesson.FLV"_s << u"FLV"_s << ViewerComponent::MediaPlayer << u"Lesson.FLV"_s;
    // The key is the three characters after the first full stop, not the extension: in "a.b.flv"
    // they are "b.f", which matches no special component.
    QTest::newRow("a.b.flv, first full stop") << u"a.b.flv"_s << u"b.f"_s << ViewerComponent::MediaPlayer << u"a.b.flv"_s;
    // The cut at three characters makes "docx" count as "doc" and "pptx" as "ppt"; by the same cut
    // "flv2" further down is still "flv".
    QTest::newRow("plan.docx") << u"plan.docx"_s << u"doc"_s << ViewerComponent::DocumentFrame << u"plan.docx"_s;
    QTest::newRow("sheet.xls") << u"sheet.xls"_s << u"xls"_s << ViewerComponent::DocumentFrame << u"sheet.xls"_s;
    QTest::newRow("talk.pptx") << u"talk.pptx"_s << u"ppt"_s << ViewerComponent::DocumentFrame << u"talk.pptx"_s;
    QTest::newRow("form.mbd") << u"form.mbd"_s << u"mbd"_s << ViewerComponent::DocumentFrame << u"form.mbd"_s;
    QTest::newRow("clip.flv2") << u"clip.flv2"_s << u"flv"_s << ViewerComponent::VideoControl << u"clip.flv2"_s;
    QTest::newRow("movie.swf") << u"movie.swf"_s << u"swf"_s << ViewerComponent::FlashPlayer << u"movie.swf"_s;
    // With no full stop the key is taken from the start of the name, so "README" gives "REA".
    QTest::newRow("README, no full stop") << u"README"_s << u"REA"_s << ViewerComponent::MediaPlayer << u"README"_s;
    QTest::newRow("short name") << u"ab"_s << u"ab"_s << ViewerComponent::MediaPlayer << u"ab"_s;
    // Nothing follows the full stop, so the key is empty and the media player takes the file.
    QTest::newRow("full stop at the end") << u"lesson."_s << u""_s << ViewerComponent::MediaPlayer << u"lesson."_s;
    QTest::newRow("key shorter than three") << u"x.fl"_s << u"fl"_s << ViewerComponent::MediaPlayer << u"x.fl"_s;
    QTest::newRow("spaces") << u"my first lesson.flv"_s << u"flv"_s << ViewerComponent::VideoControl
                            << u"my%20first%20lesson.flv"_s;
    QTest::newRow("Chinese") << u"教案.swf"_s << u"swf"_s << ViewerComponent::FlashPlayer
                             << u"%E6%95%99%E6%A1%88.swf"_s;
    // Left as it is, # would begin the fragment and the server would be asked for "unit" alone.
    QTest::newRow("#") << u"unit#3.mp4"_s << u"mp4"_s << ViewerComponent::MediaPlayer << u"unit%233.mp4"_s;
    QTest::newRow("%") << u"100%.mp3"_s << u"mp3"_s << ViewerComponent::MediaPlayer << u"100%25.mp3"_s;
    QTest::newRow("?") << u"why?.png"_s << u"png"_s << ViewerComponent::MediaPlayer << u"why%3F.png"_s;
    // The percent sign itself is encoded, giving %2520. Kept as %20 it would decode to a space and
    // name another file, "a b.flv".
    QTest::newRow("%20 stays a name") << u"a%20b.flv"_s << u"flv"_s << ViewerComponent::VideoControl
                                      << u"a%2520b.flv"_s;
}

void TestViewerAddress::kindAndAddress()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(ViewerComponent, component);
    QFETCH(QString, encodedName);

    QCOMPARE(ViewerKind::kindKey(name), key);
    // The component is looked up from the expected key, so this check does not depend on the key
    // just computed.
    QCOMPARE(ViewerKind::componentFor(key), component);

    const auto address = FileAddress::of(u"http://school.example/upload/"_s, name);
    QVERIFY2(address, qPrintable(address.message()));
    QCOMPARE(address.value().toString(QUrl::FullyEncoded), u"http://school.example/upload/"_s + encodedName);
    // one segment: the name comes back whole, nothing left over as query or fragment
    QCOMPARE(address.value().fileName(QUrl::FullyDecoded), name);
    QVERIFY(!address.value().hasQuery());
    QVERIFY(!address.value().hasFragment());
}

void TestViewerAddress::nameReachesTheServerWhole_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : {u"lesson.flv"_s, u"my first lesson.flv"_s, u"教案 第一课.swf"_s,
                                u"unit#3.mp4"_s, u"100%.mp3"_s, u"why?.png"_s, u"a%20b.flv"_s})
        QTest::newRow(qPrintable(name)) << name;
}

void TestViewerAddress::nameReachesTheServerWhole()
{
    // Each row is a name with something a URL could cut, decode or encode differently, beside one
    // plain name for comparison.
    QFETCH(QString, name);
    // a decoy where a name cut at '#', '?' or '%' would land
    const QByteArray content = "content of " + name.toUtf8();
    QFile file(m_server.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // For "unit#3.mp4" the decoy is "unit", and for "a%20b.flv" it is "a". A request cut short
    // would then get the text "decoy" and fail on content, not just on a missing file.
    QFile decoy(m_server.filePath(name.section(QRegularExpression(u"[#?%]"_s), 0, 0)));
    // A name without any of the three characters is its own first section, and writing the decoy
    // would overwrite the file under test.
    if (decoy.fileName() != file.fileName()) {
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write("decoy");
    }

    const auto address = FileAddress::of(m_server.uploadBaseUrl(), name);
    QVERIFY(address);
    const auto body = fetchNow(address.value());
    QVERIFY2(body, qPrintable(body.message()));
    QCOMPARE(body.value(), content);
}

void TestViewerAddress::nameReachesTheEmbeddedStore()
{
    QTemporaryDir home;
    SettingsSources sources;
    sources.programDir = home.filePath(u"program"_s);
    sources.configDir = home.filePath(u"config"_s);
    // The space puts an encoded character into the base address too, so the folder part is tested
    // along with the name.
    sources.dataDir = home.filePath(u"data folder"_s);
    sources.userName = u"teacher"_s;
    const auto settings = SettingsLoader::load(sources);
    QVERIFY2(settings, qPrintable(settings.message()));
    QVERIFY(settings->UploadBaseUrl.startsWith(u"file://"_s));
    // Opening a file for writing does not create its folder, so the store folder has to exist
    // first.
    QVERIFY(QDir().mkpath(settings->StoreDir));

    const QString name = u"课 #1 100%?.pdf"_s;
    QFile file(QDir(settings->StoreDir).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 stand-in");
    file.close();

    const auto address = FileAddress::of(settings->UploadBaseUrl, name);
    QVERIFY2(address, qPrintable(address.message()));
    QVERIFY(address.value().isLocalFile());
    // Decoding the address must lead to the very path the file was written to, folder and name
    // alike.
    QCOMPARE(address.value().toLocalFile(), file.fileName());
    const auto body = fetchNow(address.value());
    QVERIFY2(body, qPrintable(body.message()));
    QCOMPARE(body.value(), QByteArray("%PDF-1.4 stand-in"));
}

void TestViewerAddress::refusesWhatIsNotOnePlainName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << u""_s << u"文件名不能为空！"_s;
    QTest::newRow("separator") << u"../secret.flv"_s
                               << u"文件名“../secret.flv”中含有路径分隔符（/ 或 \\），请换一个文件名！"_s;
    QTest::newRow("backslash") << u"a\\b.flv"_s
                               << u"文件名“a\\b.flv”中含有路径分隔符（/ 或 \\），请换一个文件名！"_s;
    // An empty expected message means the wording is left open: the name must be refused with some
    // message, whatever it says.
    QTest::newRow("dot dot") << u".."_s << QString();
    QTest::newRow("line break") << u"a\r\nb.flv"_s << QString();
    // An older row's name that its address would decode into another (U+FFFD for U+FFFE).
    const QString noncharacter = u"5J\uFFFE\u200E\uFF11\u200D\u200E"_s;
    QTest::newRow("noncharacter") << noncharacter << u"无法为文件“%1”生成地址"_s.arg(noncharacter);
}

void TestViewerAddress::refusesWhatIsNotOnePlainName()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    const auto address = FileAddress::of(m_server.uploadBaseUrl(), name);
    QVERIFY(!address);
    QVERIFY(!address.message().isEmpty());
    if (!message.isEmpty())
        QCOMPARE(address.message(), message);
}

void TestViewerAddress::missingFileIsReported()
{
    // Building an address does not depend on the file being there; its absence shows only when the
    // address is fetched. The server and the local disk each have their own wording for it.
    const auto address = FileAddress::of(m_server.uploadBaseUrl(), u"不存在.png"_s);
    QVERIFY(address);
    const auto body = fetchNow(address.value());
    QVERIFY(!body);
    QCOMPARE(body.message(), u"服务器上没有文件“不存在.png”"_s);

    const auto local = fetchNow(QUrl::fromLocalFile(m_server.filePath(u"不存在.png"_s)));
    QVERIFY(!local);
    QCOMPARE(local.message(), u"找不到文件“不存在.png”"_s);
}

// A page that goes while its file still comes (the viewer closed or replaced) hears
// nothing more: its handler would run on a page half taken down.
void TestViewerAddress::droppedMidFetchAnswersNothing()
{
    QVERIFY(TestMedia::pdf(m_server.folder(), u"讲义.pdf"_s, 4).isEmpty());
    QUrl stalled(m_server.uploadBaseUrl());
    // The extra first path segment leads to the server's stalling answer, so the request is sure
    // to be unfinished when it is dropped.
    stalled.setPath(u"/stall"_s + stalled.path() + u"讲义.pdf"_s);
    // The first round destroys the fetch while it is waiting. The second starts another fetch on
    // the same object first, which must silence the earlier handler while its own still answers.
    for (bool replaced : {false, true}) {
        // Held by pointer so that the test chooses the moment of destruction.
        auto fetch = std::make_unique<AddressFetch>();
        int answers = 0;
        fetch->fetch(stalled, [&answers](const Outcome<QByteArray> &) { ++answers; });
        QTest::qWait(300); // the first bytes are on their way; the rest never come
        if (replaced) {
            bool secondAnswered = false;
            fetch->fetch(QUrl::fromLocalFile(m_server.filePath(u"讲义.pdf"_s)),
                         [&secondAnswered](const Outcome<QByteArray> &bytes) { secondAnswered = bytes.ok(); });
            // Waiting here also keeps the flag alive until the second handler has used it, as the
            // flag ends with this block.
            QTRY_VERIFY(secondAnswered);
        }
        fetch.reset();
        // Gives anything still queued a chance to reach the handler, so that a late answer would
        // be counted.
        QCoreApplication::processEvents();
        QCOMPARE(answers, 0);
    }
}

void TestViewerAddress::resizeArithmetic()
{
    const auto steps = FoLayout::arrange(QSize(640, 480), QSize(75, 25));
    QStringList order;
    for (const auto &step : steps)
        order << step.control;
    // The order is part of the result: the button's step comes last, and the checks below rely on
    // that to find it.
    QCOMPARE(order, (QStringList{u"Reelpane1"_s, u"WindowsMediaPlayer1"_s, u"Picture2"_s,
                                 u"ShockwaveFlash1"_s, u"Picture1"_s, u"FramerControl1"_s, u"Command1"_s}));
    // Each control but the button fills the window. Adding one to the index, instead of
    // subtracting one from the unsigned size, keeps the loop from running off an empty list.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
        QCOMPARE(steps[i].geometry, QRect(0, 0, 640, 480));
    // The button sits in the lower right corner: 640 - 75 = 565 across and 480 - 25 = 455 down.
    QCOMPARE(steps.back().geometry, QRect(565, 455, 75, 25));

    // a window smaller than the button puts it partly outside, as the arithmetic says
    QCOMPARE(FoLayout::arrange(QSize(50, 10), QSize(75, 25)).back().geometry, QRect(-25, -15, 75, 25));
}

void TestViewerAddress::flashSettingsInRuffleTerms()
{
    // Settings left at their defaults must still give Ruffle a complete set of values.
    const QJsonObject designTime = RuffleConfig::from(FlashSettings{});
    QCOMPARE(designTime.value(u"wmode"_s).toString(), u"window"_s);
    QCOMPARE(designTime.value(u"quality"_s).toString(), u"high"_s);
    QCOMPARE(designTime.value(u"scale"_s).toString(), u"showAll"_s);
    QCOMPARE(designTime.value(u"letterbox"_s).toString(), u"on"_s);
    QCOMPARE(designTime.value(u"autoplay"_s).toString(), u"on"_s);

    // The values are given in the order wmode, quality, scale. Ruffle's spelling differs in case,
    // so "LOW" becomes "low" and "ExactFit" becomes "exactFit"; letterboxing goes off with
    // exactFit, where showAll had it on.
    const QJsonObject other = RuffleConfig::from(FlashSettings{u"transparent"_s, u"LOW"_s, u"ExactFit"_s});
    QCOMPARE(other.value(u"wmode"_s).toString(), u"transparent"_s);
    QCOMPARE(other.value(u"quality"_s).toString(), u"low"_s);
    QCOMPARE(other.value(u"scale"_s).toString(), u"exactFit"_s);
    QCOMPARE(other.value(u"letterbox"_s).toString(), u"off"_s);
}

void TestViewerAddress::mediaContentByExtension_data()
{
    QTest::addColumn<QString>("name");
    // The enum is carried as an int, so it needs no metatype declaration of its own.
    QTest::addColumn<int>("content");
    QTest::newRow("mp4") << u"clip.mp4"_s << int(MediaContent::Media);
    QTest::newRow("mp3") << u"song.mp3"_s << int(MediaContent::Media);
    QTest::newRow("png") << u"board.png"_s << int(MediaContent::Picture);
    QTest::newRow("JPG any case") << u"PHOTO.JPG"_s << int(MediaContent::Picture);
    // Here the last full stop decides, unlike the kind key: "a.b.png" is a picture, and case does
    // not matter.
    QTest::newRow("last extension counts") << u"a.b.png"_s << int(MediaContent::Picture);
    QTest::newRow("pdf") << u"notes.PDF"_s << int(MediaContent::Pdf);
    // A name with no extension is treated as media.
    QTest::newRow("no extension") << u"README"_s << int(MediaContent::Media);
}

void TestViewerAddress::mediaContentByExtension()
{
    QFETCH(QString, name);
    QFETCH(int, content);
    QCOMPARE(int(MediaContentOf::name(name)), content);
}

// Creates the application object whose event loop delivers the answers that the fetching tests
// wait for.
QTEST_MAIN(TestViewerAddress)
#include "tst_viewer_address.moc"

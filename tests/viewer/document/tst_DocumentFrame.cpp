// The document frame against the real office kit in its helper process: documents
// made by LibreOffice, fetched over a loopback HTTP server, painted offscreen.

#include "FrameProbe.h"
#include "HttpFolderServer.h"
#include "OfficeSamples.h"
#include "ScriptedPrompter.h"
#include "viewer/document/DocumentFrame.h"
#include "viewer/document/DocumentMessages.h"
#include "viewer/document/OfficeKit.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// An upper bound only: the waits end as soon as the awaited signal comes.
constexpr int OpenTimeoutMs = 180000;
}

// The sample files and the web server are made once and shared by all the tests.
// OfficeKit::shared() is shared as well, so a test that changes its timeouts or paths has to set
// them again before it ends, or later tests would run with them.
class DocumentFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAndPaints_data();
    void opensAndPaints();
    void lastOpeningWins();
    void helperGoneMidView_data();
    void helperGoneMidView();
    void failuresAreShown_data();
    void failuresAreShown();
    void unopenableKindOffersDefaultApplication_data();
    void unopenableKindOffersDefaultApplication();
    void withoutOfficeKitSaysSo_data();
    void withoutOfficeKitSaysSo();

private:
    bool open(DocumentFrame &frame, const QUrl &address);

    // Declared before m_http, so it is destroyed after it: the server stops before its folder is
    // deleted.
    QTemporaryDir m_site;
    OfficeSamples m_samples;
    std::unique_ptr<HttpFolderServer> m_http;
};

void DocumentFrameTest::initTestCase()
{
    QVERIFY(m_site.isValid());
    for (const auto &[name, text] : {std::pair{u"lesson.doc"_s, u"Lesson plan for Monday"_s},
                                     std::pair{u"marks.xls"_s, u"Marks"_s},
                                     std::pair{u"slides.ppt"_s, u"First slide"_s},
                                     std::pair{u"notes.docx"_s, u"Notes to cut short"_s}}) {
        const QString error = m_samples.make(m_site.path(), name, text);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // A document cut short in transfer: the kit cannot load it.
    QFile cut(m_site.filePath(u"notes.docx"_s));
    // ReadWrite keeps the contents, while WriteOnly alone would empty the file before its size is
    // read.
    QVERIFY(cut.open(QIODevice::ReadWrite));
    // A .docx is a ZIP archive with its directory at the end, so the first half alone is not a
    // readable archive.
    QVERIFY(cut.resize(cut.size() / 2));
    cut.close();
    QFile mbd(m_site.filePath(u"grades.mbd"_s));
    QVERIFY(mbd.open(QIODevice::WriteOnly));
    mbd.write("Standard Jet DB\0not for the office kit", 40);
    mbd.close();

    m_http = std::make_unique<HttpFolderServer>(m_site.path());
    QVERIFY2(m_http->start(), qPrintable(m_http->errorString()));
}

// Opens an address at a fixed 900 by 700 and returns whether the document was shown. It gives up
// on failed or on the deadline, and logs the failure text so that a bare QVERIFY(open(...)) still
// leaves a reason in the output.
bool DocumentFrameTest::open(DocumentFrame &frame, const QUrl &address)
{
    frame.resize(900, 700);
    frame.show();
    // Both spies are attached before load(), so a signal sent during the call itself is not
    // missed.
    QSignalSpy shown(&frame, &DocumentFrame::shown);
    QSignalSpy failed(&frame, &DocumentFrame::failed);
    frame.load(address);
    const QDeadlineTimer deadline(OpenTimeoutMs);
    // Waiting on shown alone would sit out the full three minutes whenever the frame had already
    // failed. qWait() keeps the event loop running, which the fetch and the helper's answers need.
    while (shown.isEmpty() && failed.isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    if (!failed.isEmpty())
        qWarning() << "frame failed:" << failed.first().first().toString();
    return !shown.isEmpty();
}

void DocumentFrameTest::opensAndPaints_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Word") << u"lesson.doc"_s;
    QTest::newRow("Excel") << u"marks.xls"_s;
    QTest::newRow("PowerPoint") << u"slides.ppt"_s;
}

void DocumentFrameTest::opensAndPaints()
{
    QFETCH(QString, name);
    DocumentFrame frame;
    QVERIFY(open(frame, m_http->urlOf(name)));
    QVERIFY(frame.isShowingDocument());
    QCOMPARE(frame.statusText(), QString());
    // The document's words are ink on the screen, not just white paper...
    QTRY_VERIFY_WITH_TIMEOUT(FrameProbe::inkPixels(frame) > 40, 20000);
    // ...and what lies around the pages is painted too, not left as it was in memory.
    QTest::qWait(1000);
    QCOMPARE(FrameProbe::colouredPixels(frame), 0);
}

// Asks for a second document while the first is still opening, then compares the picture pixel by
// pixel with a frame that opened only the second.
void DocumentFrameTest::lastOpeningWins()
{
    // Local addresses keep the web server out of the timing.
    const QUrl slides = QUrl::fromLocalFile(m_site.filePath(u"slides.ppt"_s));
    const QUrl marks = QUrl::fromLocalFile(m_site.filePath(u"marks.xls"_s));
    DocumentFrame alone;
    QVERIFY(open(alone, marks));
    // The grab has to wait because shown may come before every tile is painted. The second frame
    // gets the same two seconds.
    QTest::qWait(2000);
    const QImage expected = alone.grab().toImage();

    // The kit is already loading the slides when the frame is asked for the marks.
    DocumentFrame frame;
    // The same size as open() uses; otherwise the two pictures could not be equal.
    frame.resize(900, 700);
    frame.show();
    QSignalSpy shown(&frame, &DocumentFrame::shown);
    frame.load(slides);
    // Runs the event loop so that the first opening gets under way. Two load() calls in a row
    // would only replace a request that had hardly begun.
    QTest::qWait(50);
    frame.load(marks);
    QVERIFY(shown.wait(OpenTimeoutMs));
    QTest::qWait(2000);
    QCOMPARE(frame.grab().toImage(), expected);
    // The abandoned slides must not announce themselves, not even during the two seconds after the
    // marks appeared.
    QCOMPARE(shown.size(), 1);
}

void DocumentFrameTest::helperGoneMidView_data()
{
    QTest::addColumn<int>("signal");
    // SIGKILL ends the process, which its parent can notice at once. SIGSTOP leaves it alive but
    // silent, so only a timeout can reveal it.
    QTest::newRow("killed") << int(SIGKILL);
    QTest::newRow("hung") << int(SIGSTOP);
}

void DocumentFrameTest::helperGoneMidView()
{
    QFETCH(int, signal);
    OfficeKit &kit = OfficeKit::shared();
    // The hung case has to be given up within the 30-second wait for failed below, so the second
    // timeout is cut to 4 seconds. It is set to 30 seconds again after the block.
    kit.setTimeouts(120000, 4000);
    {
        // The block destroys the failed frame before the next one opens, so the recovery is tested
        // with a new frame on the same shared kit.
        DocumentFrame frame;
        QVERIFY(open(frame, m_http->urlOf(u"lesson.doc"_s)));
        const qint64 helper = kit.processId();
        QVERIFY(helper > 0);
        QSignalSpy failed(&frame, &DocumentFrame::failed);
        QCOMPARE(::kill(pid_t(helper), signal), 0);
        // A hung helper shows when the frame next needs tiles from it.
        frame.resize(1500, 1400);
        QVERIFY(failed.wait(30000));
        QCOMPARE(frame.statusText(), DocumentMessages::kitStopped());
        QVERIFY(!frame.isShowingDocument());
        // A process id of 0 means that the kit holds no helper. The stopped one has to be let go
        // too, or the next opening would be sent to a process that never answers.
        QCOMPARE(kit.processId(), 0);
    }
    kit.setTimeouts(120000, 30000);
    // The next opening starts a fresh helper and shows its document.
    DocumentFrame next;
    QVERIFY(open(next, m_http->urlOf(u"marks.xls"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(FrameProbe::inkPixels(next) > 40, 20000);
}

// Qt Test runs initTestCase() before the data functions, so m_http already has its port when these
// addresses are built.
void DocumentFrameTest::failuresAreShown_data()
{
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("not on the server") << m_http->urlOf(u"missing.doc"_s)
                                       << DocumentMessages::fetchNotFound(u"missing.doc"_s);
    // Nothing is expected to listen on port 1, so the connection is refused.
    QTest::newRow("no server") << QUrl(u"http://127.0.0.1:1/lesson.doc"_s)
                               << DocumentMessages::fetchNoServer(u"lesson.doc"_s);
    QTest::newRow("no local file") << QUrl::fromLocalFile(m_site.filePath(u"gone.xls"_s))
                                   << DocumentMessages::fetchNotFound(u"gone.xls"_s);
    // Here the fetch succeeds and the kit's loading fails, hence the different message.
    QTest::newRow("cut short") << m_http->urlOf(u"notes.docx"_s)
                               << DocumentMessages::loadFailed(u"notes.docx"_s);
}

void DocumentFrameTest::failuresAreShown()
{
    QFETCH(QUrl, address);
    QFETCH(QString, message);
    DocumentFrame frame;
    frame.show();
    QSignalSpy failed(&frame, &DocumentFrame::failed);
    frame.load(address);
    QVERIFY(failed.wait(OpenTimeoutMs));
    QCOMPARE(failed.first().first().toString(), message);
    QCOMPARE(frame.statusText(), message);
    QVERIFY(!frame.isShowingDocument());
}

void DocumentFrameTest::unopenableKindOffersDefaultApplication_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::newRow("yes") << MessageAnswer::Yes;
    QTest::newRow("no") << MessageAnswer::No;
}

void DocumentFrameTest::unopenableKindOffersDefaultApplication()
{
    QFETCH(MessageAnswer, answer);
    ScriptedPrompter prompter;
    prompter.answerMessage(answer);
    QList<QUrl> opened;
    QByteArray openedBytes;
    DocumentFrame frame;
    frame.setPrompter(&prompter);
    // Stands in for the desktop's application. It reads the file during the call, so the bytes
    // compared below are those an application would find when it is started.
    frame.setOpener([&](const QUrl &url) {
        opened.append(url);
        QFile copy(url.toLocalFile());
        if (copy.open(QIODevice::ReadOnly))
            openedBytes = copy.readAll();
        return true;
    });
    QSignalSpy failed(&frame, &DocumentFrame::failed);
    frame.load(m_http->urlOf(u"grades.mbd"_s));
    QVERIFY(failed.wait(30000));
    // The question may come after the failed signal, so its arrival is polled for.
    QTRY_COMPARE(prompter.shown().size(), 1);
    const QString said = DocumentMessages::kindNotShown(u"grades.mbd"_s);
    QCOMPARE(frame.statusText(), said);
    QCOMPARE(prompter.shown().first().text, said + u"\n"_s + DocumentMessages::askOpenElsewhere());
    QCOMPARE(prompter.shown().first().buttons, MessageButtons::YesNo);
    if (answer == MessageAnswer::No) {
        QVERIFY(opened.isEmpty());
        return;
    }
    QCOMPARE(opened.size(), 1);
    // The application is given a local copy under the original name, not the HTTP address.
    QVERIFY(opened.first().isLocalFile());
    QCOMPARE(opened.first().fileName(), u"grades.mbd"_s);
    QFile original(m_site.filePath(u"grades.mbd"_s));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(openedBytes, original.readAll());
}

// Without LibreOffice, or without the program's own helper, the frame says which is
// missing, then offers the desktop's application.
void DocumentFrameTest::withoutOfficeKitSaysSo_data()
{
    QTest::addColumn<bool>("helperMissing");
    QTest::addColumn<QString>("message");
    QTest::newRow("no LibreOffice") << false << DocumentMessages::kitMissing();
    QTest::newRow("the helper cannot start") << true << DocumentMessages::helperNotStarted();
}

void DocumentFrameTest::withoutOfficeKitSaysSo()
{
    QFETCH(bool, helperMissing);
    QFETCH(QString, message);
    OfficeKit &kit = OfficeKit::shared();
    // Ends a helper left running by an earlier test; it could otherwise serve this opening and the
    // changed path would go untested.
    kit.stop();
    // One empty folder serves both cases: as an installation without LibreOffice in it, or as the
    // place of a helper file that does not exist.
    QTemporaryDir noOffice;
    if (helperMissing)
        kit.setHelperPath(noOffice.filePath(u"vossfelOfficeKit"_s));
    else
        kit.setInstallPath(noOffice.path());
    ScriptedPrompter prompter;
    prompter.answerMessage(MessageAnswer::No);
    DocumentFrame frame;
    frame.setPrompter(&prompter);
    QSignalSpy failed(&frame, &DocumentFrame::failed);
    frame.load(m_http->urlOf(u"lesson.doc"_s));
    QVERIFY(failed.wait(60000));
    // The paths are cleared before the comparisons, because a failing QCOMPARE returns at once and
    // would leave the shared kit unusable for later tests.
    kit.setHelperPath({});
    kit.setInstallPath({});
    kit.stop();
    QCOMPARE(frame.statusText(), message);
    QTRY_COMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().first().text, message + u"\n"_s + DocumentMessages::askOpenElsewhere());
}

QTEST_MAIN(DocumentFrameTest)
#include "tst_DocumentFrame.moc"

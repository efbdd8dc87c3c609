// The update window against a loopback HTTP server: the stages in order, the
// bytes really received, and a package that replaces the earlier one only when
// it arrived whole.

#include "ScriptedPrompter.h"
#include "UpdateServer.h"
#include "base/LibraryConnection.h"
#include "base/Settings.h"
#include "utilities/ui/FrmUpDate.h"
#include "utilities/ui/UtilityWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Test content of n bytes that the server's packages are compared with, so the server has to
// produce the same sequence. 251 is prime, so the pattern takes each value from 0 to 250 once,
// starting 3, 10, 17. Its period shares no factor with block sizes such as 512, so a lost, doubled
// or swapped block shows up as a difference.
QByteArray body(int n)
{
    QByteArray pattern;
    for (int i = 0; i < 251; ++i)
        pattern.append(char((i * 7 + 3) % 251));
    QByteArray out;
    // Appends whole patterns and cuts the surplus: for n = 1000, four of them make 1004 bytes and
    // left() drops the last 4.
    while (out.size() < n)
        out += pattern;
    return out.left(n);
}

const QByteArray Earlier = "an earlier package, longer than some of the new ones: "
                           + QByteArray(3000, 'x');

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void outcomes_data();
    void outcomes();
    void stagesInOrder();
    void endsAtTheAnnouncedLength();
    void progressOfASlowPackage();
    void closingMidDownloadLeavesNoPartialFile();
    void throughTheMenuWindowOnceWithOneRequest();

private:
    struct Run
    {
        QStringList labels;
        QList<int> bar;
        QString barText; // what the bar says at the end
        bool closed = false;
    };
    // Opens the window on the address and waits for its end (or for the window to stay).
    Run run(const QString &url, int stallSeconds = 30);
    QString target() const { return m_dir.filePath(u"VossfelBOX.rar"_s); }
    QByteArray package() const
    {
        QFile f(target());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Hidden files are listed too, so a leftover temporary with a leading dot is not missed.
    QStringList folder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    std::unique_ptr<UpdateServer> m_server;
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
};

void TestUpdate::initTestCase()
{
    m_server = std::make_unique<UpdateServer>();
    QVERIFY(m_server->ok());
    QVERIFY(m_dir.isValid());
}

void TestUpdate::init()
{
    m_prompter.clear();
    QFile f(target());
    // Each row starts with the earlier package in place, so a failed download can be seen to leave
    // it alone and a good one to replace it.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Earlier);
}

TestUpdate::Run TestUpdate::run(const QString &url, int stallSeconds)
{
    Run r;
    UpdateDownload::Options o;
    o.url = u"  "_s + url + u" "_s; // blanks around the address are dropped
    o.target = target();
    o.stallTimeoutSeconds = stallSeconds;
    QPointer<FrmUpDate> w = new FrmUpDate(o, m_prompter);
    auto *label = w->findChild<QLabel *>(u"Label1"_s);
    auto *bar = w->findChild<QProgressBar *>(u"ProgressBar1"_s);
    // Connected after the window's own slots: sees what each step left on screen.
    connect(w->download(), &UpdateDownload::stageReached, w, [&] { r.labels << label->text(); });
    connect(w->download(), &UpdateDownload::progressed, w, [&] {
        r.labels << label->text();
        r.bar << bar->value();
    });
    QSignalSpy finished(w->download(), &UpdateDownload::finished);
    w->show();
    w->load();
    r.labels << label->text();
    for (int i = 0; i < 1000 && finished.isEmpty(); ++i)
        QTest::qWait(20);
    if (finished.isEmpty())
        qWarning("no end of the download");
    QCoreApplication::processEvents();
    r.closed = w.isNull() || !w->isVisible();
    if (w) {
        r.labels << label->text();
        r.bar << bar->value();
        r.barText = bar->text();
        w->close();
        for (int i = 0; i < 100 && w; ++i)
            QTest::qWait(20);
    }
    return r;
}

// size has two roles: the length of the new package and, when not 0, the sign that the download
// should succeed. outcomes() derives the icon, the closing of the window and the expected file
// from it.
void TestUpdate::outcomes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("size"); // of the new package; 0: the earlier one stays
    QTest::addColumn<int>("stall");
    // a failure leaves the window open, saying so, its progress cleared
    const QString done = u"升级完成，您可以解压升级包替换原程序"_s;
    const QString broken = u"与服务器通信出错"_s;
    QTest::newRow("1000 bytes") << u"/pkg?size=1000"_s << done << 1000 << 30;
    QTest::newRow("a multiple of 512") << u"/pkg?size=1024"_s << done << 1024 << 30;
    // Ten bytes replace more than 3000. Writing over the old file without shortening it would
    // leave a tail and fail the comparison.
    QTest::newRow("shorter than the earlier package") << u"/pkg?size=10"_s << done << 10 << 30;
    QTest::newRow("several megabytes") << u"/pkg?size=5000000"_s << done << 5000000 << 30;
    // The first value, 1500, counts; going by the second would end the package after 20 bytes.
    QTest::newRow("a second Content-Length changes nothing") << u"/twolengths?size=1500&second=20"_s << done
                                                             << 1500 << 30;
    QTest::newRow("redirected") << u"/redirect?size=777"_s << done << 777 << 30;
    // A missing header has its own text, different from that for a header with an unusable value
    // in the next two rows.
    QTest::newRow("no Content-Length") << u"/nolength?size=1000"_s << u"ERROR!"_s << 0 << 30;
    QTest::newRow("Content-Length 0") << u"/length?value=0"_s << u"读取远程数据出错"_s << 0 << 30;
    QTest::newRow("Content-Length not a number") << u"/length?value=abc"_s << u"读取远程数据出错"_s << 0 << 30;
    QTest::newRow("body cut short") << u"/cut?size=100000&send=60000"_s << broken << 0 << 30;
    // Surplus bytes make the download fail; it is not cut to the 1000 announced.
    QTest::newRow("body longer than announced") << u"/long?size=1000&send=1500"_s << broken << 0 << 30;
    QTest::newRow("error status 404") << u"/status?code=404"_s << broken << 0 << 30;
    QTest::newRow("error status 500") << u"/status?code=500"_s << broken << 0 << 30;
    // The only row with a time-out of 1 s. The others get 30 s, so a slow machine does not fail
    // them.
    QTest::newRow("server stalls past the time-out") << u"/stall?size=5000&send=1000&sleep=4"_s << broken << 0 << 1;
    // Not a path but a mark, which outcomes() replaces with an address on port 1.
    QTest::newRow("nobody listening") << u"refused"_s << broken << 0 << 30;
}

void TestUpdate::outcomes()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(int, size);
    QFETCH(int, stall);
    QString url = m_server->url(path);
    if (path == u"refused")
        url = u"http://127.0.0.1:1/VossfelBOX.rar"_s;
    const Run r = run(url, stall);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    const auto &shown = m_prompter.shown().first();
    QCOMPARE(shown.title, u"在线升级"_s);
    QCOMPARE(shown.icon, size ? MessageIcon::Information : MessageIcon::Warning);
    // Done: the window closes; a failure leaves it open with its last text.
    QCOMPARE(r.closed, size != 0);
    if (size) {
        QCOMPARE(package(), body(size));
        QStringList progress = r.labels.filter(u"已下载"_s);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), u"已下载 %1 字节 (100%)"_s.arg(size));
        QCOMPARE(r.bar.last(), 100);
        for (int v : r.bar)
            QVERIFY(v >= 0 && v <= 100);
    } else {
        QCOMPARE(package(), Earlier);
        QCOMPARE(r.labels.last(), u"升级没有完成："_s + message);
        QCOMPARE(r.bar.last(), -1); // reset: no bar, no percentage
        QCOMPARE(r.barText, QString());
        for (qsizetype i = 0; i + 1 < r.bar.size(); ++i)
            QVERIFY(r.bar.at(i) >= 0 && r.bar.at(i) <= 100);
    }
    QCOMPARE(folder(), QStringList{u"VossfelBOX.rar"_s}); // no temporary left behind
}

void TestUpdate::stagesInOrder()
{
    const Run r = run(m_server->url(u"/pkg?size=1000"_s));
    QStringList stages;
    // Drops the progress texts and joins equal neighbours, since run() may record one stage
    // several times. A stage that came back after a different one would still appear twice and
    // fail the comparison.
    for (const QString &l : r.labels)
        if (!l.startsWith(u"已下载") && (stages.isEmpty() || stages.last() != l))
            stages << l;
    QCOMPARE(stages, (QStringList{u"请等待..."_s, u"正在查找服务器..."_s, u"已经找到服务器"_s,
                                  u"正在联系服务器"_s, u"已经连接到服务器"_s, u"正在发送请求..."_s,
                                  u"成功发送请求"_s, u"正在接收回应..."_s, u"正在断开连接..."_s,
                                  u"已经断开连接"_s}));
}

// A server that keeps the connection open after the body is not waited for: the
// download is whole once Content-Length bytes are in.
void TestUpdate::endsAtTheAnnouncedLength()
{
    QElapsedTimer clock;
    clock.start();
    const Run r = run(m_server->url(u"/keepalive?size=3000&sleep=15"_s));
    // The limit has to stay below the time the server holds the connection (sleep=15) and below
    // the 20 s of run(); otherwise waiting for the server would pass unnoticed.
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_prompter.texts(), QStringList{u"升级完成，您可以解压升级包替换原程序"_s});
    QVERIFY(r.closed);
    QCOMPARE(package(), body(3000));
}

void TestUpdate::progressOfASlowPackage()
{
    const int size = 40000;
    const Run r = run(m_server->url(u"/slow?size=%1&pieces=10&delay=80"_s.arg(size)));
    QCOMPARE(m_prompter.texts(), QStringList{u"升级完成，您可以解压升级包替换原程序"_s});
    QStringList progress;
    for (const QString &l : r.labels)
        if (l.startsWith(u"已下载"))
            progress << l;
    // The window showed the transfer as it went, in bytes really received.
    QVERIFY2(progress.size() >= 5, qPrintable(progress.join(u" | "_s)));
    qint64 last = 0;
    static const QRegularExpression shape(u"^已下载 (\\d+) 字节 \\((\\d+)%\\)$"_s);
    for (const QString &l : progress) {
        const auto m = shape.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        const qint64 bytes = m.captured(1).toLongLong();
        // Equal values are allowed because run() can record the same text twice; a smaller one
        // would mean the count went backwards.
        QVERIFY(bytes >= last && bytes <= size);
        // The percentage is rounded down: 4000 of 40000 bytes give 10, and 39999 give 99, so 100
        // appears only when the package is whole.
        QCOMPARE(m.captured(2).toInt(), int(bytes * 100 / size));
        last = bytes;
    }
    QCOMPARE(last, size);
}

void TestUpdate::closingMidDownloadLeavesNoPartialFile()
{
    UpdateDownload::Options o;
    o.url = m_server->url(u"/slow?size=200000&pieces=40&delay=100"_s);
    o.target = target();
    QPointer<FrmUpDate> w = new FrmUpDate(o, m_prompter);
    QSignalSpy progress(w->download(), &UpdateDownload::progressed);
    w->show();
    w->load();
    // Waits until bytes have arrived; closing earlier would not test an interrupted transfer.
    QVERIFY(progress.wait(10000));
    QCOMPARE(package(), Earlier); // the bytes go to a temporary until complete
    w->close();
    // The folder is examined after the window is destroyed, because its temporary may exist until
    // then.
    QTRY_VERIFY(w.isNull());
    QCOMPARE(folder(), QStringList{u"VossfelBOX.rar"_s});
    QCOMPARE(package(), Earlier);
    // Closing the window is not an error, so no message appears.
    QVERIFY(m_prompter.shown().isEmpty());
}

void TestUpdate::throughTheMenuWindowOnceWithOneRequest()
{
    // Asks the server itself how many requests it has had. Output that is not a number, as when
    // curl is missing, reads as 0.
    auto requests = [this] {
        QProcess curl;
        curl.start(u"curl"_s, {u"-s"_s, m_server->url(u"/requests"_s)});
        curl.waitForFinished(10000);
        return curl.readAllStandardOutput().toInt();
    };
    // The server also served the other tests, so only the difference counts. The expected before +
    // 1 relies on the question itself not being counted.
    const int before = requests();
    Settings settings;
    settings.ProgramDir = m_dir.path();
    settings.UpdatePackageUrl = m_server->url(u"/slow?size=3000&pieces=6&delay=150"_s);
    LibraryConnection unused(settings);
    UtilityWindows windows(settings, unused, m_prompter);
    windows.showUpdate();
    QPointer<FrmUpDate> w = windows.updateWindow();
    QVERIFY(w);
    const int dpi = w->logicalDpiX();
    // The position is given in units of 1440 to the inch and converted with integer division: at
    // 96 dpi, 5500 becomes 366 and 3000 becomes 200.
    QCOMPARE(w->pos(), QPoint(5500 * dpi / 1440, 3000 * dpi / 1440));
    QCOMPARE(w->windowTitle(), u"在线升级"_s);
    windows.showUpdate(); // brought forward, not a second request
    QCOMPARE(windows.updateWindow(), w.data());
    // Longer than the usual five seconds of QTRY_VERIFY, since the package comes in delayed
    // pieces.
    QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 20000);
    QCOMPARE(m_prompter.texts(), QStringList{u"升级完成，您可以解压升级包替换原程序"_s});
    QCOMPARE(package(), body(3000));
    QCOMPARE(requests(), before + 1);
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"

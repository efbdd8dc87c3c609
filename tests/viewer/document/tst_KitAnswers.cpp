// The frame's handle on the office-kit helper reads what the helper sends as outside input:
// a message that does not add up ends that helper as a crash does (and the next use starts a
// fresh one), and a rectangle outside the document is dropped while the helper goes on. The
// helper here is a test double that sends frames the test made: a real helper cannot be
// made to send them.

#include "viewer/document/OfficeKit.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <climits>

using namespace KitProtocol;
using namespace Qt::StringLiterals;

namespace {

// A letter page: 816 x 1056 pixels.
constexpr qint64 PageWidth = 12240, PageHeight = 15840;

// Gives the kit the page that later rectangles are measured against. At 15 twips a pixel, 12240 x
// 15840 twips are the 816 x 1056 pixels used by the tile rows.
QByteArray loadedPage()
{
    return frame(Kind::Loaded,
                 body(quint32(1), qint32(0), PageWidth, PageHeight, qint32(1), qint32(0)));
}

// Sent last: shown when the helper was still believed after what came before it.
QByteArray lastCursor()
{
    // Logged as "cursor 15,30 0x300", the line helperMessages() waits for when the helper should
    // go on. If the kit ended the helper earlier, this line does not appear.
    return frame(Kind::Cursor, body(qint64(15), qint64(30), qint64(0), qint64(300)));
}

// Turns plain int arguments into 64-bit fields, the width cursor, selection and invalidate
// rectangles are sent in. Four fields make 32 bytes.
QByteArray rect64(qint64 x, qint64 y, qint64 width, qint64 height)
{
    return body(x, y, width, height);
}

// A header line: where it starts, then (label, end) pairs.
QByteArray headerLine(qint32 start, const QList<std::pair<QString, qint32>> &cells)
{
    // Cells carry only their ends; each starts where the one before it ended. From start 10, ends
    // of 200, 200, 500 and 600 give A 10-200, an empty B, C 200-500 and D 500-600. With the sheet
    // ending at 408, the kit is expected to report A 10-200 and C 200-408 alone.
    QByteArray bytes = body(start, quint32(cells.size()));
    for (const auto &[label, end] : cells)
        bytes += body(label, end);
    return bytes;
}

QString text(const QRect &rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// Each row of helperMessages() is one stream of frames from the double: Ready, a loaded page, the
// frames under test, then a cursor. The row says whether the kit must end the helper and which
// signals it must send before that.
class TestKitAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void helperMessages_data();
    void helperMessages();

private:
    // Starts the double on these frames, after Ready and a loaded page, before the last cursor.
    void startOn(OfficeKit &kit, const QByteArray &frames);

    QTemporaryDir m_dir;
    // Numbers the script files, so a second start within one test writes its own and leaves the
    // first alone.
    int m_scripts = 0;
};

void TestKitAnswers::initTestCase()
{
    // Points the standard locations at test folders, away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

// Writes the whole stream to a file and passes its path as the install path, which is how the
// double learns what to send. The double is expected beside the test program.
void TestKitAnswers::startOn(OfficeKit &kit, const QByteArray &frames)
{
    const QString script = m_dir.filePath(u"script-%1"_s.arg(++m_scripts));
    QFile file(script);
    // A failure here returns from startOn() alone: the kit is not started, and the caller's wait
    // for the last log line then runs out.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(frame(Kind::Ready) + loadedPage() + frames + lastCursor());
    file.close();
    kit.setHelperPath(QCoreApplication::applicationDirPath() + u"/viewer_document_kit_double"_s);
    kit.setInstallPath(script);
    kit.start();
}

void TestKitAnswers::helperMessages_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QStringList>("shown");

    // One twip beyond the right edge, for rectangles that begin outside the page.
    const qint64 past = PageWidth + 1;
    QByteArray hugeLength(4, '\0');
    // A length written by hand, as frame() would be given a real body. It claims one more than
    // MaxFrame while a single byte follows, so the kit has to refuse on the length and not wait
    // for the rest.
    qToLittleEndian(MaxFrame + 1, hugeLength.data());

    // Lengths and counts that do not add up.
    QTest::newRow("selection claiming a huge list")
        << frame(Kind::Selection, body(quint32(0x7fffffff)) + QByteArray(25, '\x7f')) << true
        << QStringList();
    // The count says two rectangles, 64 bytes, and 32 follow.
    QTest::newRow("selection a rectangle short")
        << frame(Kind::Selection, body(quint32(2)) + rect64(0, 0, 10, 10)) << true << QStringList();
    QTest::newRow("text longer than the body")
        << frame(Kind::LoadFailed, body(quint32(1), quint32(0x10000000)) + "abcd") << true
        << QStringList();
    // At four bytes a pixel, INT_MAX * INT_MAX * 4 wraps to 4 in 32 bits, exactly the number of
    // bytes sent, and wraps below zero in signed 64 bits. A size check done in either width
    // without care would be fooled.
    QTest::newRow("tile whose sides overflow its size")
        << frame(Kind::Tile, body(quint32(1), qint32(0), qint32(0), qint32(INT_MAX), qint32(INT_MAX),
                                  QByteArray(4, '\0')))
        << true << QStringList();
    // The four fields are complete and valid, so the one extra byte alone must end the helper.
    QTest::newRow("bytes left over")
        << frame(Kind::Cursor, rect64(15, 15, 0, 300) + "x") << true << QStringList();
    QTest::newRow("document past the range")
        << frame(Kind::SizeChanged, body(MaxDocumentTwips + 1, PageHeight)) << true << QStringList();
    QTest::newRow("a request sent back")
        << frame(Kind::Load, body(quint32(1), u"/etc/passwd"_s)) << true << QStringList();
    QTest::newRow("no kind of ours") << frame(Kind(200)) << true << QStringList();
    // B ends at 40 although A before it ended at 80, which would give B a negative width. The
    // second, empty line stands for the rows.
    QTest::newRow("header cells going back")
        << frame(Kind::HeaderCells, body(quint32(1), qint32(TileTwips)) +
                                        headerLine(0, {{u"A"_s, 80}, {u"B"_s, 40}}) + headerLine(0, {}))
        << true << QStringList();
    QTest::newRow("header label longer than a sheet has")
        << frame(Kind::HeaderCells, body(quint32(1), qint32(TileTwips)) +
                                        headerLine(0, {{QString(MaxHeaderLabel + 1, u'A'), 80}}) +
                                        headerLine(0, {}))
        << true << QStringList();
    QTest::newRow("headers at a zoom out of range")
        << frame(Kind::HeaderCells, body(quint32(1), qint32(MinTileTwips - 1)) + headerLine(0, {}) +
                                        headerLine(0, {}))
        << true << QStringList();
    QTest::newRow("frame past the limit") << hugeLength + "x" << true << QStringList();

    // Rectangles outside the document: dropped, the helper goes on.
    QTest::newRow("empty tile")
        << frame(Kind::Tile, body(quint32(1), qint32(0), qint32(0), qint32(0), qint32(4), QByteArray()))
        << false << QStringList{};
    // The 80 bytes fit 20 x 1 pixels, so the message itself is sound; the tile runs from 800 to
    // 820 on a page 816 wide and is dropped for that.
    QTest::newRow("tile over the page's edge")
        << frame(Kind::Tile, body(quint32(1), qint32(800), qint32(0), qint32(20), qint32(1),
                                  QByteArray(80, '\0')))
        << false << QStringList{};
    // 100 + INT_MAX - 50 goes past the int range, so the right edge has to be worked out in 64
    // bits before it is compared with the page.
    QTest::newRow("cursor near INT_MAX wide")
        << frame(Kind::Cursor, rect64(100, 100, INT_MAX - 50, 300)) << false << QStringList{};
    QTest::newRow("cursor past the page")
        << frame(Kind::Cursor, rect64(past, 100, 0, 300)) << false << QStringList{};

    // What lies inside, or is held to it.
    QTest::newRow("tile inside")
        << frame(Kind::Tile, body(quint32(1), qint32(814), qint32(1054), qint32(2), qint32(2),
                                  QByteArray(16, '\x40')))
        << false << QStringList{u"tile 814,1054 2x2"_s};
    QTest::newRow("cursor hidden")
        << frame(Kind::Cursor, rect64(0, 0, -1, -1)) << false << QStringList{u"cursor hidden"_s};
    // Cut to the page where a tile or a cursor outside it would be dropped: the part left of 0
    // goes, and the huge sides end at 12240 and 15840.
    QTest::newRow("invalidate far past the page")
        << frame(Kind::Invalidate, rect64(-5, 0, LLONG_MAX, LLONG_MAX)) << false
        << QStringList{u"invalidated 0,0 12240x15840"_s};
    // The page is 816 pixels wide at 100 %, 408 at 50 %: what lies past it is left out.
    QTest::newRow("headers past the page")
        << frame(Kind::HeaderCells, body(quint32(1), qint32(TileTwips * 2)) +
                                        headerLine(10, {{u"A"_s, 200}, {u"B"_s, 200}, {u"C"_s, 500},
                                                        {u"D"_s, 600}}) +
                                        headerLine(0, {{u"1"_s, 17}}))
        << false << QStringList{u"columns A 10-200, C 200-408; rows 1 0-17"_s};
    // The first rectangle runs from 12000 to 13000 and is cut at 12240, leaving 240. The second
    // begins at 12241 and is left out, while the signal is still sent for the first.
    QTest::newRow("selection partly outside")
        << frame(Kind::Selection, body(quint32(2)) + rect64(12000, 10, 1000, 100) +
                                      rect64(past, 10, 10, 10))
        << false << QStringList{u"selection 12000,10 240x100"_s};
}

// Writes each signal down as text in the order it came and compares the whole log, so a signal too
// many, one missing or one out of order fails the row.
void TestKitAnswers::helperMessages()
{
    QFETCH(QByteArray, frames);
    QFETCH(bool, ends);
    QFETCH(QStringList, shown);

    OfficeKit kit;
    QStringList log;
    connect(&kit, &OfficeKit::loaded, this, [&](quint32, const LoadedDocument &document) {
        log << u"loaded %1x%2"_s.arg(document.sizeTwips.width()).arg(document.sizeTwips.height());
    });
    connect(&kit, &OfficeKit::loadFailed, this, [&] { log << u"load failed"_s; });
    connect(&kit, &OfficeKit::tile, this, [&](quint32, const QRect &pixels, const QImage &image) {
        // Inside a lambda a failed QCOMPARE leaves only the lambda, so the tile is then missing
        // from the log as well.
        QCOMPARE(image.size(), pixels.size());
        log << u"tile "_s + text(pixels);
    });
    connect(&kit, &OfficeKit::invalidated, this, [&](const QRect &twips) {
        log << u"invalidated "_s + (twips.isNull() ? u"all"_s : text(twips));
    });
    connect(&kit, &OfficeKit::sizeChanged, this, [&](const QSize &twips) {
        log << u"size %1x%2"_s.arg(twips.width()).arg(twips.height());
    });
    connect(&kit, &OfficeKit::cursorMoved, this, [&](const QRect &twips) {
        log << u"cursor "_s + (twips.isNull() ? u"hidden"_s : text(twips));
    });
    connect(&kit, &OfficeKit::selectionChanged, this, [&](const QList<QRect> &twips) {
        QStringList rects;
        for (const QRect &rect : twips)
            rects << text(rect);
        log << u"selection "_s + rects.join(u"; "_s);
    });
    connect(&kit, &OfficeKit::headersArrived, this, [&](quint32, const SheetHeaders &headers) {
        const auto line = [](const QList<SheetHeaders::Cell> &cells) {
            QStringList said;
            for (const SheetHeaders::Cell &cell : cells)
                said << u"%1 %2-%3"_s.arg(cell.label).arg(cell.start).arg(cell.end);
            return said.join(u", "_s);
        };
        log << u"columns "_s + line(headers.columns) + u"; rows "_s + line(headers.rows);
    });
    // No row expects this line, so a kit that reports itself unavailable fails the test.
    connect(&kit, &OfficeKit::unavailable, this, [&] { log << u"unavailable"_s; });
    connect(&kit, &OfficeKit::stopped, this, [&] { log << u"stopped"_s; });

    // Started after the connections are made, so signals from the first frames on reach the log.
    startOn(kit, frames);
    // Either line is the last to be expected, so once it is there the log can be compared in full.
    const QString last = ends ? u"stopped"_s : u"cursor 15,30 0x300"_s;
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(last), 10000);
    QCOMPARE(log, QStringList{u"loaded 12240x15840"_s} + shown + QStringList{last});
    if (!ends) {
        QCOMPARE(kit.state(), OfficeKit::State::Ready);
        return;
    }
    // Ended as a crashed helper is; the next use starts a fresh one.
    QCOMPARE(kit.state(), OfficeKit::State::NotStarted);
    // No process is left behind: the kit has let go of the helper it stopped believing.
    QCOMPARE(kit.processId(), 0);
    log.clear();
    // The same kit object is used again with no frames under test, so the log must hold just the
    // loaded page and the cursor, with nothing carried over from the first helper.
    startOn(kit, {});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(u"cursor 15,30 0x300"_s), 10000);
    QCOMPARE(log, (QStringList{u"loaded 12240x15840"_s, u"cursor 15,30 0x300"_s}));
}

QTEST_GUILESS_MAIN(TestKitAnswers)
#include "tst_KitAnswers.moc"

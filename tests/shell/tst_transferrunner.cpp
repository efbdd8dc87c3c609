// A transfer runs off the window thread: the window keeps working, the busy
// window shows progress, and its cancel button stops the transfer.

#include "shell/ui/ForBar.h"
#include "shell/ui/TransferRunner.h"
#include "store/TransferControl.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <thread>

using namespace Qt::StringLiterals;

// The tests find child widgets by object name (Cancel, Label1, Progress, Step), so renaming one in
// ForBar breaks them. Each test makes its own ForBar, except progressText, which calls the static
// formatter.
class TestTransferRunner : public QObject
{
    Q_OBJECT
private slots:
    void windowKeepsWorkingAndShowsProgress();
    void cancelButtonStopsTheTransfer();
    void onlyTheTextShows();
    void stepLineFitsTheWindow_data();
    void stepLineFitsTheWindow();
    void progressText_data();
    void progressText();
};

// run() holds this function until the work ends, so the two timers can fire only if it handles
// events meanwhile.
void TestTransferRunner::windowKeepsWorkingAndShowsProgress()
{
    ForBar bar;
    bar.show();
    int ticks = 0;
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, [&] { ++ticks; });
    window.start(10);
    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!bar.progressText().isEmpty() && !seen.contains(bar.progressText()))
            seen << bar.progressText();
    });
    watch.start(20);

    const Status result = TransferRunner::run(
        [](const TransferControl &c) -> Status {
            // Eight steps of 80 ms last about 640 ms. The 10 ms timer could fire some 60 times, so
            // asking for 20 leaves room for a slow machine, and the 20 ms watcher gets several
            // looks at each text.
            for (qint64 i = 1; i <= 8; ++i) {
                c.report(i * 1048576, 8 * 1048576);
                std::this_thread::sleep_for(std::chrono::milliseconds(80));
            }
            return {};
        },
        &bar);
    QVERIFY(result.ok());
    QVERIFY2(ticks >= 20, "the window thread ran its timers during the transfer");
    QVERIFY(seen.size() >= 2);
    QVERIFY(seen.last().startsWith(u"已传送"_s));
    QVERIFY(!bar.findChild<QPushButton *>(u"Cancel"_s)->isVisible());
}

void TestTransferRunner::cancelButtonStopsTheTransfer()
{
    ForBar bar;
    bar.show();
    // Fires while run() is active. A QVERIFY that fails here leaves just the lambda: no click
    // follows, and the work goes on through its 6000 steps.
    QTimer::singleShot(150, &bar, [&] {
        auto *cancel = bar.findChild<QPushButton *>(u"Cancel"_s);
        QVERIFY(cancel && cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    // Written by the work and read after run() has returned, so run() must not return before the
    // work has ended.
    bool sawCancel = false;
    const Status result = TransferRunner::run(
        [&sawCancel](const TransferControl &c) -> Status {
            // Stands in for a transfer that would run for a minute.
            for (int i = 0; i < 6000; ++i) {
                if (c.cancelRequested()) {
                    sawCancel = true;
                    return Failure{u"已取消。"_s, 15};
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return {};
        },
        &bar);
    QVERIFY(!result.ok());
    QVERIFY(sawCancel);
    QCOMPARE(result.message(), u"已取消。"_s);
}

void TestTransferRunner::onlyTheTextShows()
{
    ForBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setCancellable(true);
    bar.setProgress(512 * 1024, 1048576);
    const QImage shown = bar.grab().toImage();
    const QRegion visible = bar.mask();
    const QRect title = bar.findChild<QWidget *>(u"Label1"_s)->geometry();
    const QRect progress = bar.findChild<QWidget *>(u"Progress"_s)->geometry();
    const QRect button = bar.findChild<QWidget *>(u"Cancel"_s)->geometry();
    int outside = 0;
    int titleShown = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // grab() ignores the mask, so the image also holds pixels that the screen does not
            // show; they are skipped.
            if (!visible.contains(QPoint(x, y)))
                continue;
            if (title.contains(x, y)) {
                ++titleShown;
                // Pure red is demanded, so a smoothed glyph edge mixed with the background would
                // fail.
                QCOMPARE(shown.pixelColor(x, y), QColor(255, 0, 0));
            } else if (!progress.contains(x, y) && !button.contains(x, y)) {
                ++outside;
            }
        }
    QCOMPARE(outside, 0); // no background shows around the text
    // The title shows glyph by glyph, not as a box.
    const int titleArea = title.width() * title.height();
    // For a label of 10000 pixels, between 201 and 4999 must show. Fewer means that the text is
    // missing, more that the label's box shows.
    QVERIFY2(titleShown > titleArea / 50, "the text shows");
    QVERIFY2(titleShown < titleArea / 2, "only the glyphs show");
    QVERIFY(visible.intersects(button));
}

void TestTransferRunner::stepLineFitsTheWindow_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("whole");
    QTest::newRow("short name") << u"已存储 3 / 20 个文件，正在传送：练习.doc"_s << true;
    QTest::newRow("long name")
        << u"已存储 3 / 20 个文件，正在传送：第三单元 古诗两首 第一课时 教学设计与课堂练习（修订稿）.doc"_s
        << false;
}

void TestTransferRunner::stepLineFitsTheWindow()
{
    QFETCH(QString, step);
    QFETCH(bool, whole);
    ForBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setCancellable(true);
    bar.setStep(step);
    bar.setProgress(3 * 1048576, 20 * 1048576);
    const auto *line = bar.findChild<QLabel *>(u"Step"_s);
    QVERIFY(line && line->isVisible());
    QVERIFY(line->geometry().right() < bar.width());
    // stepText() gives the text as shown, so this measures it after any shortening.
    QVERIFY(line->fontMetrics().horizontalAdvance(bar.stepText()) <= line->width());
    if (whole) {
        QCOMPARE(bar.stepText(), step);
    } else {
        // The count at the start and the file extension at the end both survive, so the cut falls
        // in the middle.
        QVERIFY(bar.stepText().startsWith(u"已存储 3 / 20 个文件，正在传送：第三单元"_s));
        QVERIFY(bar.stepText().endsWith(u".doc"_s));
        QVERIFY(bar.stepText().contains(u'…'));
    }
    QVERIFY(bar.mask().intersects(line->geometry()));
    bar.setStep({});
    QVERIFY(!line->isVisible());
}

void TestTransferRunner::progressText_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << qint64(524288) << qint64(1048576) << u"已传送 0.5 MB / 1.0 MB（50%）"_s;
    // A total of 0 means that the size is unknown, so the total and the percentage are left out.
    QTest::newRow("unknown size") << qint64(3 * 1048576) << qint64(0) << u"已传送 3.0 MB"_s;
    // 2048 of 1024 would be 200%, which is held at 100%. The sizes are about 0.002 MB and 0.001
    // MB, so both round to 0.0.
    QTest::newRow("never past 100") << qint64(2048) << qint64(1024) << u"已传送 0.0 MB / 0.0 MB（100%）"_s;
    QTest::newRow("empty file") << qint64(0) << qint64(0) << u"已传送 0.0 MB"_s;
}

void TestTransferRunner::progressText()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(ForBar::formatProgress(done, total), text);
}

// ForBar is a widget, so the test needs a full QApplication.
QTEST_MAIN(TestTransferRunner)
#include "tst_transferrunner.moc"

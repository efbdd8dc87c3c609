// The busy window as the X server shows it (cut to its shape) through the changes a batch of
// tiny files makes, in the order the store command and the transfer runner make them: after
// each change, once the window has settled, every line must show as its text drawn alone in
// the same font, pixel for pixel, and nothing else of the window may show.

#include "shell/ui/ForBar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QRgb Red = qRgb(255, 0, 0);

// The same text in a label of the same size and font, alone, black on white: its ink.
QImage drawnAlone(const QLabel &line)
{
    QLabel alone(line.text());
    alone.setFont(line.font());
    alone.setAlignment(line.alignment());
    QPalette plain = alone.palette();
    plain.setColor(QPalette::Window, Qt::white);
    plain.setColor(QPalette::WindowText, Qt::black);
    alone.setPalette(plain);
    alone.setAutoFillBackground(true);
    alone.resize(line.size());
    return alone.grab().toImage();
}

// Where the window should show red: the ink of each line in its place. The cancel button
// draws itself, so its place is left out of the comparison.
QImage expectedInk(const ForBar &bar, QRect *button)
{
    QImage ink(bar.size(), QImage::Format_RGB32);
    ink.fill(Qt::white);
    QPainter painter(&ink);
    for (const QLabel *line : bar.findChildren<QLabel *>())
        if (line->isVisible() && !line->text().isEmpty())
            painter.drawImage(line->geometry().topLeft(), drawnAlone(*line));
    painter.end();
    const QPushButton *cancel = bar.findChild<QPushButton *>(u"Cancel"_s);
    *button = cancel->isVisible() ? cancel->geometry() : QRect();
    return ink;
}

// What is wrong with the window as the X server shows it now; empty when it is right.
QString howItShows(const ForBar &bar)
{
    QRect button;
    const QImage ink = expectedInk(bar, &button);
    const QImage shown = bar.screen()
                             ->grabWindow(0, bar.x(), bar.y(), bar.width(), bar.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != bar.size())
        return u"the screen gave %1x%2"_s.arg(shown.width()).arg(shown.height());
    QStringList wrong;
    for (const QLabel *line : bar.findChildren<QLabel *>()) {
        if (!line->isVisible() || line->text().isEmpty())
            continue;
        const QRect place = line->geometry();
        int missing = 0;
        int extra = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x) {
                const bool inked = qGray(ink.pixel(x, y)) < 128;
                const bool red = shown.pixel(x, y) == Red;
                missing += inked && !red;
                extra += red && !inked;
            }
        if (missing || extra)
            wrong << u"\"%1\": %2 pixels of its text cut off, %3 shown beside it"_s.arg(line->text())
                         .arg(missing)
                         .arg(extra);
    }
    int outside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint at(x, y);
            if (button.contains(at) || shown.pixel(at) != Red)
                continue;
            bool inLine = false;
            for (const QLabel *line : bar.findChildren<QLabel *>())
                inLine = inLine || (line->isVisible() && line->geometry().contains(at));
            outside += !inLine;
        }
    if (outside)
        wrong << u"%1 pixels shown outside the lines"_s.arg(outside);
    return wrong.join(u"; "_s);
}

// The window's place, and where each line's text starts and how high its line is (the
// progress line gives room to the cancel button, so its width is left out).
QList<QRect> placesOf(const ForBar &bar)
{
    QList<QRect> places{bar.geometry()};
    for (const QLabel *line : bar.findChildren<QLabel *>())
        places << QRect(line->x(), line->y(), 1, line->height());
    return places;
}

} // namespace

class TestBusyWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s,
                 "needs a real X display: the offscreen platform ignores a window's shape");
    }

    void linesOfABatchOfTinyFilesShowWhole_data()
    {
        QTest::addColumn<QString>("pattern"); // the files' names
        QTest::newRow("课件") << u"课件%1.ppt"_s;
        QTest::newRow("ASCII") << u"lesson%1.bin"_s;
        QTest::newRow("long name, elided") << u"第三单元第二课时教学设计与课堂练习及课后作业讲评%1.docx"_s;
    }
    void linesOfABatchOfTinyFilesShowWhole()
    {
        QFETCH(QString, pattern);
        constexpr int count = 50;
        ForBar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        QString change = u"shown"_s;
        // Settled: the window has had its posted events (its layout runs from one) and the X
        // server's answers, twice over, and the server shows what the window says; or the
        // deadline has passed.
        auto settled = [&bar, &change]() -> QString {
            const QDeadlineTimer deadline(5000);
            QString wrong;
            int rightInARow = 0;
            while (rightInARow < 2 && !deadline.hasExpired()) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                wrong = howItShows(bar); // a round trip: the server's answers are in by now
                rightInARow = wrong.isEmpty() ? rightInARow + 1 : 0;
                if (!wrong.isEmpty())
                    QTest::qWait(10);
            }
            return rightInARow == 2 ? QString() : change + u": "_s + wrong;
        };
        QString wrong = settled();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        const qint64 total = count * 100;
        QList<QRect> places;
        for (int i = 0; i < count; ++i) {
            const QString name = pattern.arg(i, 2, 10, QChar(u'0'));
            // In the order a batch makes them: the step, the runner's start, its poll, its end.
            const QList<std::pair<QString, std::function<void()>>> changes = {
                {u"step of %1"_s.arg(name), [&] {
                     bar.setStep(u"已存储 %1 / %2 个文件，正在传送：%3"_s.arg(i).arg(count).arg(name));
                 }},
                {u"cancellable during %1"_s.arg(name), [&] { bar.setCancellable(true); }},
                {u"progress of %1"_s.arg(name), [&] { bar.setProgress(i * 100 + 50, total); }},
                {u"end of %1"_s.arg(name), [&] { bar.setProgress(i * 100 + 100, total); }},
                {u"not cancellable after %1"_s.arg(name), [&] { bar.setCancellable(false); }},
            };
            for (const auto &[what, make] : changes) {
                change = what;
                make();
                wrong = settled();
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
                // Once the step line is there, nothing moves until it goes: every move is
                // a resize the window manager answers late.
                if (places.isEmpty())
                    places = placesOf(bar);
                QCOMPARE(placesOf(bar), places);
            }
        }
        change = u"step cleared"_s;
        bar.setStep({});
        wrong = settled();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

};

QTEST_MAIN(TestBusyWindow)
#include "tst_busywindow.moc"

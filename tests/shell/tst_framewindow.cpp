/*
 * Puts a frame on a small frameless window with FrameWindow and judges the result by the window's
 * mask and by the pixels of a grab. Both tests build on the same FramedWindow, whose magenta
 * palette is none of the colours compared, so a background left unpainted fails the comparison.
 * One test repaints between grabs; the other frames the same window again.
 */
#include "shell/framing/FrameWindow.h"
#include "shell/framing/WindowFrame.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

namespace {

const QColor Back(212, 208, 200);

// A window of the splash's inner size, 392 x 182, with a see-through label
// over its middle as a window's controls would be.
struct FramedWindow
{
    QWidget window;
    QLabel *label = nullptr;

    FramedWindow()
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setFixedSize(392, 182);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(Qt::magenta));
        window.setPalette(palette);
        label = new QLabel(QStringLiteral("框"), &window);
        label->setGeometry(0, 60, 392, 60);
    }
};

} // namespace

class TestFrameWindow : public QObject
{
    Q_OBJECT

private slots:
    void frameSurvivesRepaints();
    void framingTwiceKeepsOneFrame();
};

void TestFrameWindow::frameSurvivesRepaints()
{
    FramedWindow framed;
    // The width and height passed are one more than the window's 392 x 182, and the expected mask
    // is built from the same 393 x 183.
    FrameWindow(&framed.window, Back, 393, 183, 10);
    framed.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&framed.window));
    QCOMPARE(framed.window.mask(), RoundWindowCorners(393, 183, 10));

    for (int pass = 0; pass < 3; ++pass) {
        framed.label->setText(QStringLiteral("第%1次").arg(pass));
        framed.window.repaint();
        const QImage shot = framed.window.grab().toImage();
        // Light at the left edge, the background inside, dark towards the right edge;
        // under the see-through label too.
        for (int y : {30, 90}) {
            QCOMPARE(QColor(shot.pixel(0, y)), QColor(Qt::white));
            // The label covers rows 60 to 119, so for row 90 the middle sample moves down to row
            // 130, clear of it.
            QCOMPARE(QColor(shot.pixel(200, y == 90 ? 130 : y)), Back);
            QCOMPARE(QColor(shot.pixel(383, y)), Back);
            QVERIFY(qGray(shot.pixel(391, y)) < qGray(shot.pixel(385, y)));
        }
        QCOMPARE(QColor(shot.pixel(200, 0)), QColor(Qt::white));
        QVERIFY(qGray(shot.pixel(200, 181)) < qGray(Back.rgb()));
    }
}

void TestFrameWindow::framingTwiceKeepsOneFrame()
{
    FramedWindow framed;
    FrameWindow(&framed.window, Back, 393, 183, 10);
    FrameWindow(&framed.window, QColor(Qt::blue), 393, 183, 0);
    // The second call must leave a single object of this name, and its blue must replace the first
    // background.
    QCOMPARE(framed.window.findChildren<QObject *>(QStringLiteral("FramePainter")).size(), 1);
    QCOMPARE(framed.window.mask(), QRegion(0, 0, 392, 182));

    const QImage shot = framed.window.grab().toImage();
    QCOMPARE(QColor(shot.pixel(0, 0)), QColor(Qt::blue)); // no frame without a radius
    QCOMPARE(QColor(shot.pixel(200, 90)), QColor(Qt::blue));
}

QTEST_MAIN(TestFrameWindow)
#include "tst_framewindow.moc"

// The tile bookkeeping of the document frame: which tiles a view asks the kit for, and
// that a tile changed while its paint was on the way is asked for again.

#include "viewer/document/TileGrid.h"

#include <QTest>

class TileGridTest : public QObject
{
    Q_OBJECT

private slots:
    void asksOnceForWhatIsVisible_data();
    void asksOnceForWhatIsVisible();
    void changeWhileOnTheWayIsAskedAgain_data();
    void changeWhileOnTheWayIsAskedAgain();
    void strayTilesAreRefused();
};

namespace {
constexpr int Side = 256;

QImage paper(const QRect &rect)
{
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}
} // namespace

void TileGridTest::asksOnceForWhatIsVisible_data()
{
    QTest::addColumn<QSize>("document");
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QList<QRect>>("wanted");
    QTest::newRow("one tile") << QSize(1000, 1000) << QRect(0, 0, 100, 100)
                              << QList<QRect>{QRect(0, 0, Side, Side)};
    QTest::newRow("view across four tiles")
        << QSize(1000, 1000) << QRect(200, 200, 100, 100)
        << QList<QRect>{QRect(0, 0, Side, Side), QRect(Side, 0, Side, Side),
                        QRect(0, Side, Side, Side), QRect(Side, Side, Side, Side)};
    QTest::newRow("edge tile cut to the document")
        << QSize(300, 200) << QRect(0, 0, 900, 700)
        << QList<QRect>{QRect(0, 0, Side, 200), QRect(Side, 0, 44, 200)};
    QTest::newRow("view beyond the document") << QSize(300, 200) << QRect(400, 400, 100, 100)
                                              << QList<QRect>{};
}

void TileGridTest::asksOnceForWhatIsVisible()
{
    QFETCH(QSize, document);
    QFETCH(QRect, visible);
    QFETCH(QList<QRect>, wanted);
    TileGrid grid(Side);
    grid.reset(document);
    QCOMPARE(grid.wanted(visible), wanted);
    QCOMPARE(grid.wanted(visible), QList<QRect>{}); // asked for already
    for (const QRect &tile : wanted)
        QVERIFY(grid.deliver(tile, paper(tile)));
    QCOMPARE(grid.wanted(visible), QList<QRect>{}); // on hand and fresh
    QCOMPARE(grid.visiblePieces(visible).size(), wanted.size());
}

void TileGridTest::changeWhileOnTheWayIsAskedAgain_data()
{
    QTest::addColumn<QRect>("changed");
    QTest::addColumn<bool>("askedAgain");
    QTest::newRow("the tile on its way") << QRect(10, 10, 5, 5) << true;
    QTest::newRow("everything") << QRect() << true;
    QTest::newRow("another tile") << QRect(600, 600, 5, 5) << false;
}

void TileGridTest::changeWhileOnTheWayIsAskedAgain()
{
    QFETCH(QRect, changed);
    QFETCH(bool, askedAgain);
    TileGrid grid(Side);
    grid.reset(QSize(1000, 1000));
    const QRect visible(0, 0, 100, 100);
    const QList<QRect> first = grid.wanted(visible);
    QCOMPARE(first.size(), 1);
    grid.invalidate(changed); // the kit changed the page before painting the answer
    QVERIFY(grid.deliver(first.first(), paper(first.first())));
    // The answer is drawn meanwhile, but a fresh paint is asked for when it may be old.
    QCOMPARE(grid.visiblePieces(visible).size(), 1);
    QCOMPARE(grid.wanted(visible), askedAgain ? first : QList<QRect>{});
}

void TileGridTest::strayTilesAreRefused()
{
    TileGrid grid(Side);
    grid.reset(QSize(1000, 1000));
    const QRect tile(0, 0, Side, Side);
    QVERIFY(!grid.deliver(tile, paper(tile))); // never asked for
    QCOMPARE(grid.wanted(tile), QList<QRect>{tile});
    grid.reset(QSize(1000, 1000)); // another document meanwhile
    QVERIFY(!grid.deliver(tile, paper(tile)));
    QVERIFY(!grid.hasTiles());
}

QTEST_GUILESS_MAIN(TileGridTest)
#include "tst_TileGrid.moc"

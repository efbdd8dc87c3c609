// The control's persisted properties in a property bag, the colour order the player gets,
// and the logo's layout arithmetic.

#include "LogoMetrics.h"
#include "OleColor.h"
#include "SavedProperties.h"
#include "VariantMapPropertyBag.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks three pieces of plain logic without a window or a player: storing the control's
// properties in a bag, turning a colour number into the player's text, and the logo's font size
// and hit area. The bag tests run save and load against an in-memory bag that records the order of
// writes. The other tests pass table rows to static functions and compare the results, so no state
// is shared between tests.
class TestSavedProperties : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWriteNothing();
    void writesOnlyChangesInOrder();
    void roundTrip();
    void loadFillsDefaults_data();
    void loadFillsDefaults();
    void playerColour_data();
    void playerColour();
    void logoFontSize_data();
    void logoFontSize();
    void logoHitTestIsStrict_data();
    void logoHitTestIsStrict();
};

// A property equal to its default is left out, so an untouched object leaves the bag empty.
void TestSavedProperties::defaultsWriteNothing()
{
    VariantMapPropertyBag bag;
    SavedProperties().save(bag);
    QVERIFY(bag.values().isEmpty());
}

void TestSavedProperties::writesOnlyChangesInOrder()
{
    // Assigned in a different order from the one expected below: FullScreen is set first but
    // written last, so the order comes from save and not from the assignments.
    SavedProperties p;
    p.FullScreen = true;
    p.Volume = 40;
    p.State = QString(); // differs from "Stop", so it is written as the empty text
    p.CurrentTime = 2.5f;
    p.BackColor = 0x00CCBBAA;
    VariantMapPropertyBag bag;
    p.save(bag);
    QCOMPARE(bag.writeOrder(),
             (QStringList{u"CurrentTime"_s, u"BackColor"_s, u"Volume"_s, u"State"_s, u"FullScreen"_s}));
    QCOMPARE(bag.values().value(u"State"_s).toString(), QString());
    // A missing key would also read as an empty string, so only this check shows that the empty
    // state was really written.
    QVERIFY(bag.values().contains(u"State"_s));
}

// The values differ from the defaults, so a property that save or load skipped would come back
// changed.
void TestSavedProperties::roundTrip()
{
    SavedProperties p;
    p.CurrentTime = 3.75f;
    p.Movie = u"http://127.0.0.1/upload/课件.flv"_s;
    p.BackColor = 0x000A0B0C;
    p.Volume = 150; // taken as read, no clamping on load
    p.Mute = true;
    p.LoadedBytes = 1234;
    p.TotalBytes = 5678;
    p.BufferTime = 2.5f;
    p.State = QString();
    p.FullScreen = true;
    VariantMapPropertyBag bag;
    p.save(bag);
    const SavedProperties q = SavedProperties::load(bag);
    QCOMPARE(q.CurrentTime, p.CurrentTime);
    QCOMPARE(q.Movie, p.Movie);
    QCOMPARE(q.BackColor, p.BackColor);
    QCOMPARE(q.Volume, 150);
    QCOMPARE(q.Mute, true);
    QCOMPARE(q.LoadedBytes, 1234);
    QCOMPARE(q.TotalBytes, 5678);
    QCOMPARE(q.BufferTime, 2.5f);
    QCOMPARE(q.State, QString());
    QCOMPARE(q.FullScreen, true);
}

// Each row gives the bag's contents and the three values expected after loading. Where a key is
// absent or its value unusable, the default stands: "Stop", 80 and 0.
void TestSavedProperties::loadFillsDefaults_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("totalBytes");
    QTest::newRow("empty bag") << QVariantMap{} << u"Stop"_s << 80 << 0;
    QTest::newRow("saved Play") << QVariantMap{{u"State"_s, u"Play"_s}} << u"Play"_s << 80 << 0;
    // A stored empty text counts as a value: State stays empty and does not fall back to "Stop".
    QTest::newRow("saved empty state") << QVariantMap{{u"State"_s, QString()}} << QString() << 80 << 0;
    QTest::newRow("numbers stored as text") << QVariantMap{{u"Volume"_s, u"40"_s}, {u"TotalBytes"_s, u"99"_s}}
                                            << u"Stop"_s << 40 << 99;
    // 1e12 is beyond the largest 32-bit int, 2147483647. It has to be refused, neither cut down to
    // its low bits nor set to the maximum.
    QTest::newRow("too large for the field keeps the default")
        << QVariantMap{{u"TotalBytes"_s, 1e12}} << u"Stop"_s << 80 << 0;
    QTest::newRow("garbage keeps the default") << QVariantMap{{u"Volume"_s, u"loud"_s}} << u"Stop"_s << 80 << 0;
}

void TestSavedProperties::loadFillsDefaults()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, state);
    QFETCH(int, volume);
    QFETCH(int, totalBytes);
    const SavedProperties p = SavedProperties::load(VariantMapPropertyBag(stored));
    QCOMPARE(p.State, state);
    QCOMPARE(p.Volume, volume);
    QCOMPARE(p.TotalBytes, totalBytes);
    // No row stores these two, so each row also shows that their defaults survive whatever else is
    // in the bag.
    QCOMPARE(p.BufferTime, 0.1f);
    QCOMPARE(p.FullScreen, false);
}

// The number holds red in its lowest byte, while the text puts red first, so the bytes swap ends:
// 0x0A0B0C becomes "0C0B0A".
void TestSavedProperties::playerColour_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << 0u << u"000000"_s;
    QTest::newRow("red") << 0x0000FFu << u"FF0000"_s;
    QTest::newRow("green") << 0x00FF00u << u"00FF00"_s;
    QTest::newRow("0A0B0C") << 0x0A0B0Cu << u"0C0B0A"_s;
    QTest::newRow("CCBBAA") << 0x00CCBBAAu << u"AABBCC"_s;
    // The top byte is dropped and the number is not looked up as a system colour: 0x000005
    // remains, which reads "050000" in the player's order.
    QTest::newRow("system colour index keeps its low bytes") << 0x80000005u << u"050000"_s;
}

void TestSavedProperties::playerColour()
{
    QFETCH(uint, color);
    QFETCH(QString, text);
    QCOMPARE(OleColor::toPlayerText(color), text);
}

// The size is the height divided by 500, rounded to the nearest whole number with halves going to
// the even one: 3250 gives 6.5 and so 6, 3750 gives 7.5 and so 8, 3260 gives 6.52 and so 7.
void TestSavedProperties::logoFontSize_data()
{
    QTest::addColumn<double>("heightTwips");
    QTest::addColumn<int>("size");
    QTest::newRow("3,000") << 3000.0 << 6;
    QTest::newRow("3,250: 6.5 to even") << 3250.0 << 6;
    QTest::newRow("3,750: 7.5 to even") << 3750.0 << 8;
    QTest::newRow("3,260") << 3260.0 << 7;
    QTest::newRow("9,000") << 9000.0 << 18;
}

void TestSavedProperties::logoFontSize()
{
    QFETCH(double, heightTwips);
    QFETCH(int, size);
    QCOMPARE(LogoMetrics::fontSize(heightTwips), size);
}

// A hit needs 100 < x < 150 and 10 < y < 30; a point exactly on an edge is outside.
void TestSavedProperties::logoHitTestIsStrict_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("hit");
    // the caption at left 100, top 10, 50 wide, 20 high
    QTest::newRow("inside") << 120.0 << 20.0 << true;
    QTest::newRow("left edge") << 100.0 << 20.0 << false;
    QTest::newRow("right edge") << 150.0 << 20.0 << false;
    QTest::newRow("top edge") << 120.0 << 10.0 << false;
    QTest::newRow("bottom edge") << 120.0 << 30.0 << false;
    QTest::newRow("just inside the corner") << 100.5 << 10.5 << true;
    QTest::newRow("outside") << 10.0 << 20.0 << false;
}

void TestSavedProperties::logoHitTestIsStrict()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, hit);
    QCOMPARE(LogoMetrics::hits(x, y, 100, 10, 50, 20), hit);
}

// Nothing here draws, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestSavedProperties)
#include "tst_saved_properties.moc"

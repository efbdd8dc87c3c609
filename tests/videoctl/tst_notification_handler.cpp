// The movie's notifications: numeric rules, rounding, overflow, and which events they raise.

#include "NotificationHandler.h"
#include "NumericText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Feeds a NotificationHandler pairs of command and argument, as the movie would send them, and
// checks three layers: how text becomes a number, how the number lands in the readings, and which
// events handle() returns. Events are optional members of the return value, so no event loop or
// signal is involved. Every test that needs a handler makes its own. Within a test the order of
// calls matters, because a progress event depends on what has changed since the earlier calls.
class TestNotificationHandler : public QObject
{
    Q_OBJECT

private slots:
    void numericText_data();
    void numericText();
    void roundsHalfToEven_data();
    void roundsHalfToEven();
    void wholeNumberHeldAtTheEndsOfTheRange_data();
    void wholeNumberHeldAtTheEndsOfTheRange();
    void storesByCommand_data();
    void storesByCommand();
    void stateIsMirroredAndRaised();
    void progressOnlyOnChange();
    void onePollRaisesAtMostOneOfEach();
    void pausedPollRaisesNothing();
};

void TestNotificationHandler::numericText_data()
{
    QTest::addColumn<QString>("text");
    // The flag is needed beside the value because text that is not numeric also reads as 0, which
    // the value alone could not tell from a real zero.
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << u"80"_s << true << 80.0;
    QTest::newRow("fraction") << u"1.25"_s << true << 1.25;
    QTest::newRow("sign and blanks") << u"  -3.5 "_s << true << -3.5;
    QTest::newRow("exponent") << u"1e3"_s << true << 1000.0;
    QTest::newRow("leading point") << u".5"_s << true << 0.5;
    QTest::newRow("trailing point") << u"7."_s << true << 7.0;
    QTest::newRow("undefined") << u"undefined"_s << false << 0.0;
    // Common number parsers accept NaN and Infinity as words. Here they count as text and read as
    // 0, so infinity can only arise from overflowing digits.
    QTest::newRow("NaN") << u"NaN"_s << false << 0.0;
    QTest::newRow("Infinity") << u"Infinity"_s << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("state text") << u"Play"_s << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_s << false << 0.0;
    QTest::newRow("bare exponent") << u"e5"_s << false << 0.0;
    QTest::newRow("bare point") << u"."_s << false << 0.0;
    // A double can hold 1e-50 but a single cannot, so this value turns into 0 only when it is
    // stored in one of the float readings.
    QTest::newRow("tiny but a double") << u"1e-50"_s << true << 1e-50;
    // too small for a double is 0, as a tiny value is once it is stored
    QTest::newRow("below a double") << u"1e-400"_s << true << 0.0;
    QTest::newRow("below a double, negative") << u"-1e-400"_s << true << 0.0;
    // The fraction and the exponent work together: 0.000001e-399 is 1e-405, far below the smallest
    // double.
    QTest::newRow("below a double, long fraction") << u"0.000001e-399"_s << true << 0.0;
    // Zero times any power of ten is zero, so overflow cannot be judged by the exponent alone.
    QTest::newRow("zero with a huge exponent") << u"0e999"_s << true << 0.0;
    // Overflow is still numeric and gives an infinity with the sign of the text. What happens to
    // it then is up to the code that stores it.
    QTest::newRow("beyond a double") << u"1e400"_s << true << qInf();
    QTest::newRow("beyond a double, negative") << u"-2.5e400"_s << true << -qInf();
}

void TestNotificationHandler::numericText()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, value);
    QCOMPARE(NumericText::isNumeric(text), numeric);
    // QCOMPARE allows doubles a small relative difference, so a result of 0 does not pass for
    // 1e-50, and an infinity matches only one of the same sign.
    QCOMPARE(NumericText::valueOf(text), value);
}

// Only exact ties go to the even neighbour: 12.5 gives 12 and 13.5 gives 14, where std::round
// would give 13 and 14. 2.5000001 is no tie and goes up to 3.
void TestNotificationHandler::roundsHalfToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("12.5") << 12.5 << 12.0;
    QTest::newRow("13.5") << 13.5 << 14.0;
    QTest::newRow("2.5000001") << 2.5000001 << 3.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    QTest::newRow("0.49") << 0.49 << 0.0;
    QTest::newRow("6.5") << 6.5 << 6.0;
}

void TestNotificationHandler::roundsHalfToEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(NumericText::roundHalfEven(value), rounded);
}

// Converting a double outside the int range is undefined in C++, so the value has to be held at
// the nearest end before the cast.
void TestNotificationHandler::wholeNumberHeldAtTheEndsOfTheRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("whole");
    QTest::newRow("12.5 rounds to even") << 12.5 << 12;
    QTest::newRow("13.5 rounds to even") << 13.5 << 14;
    QTest::newRow("largest") << 2147483647.0 << 2147483647;
    QTest::newRow("just beyond") << 2147483648.0 << 2147483647;
    // This value is below 2147483648, but its tie rounds up to exactly that, one past the largest
    // int. The limit therefore has to hold for the rounded value too.
    QTest::newRow("rounds beyond") << 2147483647.5 << 2147483647;
    QTest::newRow("a bogus duration") << 1e30 << 2147483647;
    QTest::newRow("infinity") << qInf() << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign is
    // applied only after the number is read.
    QTest::newRow("smallest") << -2147483648.0 << int(-2147483647 - 1);
    QTest::newRow("below") << -1e30 << int(-2147483647 - 1);
    // NaN compares false with both ends of the range, so holding the value at the ends does not
    // catch it. It has to come out as 0.
    QTest::newRow("NaN") << qQNaN() << 0;
}

void TestNotificationHandler::wholeNumberHeldAtTheEndsOfTheRange()
{
    QFETCH(double, value);
    QFETCH(int, whole);
    QCOMPARE(NumericText::toInt32Saturated(value), whole);
}

void TestNotificationHandler::storesByCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");

    QTest::newRow("totaltime") << u"totaltime"_s << u"12.5"_s << u"TotalTime"_s << 12.5;
    // Text that is not numeric stores 0 over the old reading, whereas a number too large for its
    // field leaves the old reading alone.
    QTest::newRow("totaltime undefined") << u"totaltime"_s << u"undefined"_s << u"TotalTime"_s << 0.0;
    QTest::newRow("time") << u"time"_s << u"3.25"_s << u"CurrentTime"_s << 3.25;
    QTest::newRow("bufferlength") << u"bufferlength"_s << u"0.5"_s << u"BufferLength"_s << 0.5;
    QTest::newRow("buffertime") << u"buffertime"_s << u"2"_s << u"BufferTime"_s << 2.0;
    QTest::newRow("bytestotal tie to even") << u"bytestotal"_s << u"1000.5"_s << u"TotalBytes"_s << 1000.0;
    QTest::newRow("bytesloaded tie to even") << u"bytesloaded"_s << u"1001.5"_s << u"LoadedBytes"_s << 1002.0;
    QTest::newRow("bytesloaded largest") << u"bytesloaded"_s << u"2147483647"_s << u"LoadedBytes"_s << 2147483647.0;
    // the field starts at 7 (see the test body); a value that does not fit leaves it there
    QTest::newRow("bytestotal overflow") << u"bytestotal"_s << u"2147483648"_s << u"TotalBytes"_s << 7.0;
    QTest::newRow("bytesloaded overflow") << u"bytesloaded"_s << u"1e12"_s << u"LoadedBytes"_s << 7.0;
    // The largest single is about 3.4e38, so 1e39 is a fine double but does not fit this field.
    QTest::newRow("time beyond a single") << u"time"_s << u"1e39"_s << u"CurrentTime"_s << 7.0;
    QTest::newRow("time non-numeric") << u"time"_s << u"NaN"_s << u"CurrentTime"_s << 0.0;
    QTest::newRow("time below a single") << u"time"_s << u"1e-50"_s << u"CurrentTime"_s << 0.0;
    QTest::newRow("time below a double") << u"time"_s << u"1e-400"_s << u"CurrentTime"_s << 0.0;
    QTest::newRow("totaltime below a double") << u"totaltime"_s << u"-1e-400"_s << u"TotalTime"_s << 0.0;
    QTest::newRow("bytesloaded below a double") << u"bytesloaded"_s << u"1e-400"_s << u"LoadedBytes"_s << 0.0;
    QTest::newRow("time beyond a double") << u"time"_s << u"1e400"_s << u"CurrentTime"_s << 7.0;
    // Commands are matched with their case, so this one counts as unknown and changes nothing.
    QTest::newRow("case matters") << u"Time"_s << u"5"_s << u"CurrentTime"_s << 7.0;
    QTest::newRow("unknown command") << u"volume"_s << u"5"_s << u"TotalBytes"_s << 7.0;
}

void TestNotificationHandler::storesByCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, argument);
    QFETCH(QString, field);
    QFETCH(double, expected);

    NotificationHandler handler;
    // This is a reference into the handler, so the starting values written here are the handler's
    // own, and the same name shows the result after handle().
    PlayerReadings &r = handler.readings();
    // 7 differs from every result a stored value gives in the table, so finding it afterwards
    // means the field was left untouched.
    r.TotalTime = r.CurrentTime = r.BufferLength = r.BufferTime = 7.0f;
    r.TotalBytes = r.LoadedBytes = 7;
    handler.handle(command, argument);

    const QHash<QString, double> fields{
        {u"TotalTime"_s, r.TotalTime},       {u"CurrentTime"_s, r.CurrentTime},
        {u"BufferLength"_s, r.BufferLength}, {u"BufferTime"_s, r.BufferTime},
        {u"TotalBytes"_s, r.TotalBytes},     {u"LoadedBytes"_s, r.LoadedBytes}};
    // The float readings are compared with the expected value at single precision. Byte counts are
    // not, since a float would turn 2147483647 into 2147483648.
    const bool whole = field.endsWith(u"Bytes"_s);
    QCOMPARE(fields.value(field), whole ? expected : double(float(expected)));
}

void TestNotificationHandler::stateIsMirroredAndRaised()
{
    NotificationHandler handler;
    auto events = handler.handle(u"State"_s, u"FlvNotFound"_s);
    QCOMPARE(handler.readings().State, u"FlvNotFound"_s);
    QCOMPARE(events.readyState, std::optional<QString>(u"FlvNotFound"_s));
    QVERIFY(!events.butterProgress && !events.playProgress);

    // a non-state command never touches State and raises no ready-state event
    events = handler.handle(u"time"_s, u"Play"_s);
    QCOMPARE(handler.readings().State, u"FlvNotFound"_s);
    QVERIFY(!events.readyState);

    // a State notification also runs the progress check
    handler.readings().CurrentTime = 4.0f;
    // These writes bypass handle(), so the difference is noticed only by the next notification,
    // whatever its command is.
    handler.readings().LoadedBytes = 10;
    events = handler.handle(u"State"_s, u"Stop"_s);
    QVERIFY(events.readyState && events.butterProgress && events.playProgress);
    QCOMPARE(events.playProgress->CurrentTime, 4.0f);
    QCOMPARE(events.butterProgress->LoadedBytes, 10);
}

void TestNotificationHandler::progressOnlyOnChange()
{
    NotificationHandler handler;
    handler.handle(u"bytestotal"_s, u"5000"_s);
    auto events = handler.handle(u"bytesloaded"_s, u"1200"_s);
    QVERIFY(events.butterProgress);
    QCOMPARE(events.butterProgress->TotalBytes, 5000);
    QCOMPARE(events.butterProgress->LoadedBytes, 1200);
    // The same count a second time is no change, so it raises nothing.
    QVERIFY(!handler.handle(u"bytesloaded"_s, u"1200"_s).butterProgress);

    handler.handle(u"totaltime"_s, u"4"_s);
    // Stored before the time because the time's change raises the event, which carries the
    // readings as they are at that moment.
    handler.handle(u"bufferlength"_s, u"0.1"_s);
    events = handler.handle(u"time"_s, u"1.5"_s);
    QVERIFY(events.playProgress);
    QCOMPARE(events.playProgress->TotalTime, 4.0f);
    QCOMPARE(events.playProgress->CurrentTime, 1.5f);
    QCOMPARE(events.playProgress->BufferLength, 0.1f);
    QVERIFY(!handler.handle(u"time"_s, u"1.5"_s).playProgress);

    // an unknown command still runs the check: nothing changed, so nothing is raised
    events = handler.handle(u"whatever"_s, u"9"_s);
    QVERIFY(!events.butterProgress && !events.playProgress && !events.readyState);
}

void TestNotificationHandler::onePollRaisesAtMostOneOfEach()
{
    NotificationHandler handler;
    handler.handle(u"bufferlength"_s, u"0.3"_s); // the previous poll's buffer length
    int butter = 0;
    int play = 0;
    PlayProgressArgs lastPlay;
    ButterProgressArgs lastButter;
    // The order decides what the events carry. The totals come before the loaded bytes and the
    // time, so the events raised by those two hold fresh totals. The buffer length comes last, so
    // its new 0.05 misses the event and raises none itself.
    const QList<std::pair<QString, QString>> poll{{u"bytestotal"_s, u"9000"_s},
                                                  {u"bytesloaded"_s, u"4500"_s},
                                                  {u"totaltime"_s, u"4.025"_s},
                                                  {u"time"_s, u"2.2"_s},
                                                  {u"bufferlength"_s, u"0.05"_s}};
    for (const auto &[command, argument] : poll) {
        const auto events = handler.handle(command, argument);
        if (events.butterProgress) {
            ++butter;
            lastButter = *events.butterProgress;
        }
        if (events.playProgress) {
            ++play;
            lastPlay = *events.playProgress;
        }
    }
    // Both byte readings changed but only one event came: the total's change waits for the loaded
    // bytes. The total time and the time behave in the same way.
    QCOMPARE(butter, 1);
    QCOMPARE(play, 1);
    QCOMPARE(lastButter.TotalBytes, 9000); // the fresh total of this poll
    QCOMPARE(lastPlay.TotalTime, 4.025f);
    QCOMPARE(lastPlay.BufferLength, 0.3f); // the buffer length of the previous poll
}

void TestNotificationHandler::pausedPollRaisesNothing()
{
    NotificationHandler handler;
    const QList<std::pair<QString, QString>> poll{{u"bytestotal"_s, u"9000"_s},
                                                  {u"bytesloaded"_s, u"9000"_s},
                                                  {u"totaltime"_s, u"4"_s},
                                                  {u"time"_s, u"1.8"_s},
                                                  {u"bufferlength"_s, u"0.1"_s}};
    // The first pass goes from the defaults to these values and may raise events, so its results
    // are ignored. The passes after it repeat the same texts. 1.8 and 0.1 have no exact binary
    // form, but the same text gives the same single again, so nothing counts as changed.
    for (const auto &[command, argument] : poll)
        handler.handle(command, argument);
    for (int round = 0; round < 3; ++round) {
        for (const auto &[command, argument] : poll) {
            const auto events = handler.handle(command, argument);
            QVERIFY(!events.butterProgress && !events.playProgress && !events.readyState);
        }
    }
}

QTEST_GUILESS_MAIN(TestNotificationHandler)
#include "tst_notification_handler.moc"

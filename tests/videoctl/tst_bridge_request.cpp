// The request text the control sends its player movie, and how the movie side reads it.

#include "BridgeRequest.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the text form of the calls between the control and its player movie from both ends. What
// encodeInvoke writes is compared character by character, and parseInvoke must read such text back
// to the name and arguments that went in. Each slot ending in _data fills a table whose rows Qt
// Test feeds one at a time to the slot of the same name. The slots share no state, so any of them
// can run alone. A refusal shows as an empty result on both sides, and results on their way back
// are checked as text only.
class TestBridgeRequest : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void readsWhatItWrites_data();
    void readsWhatItWrites();
    void namesReadBackUnchanged_data();
    void namesReadBackUnchanged();
    void refusesNamesAnAttributeCannotCarry_data();
    void refusesNamesAnAttributeCannotCarry();
    void randomStringsReadBackUnchanged();
    void refusesWhatIsNotARequest_data();
    void refusesWhatIsNotARequest();
    void encodesResults_data();
    void encodesResults();
};

void TestBridgeRequest::encodes_data()
{
    // Rows are streamed in this column order with exactly these types, and encodes() fetches the
    // columns by the same names and types, so the two must change together.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");

    // A number has no element of its own among the arguments: 80 travels as text in a string
    // element.
    QTest::newRow("setVolume 80") << u"setVolume"_s << QVariantList{80}
        << u"<invoke name=\"setVolume\" returntype=\"xml\"><arguments><string>80</string></arguments></invoke>"_s;
    // The empty arguments element is still written, because the reader refuses a request that has
    // none.
    QTest::newRow("getinfo, no arguments") << u"getinfo"_s << QVariantList{}
        << u"<invoke name=\"getinfo\" returntype=\"xml\"><arguments></arguments></invoke>"_s;
    QTest::newRow("Boolean true and false") << u"f"_s << QVariantList{true, false}
        << u"<invoke name=\"f\" returntype=\"xml\"><arguments><true/><false/></arguments></invoke>"_s;
    QTest::newRow("& < > escaped") << u"playMovie"_s << QVariantList{u"http://h/a.flv?x=1&y=<2>"_s}
        << u"<invoke name=\"playMovie\" returntype=\"xml\"><arguments><string>http://h/a.flv?x=1&amp;y=&lt;2&gt;</string></arguments></invoke>"_s;
    // Widened to a double, 0.1f would print as 0.10000000149011612, so the value has to be
    // formatted at single precision.
    QTest::newRow("single 0.1 in its shortest form") << u"SetBufferTime"_s << QVariantList{0.1f}
        << u"<invoke name=\"SetBufferTime\" returntype=\"xml\"><arguments><string>0.1</string></arguments></invoke>"_s;
    QTest::newRow("whole single without a fraction") << u"SetBufferTime"_s << QVariantList{2.0f}
        << u"<invoke name=\"SetBufferTime\" returntype=\"xml\"><arguments><string>2</string></arguments></invoke>"_s;
    QTest::newRow("negative whole number") << u"seek"_s << QVariantList{-5}
        << u"<invoke name=\"seek\" returntype=\"xml\"><arguments><string>-5</string></arguments></invoke>"_s;
    // An XML reader turns a raw CR or CR LF into one LF. The CR therefore goes out as a character
    // reference, while the LF can stay as it is.
    QTest::newRow("CR as a reference, LF as it is") << u"playMovie"_s << QVariantList{u"a\r\nb\nc"_s}
        << u"<invoke name=\"playMovie\" returntype=\"xml\"><arguments><string>a&#13;\nb\nc</string></arguments></invoke>"_s;
    // XML 1.0 does not allow character 1 even as a reference, so it gets an element with its code.
    // The literal is split because b is a hex digit and would otherwise join the escape.
    QTest::newRow("control character as a char element") << u"playMovie"_s << QVariantList{u"a\x01" "b.flv"_s}
        << u"<invoke name=\"playMovie\" returntype=\"xml\"><arguments><string>a<char code=\"1\"/>b.flv</string></arguments></invoke>"_s;
    // In an attribute a reader turns a raw tab or line feed into a blank, so here the line feed
    // needs a reference too, unlike the one in a string element.
    QTest::newRow("name with quote, ampersand, less-than, tab, line feed") << u"a\"b&c<d\te\nf"_s << QVariantList{}
        << u"<invoke name=\"a&quot;b&amp;c&lt;d&#9;e&#10;f\" returntype=\"xml\"><arguments></arguments></invoke>"_s;
    QTest::newRow("Chinese text kept") << u"playMovie"_s << QVariantList{u"file:///资源/课.flv"_s}
        << u"<invoke name=\"playMovie\" returntype=\"xml\"><arguments><string>file:///资源/课.flv</string></arguments></invoke>"_s;
}

void TestBridgeRequest::encodes()
{
    QFETCH(QString, name);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    const auto request = BridgeRequest::encodeInvoke(name, arguments);
    // QVERIFY leaves the slot on failure, so the dereference below is not reached with an empty
    // result.
    QVERIFY(request);
    QCOMPARE(*request, expected);
}

// Sent and decoded values have separate columns because a number does not keep its type: 80 goes
// in as an int and comes back as the text 80. Booleans have elements of their own and come back as
// Booleans.
void TestBridgeRequest::readsWhatItWrites_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariantList>("decoded");
    QTest::newRow("none") << QVariantList{} << QVariantList{};
    QTest::newRow("number as text") << QVariantList{80} << QVariantList{u"80"_s};
    QTest::newRow("escaped text") << QVariantList{u"a&b<c>d"_s} << QVariantList{u"a&b<c>d"_s};
    QTest::newRow("booleans and text") << QVariantList{true, u"x"_s, false}
                                       << QVariantList{true, u"x"_s, false};
    // A null and an empty QString compare equal, so this row only asks that an empty argument is
    // still there as a string and is not dropped.
    QTest::newRow("empty text") << QVariantList{QString()} << QVariantList{QString()};
    // a reader normalises line endings; every one of them must come back as sent
    QTest::newRow("CR, CR LF, LF") << QVariantList{u"a\rb\r\nc\n"_s} << QVariantList{u"a\rb\r\nc\n"_s};
    QTest::newRow("blanks only") << QVariantList{u" \t\n "_s} << QVariantList{u" \t\n "_s};
    QTest::newRow("control characters") << QVariantList{u"a\x01" "b\x1f\x7f.flv"_s}
                                        << QVariantList{u"a\x01" "b\x1f\x7f.flv"_s};
    QTest::newRow("NUL") << QVariantList{QString(QChar(u'\0'))} << QVariantList{QString(QChar(u'\0'))};
    const QString nonCharacters = QString(QChar(0xFFFE)) + QChar(0xFFFF);
    QTest::newRow("U+FFFE and U+FFFF") << QVariantList{nonCharacters} << QVariantList{nonCharacters};
    const QString loneSurrogates = u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00);
    QTest::newRow("lone surrogates") << QVariantList{loneSurrogates} << QVariantList{loneSurrogates};
    // The emoji is two units, D83D and DE00. Together they are one valid character, unlike the
    // lone surrogates in the row above.
    QTest::newRow("surrogate pair kept whole") << QVariantList{u"课😀.flv"_s} << QVariantList{u"课😀.flv"_s};
    // This text copies the encoder's own notation. If it were not escaped, the reader would turn
    // it into a control character and a CR.
    QTest::newRow("looks like markup") << QVariantList{u"<char code=\"1\"/>&#13;]]>"_s}
                                       << QVariantList{u"<char code=\"1\"/>&#13;]]>"_s};
}

void TestBridgeRequest::readsWhatItWrites()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QVariantList, decoded);
    const auto request = BridgeRequest::encodeInvoke(u"fn"_s, arguments);
    QVERIFY(request);
    const auto call = BridgeRequest::parseInvoke(*request);
    QVERIFY2(call, qPrintable(request->toHtmlEscaped()));
    QCOMPARE(call->name, u"fn"_s);
    QCOMPARE(call->arguments.size(), decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        // QVariant equality can hold between different numeric types, so the value check alone
        // would not prove that the type came back.
        QCOMPARE(call->arguments.at(i).metaType(), decoded.at(i).metaType());
        QCOMPARE(call->arguments.at(i), decoded.at(i));
    }
}

void TestBridgeRequest::namesReadBackUnchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quote") << u"a\"b"_s;
    QTest::newRow("ampersand and less-than") << u"a&b<c>"_s;
    QTest::newRow("tab, line feed, CR") << u"a\tb\nc\rd"_s;
    QTest::newRow("Chinese") << u"播放"_s;
}

void TestBridgeRequest::namesReadBackUnchanged()
{
    QFETCH(QString, name);
    const auto request = BridgeRequest::encodeInvoke(name, {u"x"_s});
    QVERIFY(request);
    const auto call = BridgeRequest::parseInvoke(*request);
    QVERIFY2(call, qPrintable(*request));
    QCOMPARE(call->name, name);
    QCOMPARE(call->arguments, QVariantList{u"x"_s});
}

// An attribute cannot contain elements, so a name has no way to carry a character that XML
// forbids. The encoder has to refuse such a name, and an empty one, instead of altering it.
void TestBridgeRequest::refusesNamesAnAttributeCannotCarry_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("control character") << u"a\x01"_s;
    QTest::newRow("U+FFFE") << QString(QChar(0xFFFE));
    QTest::newRow("lone surrogate") << QString(QChar(0xDBFF));
}

void TestBridgeRequest::refusesNamesAnAttributeCannotCarry()
{
    QFETCH(QString, name);
    QVERIFY(!BridgeRequest::encodeInvoke(name, {}));
}

// Any string a host can hand over, read back by the movie's own reader, is the string sent.
void TestBridgeRequest::randomStringsReadBackUnchanged()
{
    QRandomGenerator random(20261216); // fixed: a failure here fails again
    // characters that break XML, or are easy to get wrong, drawn more often than the rest
    const QList<char16_t> awkward{0x0, 0x1, 0x8, 0x9, 0xA, 0xB, 0xD, 0x1F, 0x7F, u'&', u'<', u'>',
                                  u'"', u'\'', u']', 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFE, 0xFFFF,
                                  0xFFFD, 0x8BFE};
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The bound is exclusive, so lengths run from 0 to 39 and empty strings are covered too.
        const int length = int(random.bounded(40));
        for (int i = 0; i < length; ++i) {
            // About one unit in three comes from the awkward list. The others span 0 to FFFF,
            // where lone surrogates can turn up as well.
            const char16_t unit = random.bounded(3) == 0
                ? awkward.at(random.bounded(int(awkward.size())))
                : char16_t(random.bounded(0x10000));
            text += QChar(unit);
        }
        // The same text goes before and after a Boolean, so anything the reader carries over from
        // the first string would show in the second.
        const auto request = BridgeRequest::encodeInvoke(u"playMovie"_s, {text, true, text});
        QVERIFY(request);
        const auto call = BridgeRequest::parseInvoke(*request);
        QVERIFY2(call, qPrintable(u"round %1: %2"_s.arg(round).arg(request->toHtmlEscaped())));
        // The extra parentheses are needed because the preprocessor does not see braces as a group
        // and would split the macro's arguments at the commas.
        QCOMPARE(call->arguments, (QVariantList{text, true, text}));
    }
}

void TestBridgeRequest::refusesWhatIsNotARequest_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("other element") << u"<call name=\"a\"><arguments></arguments></call>"_s;
    QTest::newRow("no name") << u"<invoke returntype=\"xml\"><arguments></arguments></invoke>"_s;
    QTest::newRow("no arguments element") << u"<invoke name=\"a\" returntype=\"xml\"></invoke>"_s;
    QTest::newRow("cut short") << u"<invoke name=\"a\" returntype=\"xml\"><arguments><string>1"_s;
    QTest::newRow("other element inside a string") << u"<invoke name=\"a\" returntype=\"xml\"><arguments><string>1<b/></string></arguments></invoke>"_s;
    // 65535 is the largest UTF-16 unit. Cut to 16 bits, 65536 would silently become NUL.
    QTest::newRow("char beyond one unit") << u"<invoke name=\"a\" returntype=\"xml\"><arguments><string><char code=\"65536\"/></string></arguments></invoke>"_s;
}

void TestBridgeRequest::refusesWhatIsNotARequest()
{
    QFETCH(QString, text);
    QVERIFY(!BridgeRequest::parseInvoke(text));
}

// An invalid QVariant and one that holds nullptr are different results, undefined and null. A
// number gets a number element here, whereas in an argument it would be sent as a string.
void TestBridgeRequest::encodesResults_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("undefined") << QVariant() << u"<undefined/>"_s;
    QTest::newRow("null") << QVariant::fromValue(nullptr) << u"<null/>"_s;
    QTest::newRow("true") << QVariant(true) << u"<true/>"_s;
    QTest::newRow("number") << QVariant(2.5) << u"<number>2.5</number>"_s;
    QTest::newRow("text escaped") << QVariant(u"a<b"_s) << u"<string>a&lt;b</string>"_s;
}

void TestBridgeRequest::encodesResults()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(BridgeRequest::encodeResult(value), expected);
}

// No widget or window is used, so a core application without a GUI is enough. The include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBridgeRequest)
#include "tst_bridge_request.moc"

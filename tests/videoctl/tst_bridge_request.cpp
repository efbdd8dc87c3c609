// The request text the control sends its player movie, and how the movie side reads it.

#include "BridgeRequest.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestBridgeRequest : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void readsWhatItWrites_data();
    void readsWhatItWrites();
    void refusesWhatIsNotARequest_data();
    void refusesWhatIsNotARequest();
    void encodesResults_data();
    void encodesResults();
};

void TestBridgeRequest::encodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("setVolume 80") << u"setVolume"_s << QVariantList{80}
        << u"<invoke name=\"setVolume\" returntype=\"xml\"><arguments><string>80</string></arguments></invoke>"_s;
    QTest::newRow("getinfo, no arguments") << u"getinfo"_s << QVariantList{}
        << u"<invoke name=\"getinfo\" returntype=\"xml\"><arguments></arguments></invoke>"_s;
    QTest::newRow("Boolean true and false") << u"f"_s << QVariantList{true, false}
        << u"<invoke name=\"f\" returntype=\"xml\"><arguments><true/><false/></arguments></invoke>"_s;
    QTest::newRow("& < > escaped") << u"playMovie"_s << QVariantList{u"http://h/a.flv?x=1&y=<2>"_s}
        << u"<invoke name=\"playMovie\" returntype=\"xml\"><arguments><string>http://h/a.flv?x=1&amp;y=&lt;2&gt;</string></arguments></invoke>"_s;
    QTest::newRow("single 0.1 in its shortest form") << u"SetBufferTime"_s << QVariantList{0.1f}
        << u"<invoke name=\"SetBufferTime\" returntype=\"xml\"><arguments><string>0.1</string></arguments></invoke>"_s;
    QTest::newRow("whole single without a fraction") << u"SetBufferTime"_s << QVariantList{2.0f}
        << u"<invoke name=\"SetBufferTime\" returntype=\"xml\"><arguments><string>2</string></arguments></invoke>"_s;
    QTest::newRow("negative whole number") << u"seek"_s << QVariantList{-5}
        << u"<invoke name=\"seek\" returntype=\"xml\"><arguments><string>-5</string></arguments></invoke>"_s;
    QTest::newRow("Chinese text kept") << u"playMovie"_s << QVariantList{u"file:///资源/课.flv"_s}
        << u"<invoke name=\"playMovie\" returntype=\"xml\"><arguments><string>file:///资源/课.flv</string></arguments></invoke>"_s;
}

void TestBridgeRequest::encodes()
{
    QFETCH(QString, name);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(BridgeRequest::encodeInvoke(name, arguments), expected);
}

void TestBridgeRequest::readsWhatItWrites_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariantList>("decoded");
    QTest::newRow("none") << QVariantList{} << QVariantList{};
    QTest::newRow("number as text") << QVariantList{80} << QVariantList{u"80"_s};
    QTest::newRow("escaped text") << QVariantList{u"a&b<c>d"_s} << QVariantList{u"a&b<c>d"_s};
    QTest::newRow("booleans and text") << QVariantList{true, u"x"_s, false}
                                       << QVariantList{true, u"x"_s, false};
    QTest::newRow("empty text") << QVariantList{QString()} << QVariantList{QString()};
}

void TestBridgeRequest::readsWhatItWrites()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QVariantList, decoded);
    const auto call = BridgeRequest::parseInvoke(BridgeRequest::encodeInvoke(u"fn"_s, arguments));
    QVERIFY(call);
    QCOMPARE(call->name, u"fn"_s);
    QCOMPARE(call->arguments.size(), decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        QCOMPARE(call->arguments.at(i).metaType(), decoded.at(i).metaType());
        QCOMPARE(call->arguments.at(i), decoded.at(i));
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
}

void TestBridgeRequest::refusesWhatIsNotARequest()
{
    QFETCH(QString, text);
    QVERIFY(!BridgeRequest::parseInvoke(text));
}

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

QTEST_GUILESS_MAIN(TestBridgeRequest)
#include "tst_bridge_request.moc"

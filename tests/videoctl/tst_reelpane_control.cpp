// The control with its real player movie loaded: the requests its members send, its property
// bag, the full-screen mode, the logo and the input it forwards.

#include "Form1.h"
#include "LibraryLocation.h"
#include "Logo.h"
#include "PlayerView.h"
#include "Reelpane.h"
#include "ReelkitTestSupport.h"
#include "VariantMapPropertyBag.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds the whole request text, so tests can compare it character for character with what the
// control sent. The arguments go in as they stand; without them the arguments element is still
// there, but empty.
QString request(const QString &name, const QString &arguments = {})
{
    return u"<invoke name=\""_s + name + u"\" returntype=\"xml\"><arguments>"_s + arguments
        + u"</arguments></invoke>"_s;
}

// Does no escaping: a test that expects an ampersand must pass it already written as &amp;.
QString text(const QString &value)
{
    return u"<string>"_s + value + u"</string>"_s;
}

// One key, pressed and released with its modifiers held, without the modifier keys' own
// events that QTest::keyClick sends first.
void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    // sendEvent() delivers before it returns, so signals the control raises directly from the key
    // are in a spy by the next line.
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(widget, &up);
}

} // namespace

// Every test, and every row of a data-driven one, gets a fresh Reelpane from init() and loses it
// in cleanup(), while the private settings last for the whole class. The tests mostly act on the
// control by property or method name and then look at three places: the control's signals, the
// requests seen by PlayerView::invoked (request text first, answer second), and the objects inside
// the loaded movie.
class TestReelpaneControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithItsDefaults();
    void movieComesFromTheLibraryItself();
    // Qt Test pairs a slot with its _data slot by name alone, so the two must be renamed together.
    void playMovieCarriesAnyPath_data();
    void playMovieCarriesAnyPath();
    void volumeIsClampedAndSent_data();
    void volumeIsClampedAndSent();
    void volumeWhileMutedIsStoredOnly();
    void muteSendsZeroAndBack();
    void playWhileMutedSendsVolumeZero();
    void pauseBeforePlayDoesNothing();
    void stopEmptiesMovieButPollGoesOn();
    void backColorReachesThePlayer_data();
    void backColorReachesThePlayer();
    void totalTimeRoundsToEven_data();
    void totalTimeRoundsToEven();
    void callFunctionAnswersOnlyRegisteredNames();
    void loadsSavedProperties();
    void loadingNeverEntersFullScreen();
    void savesThroughTheBag();

    void designModeRefusesFullScreen();
    void fullScreenByProperty();
    void fullScreenLeftByKey_data();
    void fullScreenLeftByKey();
    void closingTheFullScreenWindowLeavesFullScreen();
    void loadingInFullScreenLeavesItFirst();
    void tabMovesThroughTheHost_data();
    void tabMovesThroughTheHost();
    void heldKeyRaisesNoKeyUp();
    void keysReachTheHostWithTheirCodes_data();
    void keysReachTheHostWithTheirCodes();
    void logoFollowsTheHeight();
    void logoClickOpensThePage_data();
    void logoClickOpensThePage();
    void clickIsGatedByTheLogo();
    void pressOverTheVideoReachesTheHost();

private:
    // Declared before the control, so it is destroyed after it: the settings folder outlives
    // whatever still uses it.
    std::unique_ptr<IsolatedSettings> m_settings;
    std::unique_ptr<Reelpane> m_control;
    // Shared with the control, which reports to it, while the test keeps its own reference to read
    // the record.
    std::shared_ptr<RecordingMessenger> m_messenger;
    std::shared_ptr<RecordingPageOpener> m_opener;
    // Looks the player up by object name at each call. It needs a live control, so it may be used
    // between init() and cleanup(), not outside them.
    PlayerView *flash() const { return m_control->findChild<PlayerView *>(u"ShockwaveFlash1"_s); }
    // taken once: in full screen Picture1 is no longer among the control's children
    QWidget *picture1() const { return m_picture1; }
    // Not owned. It points into the widgets of the current control, so init() must take it again
    // for each test.
    QWidget *m_picture1 = nullptr;
    Logo *logo() const { return m_control->findChild<Logo *>(u"Logo1"_s); }
    // Needs a loaded movie, since it goes through the root object. An unknown name gives null,
    // which the callers dereference without a check, so a renamed object in the movie crashes the
    // test instead of failing it.
    QObject *movieObject(const QString &name) const
    {
        return flash()->rootObject()->findChild<QObject *>(name);
    }
};

// The ok() check has to come before the QSettings below, because the folder is fixed on first use.
// The two values written here are what the logo tests expect later: the caption in
// logoFollowsTheHeight() and the page in logoClickOpensThePage().
void TestReelpaneControl::initTestCase()
{
    m_settings = std::make_unique<IsolatedSettings>();
    QVERIFY(m_settings->ok());
    QSettings s(QSettings::UserScope, u"Reelkit"_s, u"Reelkit"_s);
    s.setValue(u"LogoCaption"_s, u"测试字幕"_s);
    s.setValue(u"LogoPageUrl"_s, u"http://127.0.0.1/about"_s);
}

// Runs before every test and every data row. The recording doubles go in before anything else
// happens, so a refusal or a click on the logo is recorded instead of showing a box or opening a
// browser.
void TestReelpaneControl::init()
{
    m_control = std::make_unique<Reelpane>();
    m_messenger = std::make_shared<RecordingMessenger>();
    m_opener = std::make_shared<RecordingPageOpener>();
    m_control->setMessenger(m_messenger);
    m_control->setPageOpener(m_opener);
    m_picture1 = m_control->findChild<QWidget *>(u"Picture1"_s);
    QVERIFY(m_picture1);
    // At 96 dpi a pixel is 1440 / 96 = 15 twips. Tests rely on this exact size for logo positions
    // and mouse coordinates.
    m_control->resize(400, 200); // 6,000 by 3,000 twips
    m_control->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_control.get()));
}

void TestReelpaneControl::cleanup()
{
    // Qt Test calls this after a failed test as well, so a control left in full screen does not
    // reach the next one.
    m_control.reset();
}

void TestReelpaneControl::startsWithItsDefaults()
{
    // Must hold first: the checks below reach into the movie through its root object.
    QVERIFY(flash()->movieLoaded());
    QCOMPARE(m_control->property("Volume").toInt(), 80);
    QCOMPARE(m_control->property("Mute").toBool(), false);
    QCOMPARE(m_control->property("BufferTime").toFloat(), 0.1f);
    QCOMPARE(m_control->property("State").toString(), QString());
    QCOMPARE(m_control->property("BackColor").toUInt(), 0u);
    QCOMPARE(flash()->BGColor(), u"000000"_s);
    // the movie heard the start-up requests
    QCOMPARE(movieObject(u"audio"_s)->property("volume").toFloat(), 0.8f);
    // Compared with the double 0.1. The float 0.1f widened to double is about 0.1000000015, too
    // far off for QCOMPARE's tolerance, so the value must not arrive as a plainly widened float.
    QCOMPARE(movieObject(u"reelcore"_s)->property("bufferTime").toDouble(), 0.1);
    // its video display is the whole stage, which spans the control
    QCOMPARE(movieObject(u"reelcore"_s)->property("dimsWidth").toDouble(), 240.0);
    QCOMPARE(movieObject(u"reelcore"_s)->property("dimsHeight").toDouble(), 200.0);
    // The display takes the control's 400 by 200, although the dims above read 240 by 200.
    QCOMPARE(movieObject(u"videoDisplay"_s)->property("width").toDouble(), 400.0);
    QCOMPARE(movieObject(u"videoDisplay"_s)->property("height").toDouble(), 200.0);
    // The poll timer rests until a movie is played; playWhileMutedSendsVolumeZero() checks the
    // other half.
    QVERIFY(!m_control->findChild<QTimer *>(u"Timer1"_s)->isActive());
}

void TestReelpaneControl::movieComesFromTheLibraryItself()
{
    // never from a file on disk: a rebuild of the movie reads it again, and a file could be
    // gone by then
    QVERIFY(flash()->movieLoaded());
    QCOMPARE(flash()->Movie(), QUrl(u"qrc:/reelkit/reelcore.qml"_s));
    const QString dir = QFileInfo(LibraryLocation::filePath()).absolutePath();
    // Guards the next check: QDir takes an empty path as the current folder, and looking there
    // would prove nothing about the library's folder.
    QVERIFY(!dir.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(dir).filePath(u"reelcore.swf"_s)));
}

// Paths that XML 1.0 cannot carry as plain text. U+0001, U+FFFE and a lone surrogate are not legal
// XML characters, and a parser turns a literal CR LF into a single LF.
void TestReelpaneControl::playMovieCarriesAnyPath_data()
{
    QTest::addColumn<QString>("path");
    // The literal is split because \x takes every hex digit after it: written in one piece,
    // "\x01b" would be the single character 0x1B and the name would lose its b.
    QTest::newRow("control character") << u"/srv/a\x01" "b.flv"_s;
    QTest::newRow("CR LF") << u"/srv/a\r\nb.flv"_s;
    QTest::newRow("U+FFFE") << u"/srv/a"_s + QChar(0xFFFE) + u".flv"_s;
    QTest::newRow("lone surrogate") << u"/srv/"_s + QChar(0xD800) + u".flv"_s;
}

void TestReelpaneControl::playMovieCarriesAnyPath()
{
    QFETCH(QString, path);
    // Both spies must exist before PlayMovie(), as the request goes out during the call. The state
    // change comes later through the event loop, hence the QTRY below.
    QSignalSpy requests(flash(), &PlayerView::invoked);
    QSignalSpy states(m_control.get(), SIGNAL(OnReadyStateChange(QString)));
    m_control->PlayMovie(path);
    QVERIFY(!requests.isEmpty());
    // the movie read the request and ran playMovie: it answered, and said Play
    QCOMPARE(requests.at(0).at(1).toString(), u"<undefined/>"_s);
    QTRY_VERIFY(!states.isEmpty());
    QCOMPARE(states.at(0).at(0).toString(), u"Play"_s);
    // The control keeps the path as it was given, not in the form used for the request.
    QCOMPARE(m_control->Movie(), path);
}

// One row above the range 0 to 100, one below it and one inside that must pass unchanged.
void TestReelpaneControl::volumeIsClampedAndSent_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("150") << 150 << 100;
    QTest::newRow("-5") << -5 << 0;
    QTest::newRow("35") << 35 << 35;
}

void TestReelpaneControl::volumeIsClampedAndSent()
{
    QFETCH(int, value);
    QFETCH(int, stored);
    QSignalSpy requests(flash(), &PlayerView::invoked);
    QSignalSpy changed(m_control.get(), SIGNAL(PropertyChanged(QString)));
    QVERIFY(m_control->setProperty("Volume", value));
    QCOMPARE(m_control->property("Volume").toInt(), stored);
    // The request carries the clamped value, not the one that was set, and goes out exactly once.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toString(), request(u"setVolume"_s, text(QString::number(stored))));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), u"Volume"_s);
    // The movie's scale is 0 to 1: setting 150 stores 100 and gives 1.0, while 35 gives 0.35.
    QCOMPARE(movieObject(u"audio"_s)->property("volume").toFloat(), float(stored) / 100.0f);
}

void TestReelpaneControl::volumeWhileMutedIsStoredOnly()
{
    // Muting sends a request of its own, so it is done before the spies are made; otherwise the
    // zero count below would not hold.
    m_control->setProperty("Mute", true);
    QSignalSpy requests(flash(), &PlayerView::invoked);
    QSignalSpy changed(m_control.get(), SIGNAL(PropertyChanged(QString)));
    m_control->setProperty("Volume", 40);
    QCOMPARE(m_control->property("Volume").toInt(), 40);
    QCOMPARE(requests.size(), 0);
    // The host is still told of the new volume, although the movie is not and stays at 0.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(movieObject(u"audio"_s)->property("volume").toFloat(), 0.0f);
}

// Muting does not overwrite the stored volume. With 60 set beforehand, Mute on sends 0 and Mute
// off sends 60 again, so the movie ends at 0.6.
void TestReelpaneControl::muteSendsZeroAndBack()
{
    m_control->setProperty("Volume", 60);
    QSignalSpy requests(flash(), &PlayerView::invoked);
    m_control->setProperty("Mute", true);
    m_control->setProperty("Mute", false);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).at(0).toString(), request(u"setVolume"_s, text(u"0"_s)));
    QCOMPARE(requests.at(1).at(0).toString(), request(u"setVolume"_s, text(u"60"_s)));
    QCOMPARE(movieObject(u"audio"_s)->property("volume").toFloat(), 0.6f);
}

void TestReelpaneControl::playWhileMutedSendsVolumeZero()
{
    m_control->setProperty("Mute", true);
    QSignalSpy requests(flash(), &PlayerView::invoked);
    QSignalSpy changed(m_control.get(), SIGNAL(PropertyChanged(QString)));
    // Called by name through the meta-object, which returns false if PlayMovie is not an invokable
    // method with this signature.
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "PlayMovie",
                                      Q_ARG(QString, u"file:///nowhere/a&b.flv"_s)));
    // A lower bound, since further requests may follow. The order of the first two matters: the
    // movie is asked to play, and then silenced.
    QVERIFY(requests.size() >= 2);
    // The ampersand is escaped in the request, while the Movie property checked below keeps the
    // plain one.
    QCOMPARE(requests.at(0).at(0).toString(), request(u"playMovie"_s, text(u"file:///nowhere/a&amp;b.flv"_s)));
    QCOMPARE(requests.at(1).at(0).toString(), request(u"setVolume"_s, text(u"0"_s)));
    // PlayMovie raises a single PropertyChanged, and the name it carries is Mute, not Movie.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), u"Mute"_s);
    QCOMPARE(m_control->property("Movie").toString(), u"file:///nowhere/a&b.flv"_s);
    QVERIFY(m_control->findChild<QTimer *>(u"Timer1"_s)->isActive());
}

// The request does go out; it is the movie that has nothing to pause, so no state comes back and
// polling does not begin.
void TestReelpaneControl::pauseBeforePlayDoesNothing()
{
    QSignalSpy states(m_control.get(), SIGNAL(OnReadyStateChange(QString)));
    QSignalSpy requests(flash(), &PlayerView::invoked);
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "PauseMovie"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toString(), request(u"pauseMovie"_s));
    // Without this the zero count below would pass merely because a queued event had not been
    // delivered yet.
    QCoreApplication::sendPostedEvents(); // events of the movie's notifications go out queued
    QCOMPARE(states.size(), 0);
    QCOMPARE(m_control->property("State").toString(), QString());
    QVERIFY(!m_control->findChild<QTimer *>(u"Timer1"_s)->isActive());
}

void TestReelpaneControl::stopEmptiesMovieButPollGoesOn()
{
    QMetaObject::invokeMethod(m_control.get(), "PlayMovie", Q_ARG(QString, u"file:///nowhere.flv"_s));
    // The Play notice from PlayMovie may still be queued when this spy is made, so the last state
    // is checked below, not the first.
    QSignalSpy states(m_control.get(), SIGNAL(OnReadyStateChange(QString)));
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "StopMovie"));
    QCOMPARE(m_control->property("Movie").toString(), QString());
    QTRY_VERIFY(!states.isEmpty());
    QCOMPARE(states.last().at(0).toString(), u"Stop"_s);
    QCOMPARE(m_control->property("State").toString(), u"Stop"_s);

    // Made after the stop, so the getinfo it catches comes from polling that goes on although
    // Movie is already empty.
    QSignalSpy requests(flash(), &PlayerView::invoked);
    QTRY_VERIFY(!requests.isEmpty());
    QCOMPARE(requests.at(0).at(0).toString(), request(u"getinfo"_s));
}

// BackColor holds red in its lowest byte, while the player wants RRGGBB text. 0x0A0B0C has red 0C,
// green 0B and blue 0A, so it becomes 0C0B0A; its three different bytes expose any mix-up, which
// the green row alone would not.
void TestReelpaneControl::backColorReachesThePlayer_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<QString>("player");
    QTest::newRow("red") << 0x0000FFu << u"FF0000"_s;
    QTest::newRow("green") << 0x00FF00u << u"00FF00"_s;
    QTest::newRow("0A0B0C") << 0x0A0B0Cu << u"0C0B0A"_s;
}

// One set must reach three places: the player's text colour, the movie's root object and the
// control's own palette. A single notification covers them all.
void TestReelpaneControl::backColorReachesThePlayer()
{
    QFETCH(uint, color);
    QFETCH(QString, player);
    QSignalSpy changed(m_control.get(), SIGNAL(PropertyChanged(QString)));
    m_control->setProperty("BackColor", color);
    QCOMPARE(flash()->BGColor(), player);
    QCOMPARE(flash()->rootObject()->property("color").value<QColor>(), QColor(u"#"_s + player));
    QCOMPARE(m_control->palette().color(QPalette::Window), QColor(u"#"_s + player));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), u"BackColor"_s);
}

// Halves go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14; plain rounding up would
// give 13 for the first. Text that is no number gives 0.
void TestReelpaneControl::totalTimeRoundsToEven_data()
{
    QTest::addColumn<QString>("reported");
    QTest::addColumn<int>("totalTime");
    QTest::newRow("12.5") << u"12.5"_s << 12;
    QTest::newRow("13.5") << u"13.5"_s << 14;
    QTest::newRow("undefined") << u"undefined"_s << 0;
    // a bogus duration beyond 32 bits reads as the largest whole number
    QTest::newRow("3e9") << u"3e9"_s << 2147483647;
    QTest::newRow("1e30") << u"1e30"_s << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be spelled as one negated int literal.
    QTest::newRow("-1e30") << u"-1e30"_s << int(-2147483647 - 1);
}

// Emits the movie's signal directly, so no real clip with such a duration is needed. TotalTime is
// read at once, without waiting, so the control must take the value during the emission.
void TestReelpaneControl::totalTimeRoundsToEven()
{
    QFETCH(QString, reported);
    QFETCH(int, totalTime);
    // through the movie's own signal, as a getinfo would send it
    QVERIFY(QMetaObject::invokeMethod(flash()->rootObject(), "fscommand",
                                      Q_ARG(QString, u"totaltime"_s), Q_ARG(QString, reported)));
    QCOMPARE(m_control->property("TotalTime").toInt(), totalTime);
}

// The answer tells two cases apart: an empty string means that nothing handled the request, and
// <undefined/> means that a function ran and returned nothing. An unknown name and text that is no
// request both give the empty string.
void TestReelpaneControl::callFunctionAnswersOnlyRegisteredNames()
{
    QCOMPARE(flash()->CallFunction(request(u"noSuchFunction"_s)), QString());
    QCOMPARE(flash()->CallFunction(u"not a request"_s), QString());
    QCOMPARE(flash()->CallFunction(request(u"setVolume"_s, text(u"55"_s))), u"<undefined/>"_s);
    QCOMPARE(movieObject(u"audio"_s)->property("volume").toFloat(), 0.55f);

    // a player without a movie drops every request
    PlayerView empty;
    QCOMPARE(empty.CallFunction(request(u"setVolume"_s, text(u"55"_s))), QString());
}

// Mute and Volume are loaded together on purpose: the stored volume must read 40 while the movie
// gets 0. The colour 0x00CCBBAA has AA as its red byte, hence AABBCC.
void TestReelpaneControl::loadsSavedProperties()
{
    VariantMapPropertyBag bag(QVariantMap{{u"Mute"_s, true}, {u"Volume"_s, 40},
                                          {u"BufferTime"_s, 2.5f}, {u"BackColor"_s, 0x00CCBBAAu},
                                          {u"Movie"_s, u"http://h/x.flv"_s}});
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "ReadProperties",
                                      Q_ARG(PropertyBag *, &bag)));
    QCOMPARE(m_control->property("Mute").toBool(), true);
    QCOMPARE(m_control->property("Volume").toInt(), 40);
    QCOMPARE(m_control->property("State").toString(), u"Stop"_s); // no "State" in the bag
    QCOMPARE(m_control->property("Movie").toString(), u"http://h/x.flv"_s);
    QCOMPARE(flash()->BGColor(), u"AABBCC"_s);
    // the reloaded movie got volume 0 and the saved buffer time
    QCOMPARE(movieObject(u"audio"_s)->property("volume").toFloat(), 0.0f);
    // 2.5 is exact in both float and double, so the float from the bag compares equal here.
    QCOMPARE(movieObject(u"reelcore"_s)->property("bufferTime").toDouble(), 2.5);
    QCOMPARE(m_control->property("BufferTime").toFloat(), 2.5f);
}

// A saved FullScreen of true sets the property but must not open the window or move Picture1 out
// of the control.
void TestReelpaneControl::loadingNeverEntersFullScreen()
{
    VariantMapPropertyBag bag(QVariantMap{{u"FullScreen"_s, true}});
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "ReadProperties", Q_ARG(PropertyBag *, &bag)));
    QCOMPARE(m_control->property("FullScreen").toBool(), true); // the flag only
    QVERIFY(!m_control->fullScreenWindow()->isVisible());
    QCOMPARE(picture1()->parentWidget(), m_control.get());

    // leaving what was never entered keeps the control's size
    const QSize before = m_control->size();
    // No entry into full screen came before this, so there is no windowed size to go back to. Both
    // widgets must simply stay at 400 by 200.
    m_control->setProperty("FullScreen", false);
    QCOMPARE(m_control->size(), before);
    QCOMPARE(picture1()->size(), before);
}

// Values equal to their defaults are left out of the bag, which is why BufferTime, BackColor and
// Movie are missing from the order checked below.
void TestReelpaneControl::savesThroughTheBag()
{
    m_control->setProperty("Volume", 40);
    m_control->setProperty("Mute", true);
    VariantMapPropertyBag bag;
    // Q_ARG names the base type because the argument's type must match the one in the method's
    // signature, not the type of this particular bag.
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "WriteProperties", Q_ARG(PropertyBag *, &bag)));
    // a fresh control's empty State differs from the default "Stop", so it is written
    QCOMPARE(bag.writeOrder(), (QStringList{u"Volume"_s, u"Mute"_s, u"State"_s}));

    Reelpane other;
    QMetaObject::invokeMethod(&other, "ReadProperties", Q_ARG(PropertyBag *, &bag));
    QCOMPARE(other.property("Volume").toInt(), 40);
    QCOMPARE(other.property("Mute").toBool(), true);
    // The empty State survives because it was written. Had it been left out, loading would have
    // given "Stop", as loadsSavedProperties() shows.
    QCOMPARE(other.property("State").toString(), QString());
}

// With UserMode off the control refuses with one message and leaves everything as it was: the flag
// stays false, the window stays hidden and the host hears of no change.
void TestReelpaneControl::designModeRefusesFullScreen()
{
    m_control->setProperty("UserMode", false);
    QSignalSpy changed(m_control.get(), SIGNAL(PropertyChanged(QString)));
    m_control->setProperty("FullScreen", true);
    // The record is a std::vector, and QCOMPARE wants both sides of the same type, hence size_t.
    QCOMPARE(m_messenger->shown.size(), size_t(1));
    QCOMPARE(m_messenger->shown.at(0).text, u"设计时不可用"_s);
    QCOMPARE(m_messenger->shown.at(0).title, u"警告"_s);
    QCOMPARE(m_control->property("FullScreen").toBool(), false);
    QVERIFY(!m_control->fullScreenWindow()->isVisible());
    QCOMPARE(changed.size(), 0);
}

void TestReelpaneControl::fullScreenByProperty()
{
    const QSize windowed = m_control->size();
    QSignalSpy changed(m_control.get(), SIGNAL(PropertyChanged(QString)));
    m_control->setProperty("FullScreen", true);
    Form1 *form = m_control->fullScreenWindow();
    QVERIFY(form->isVisible());
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    // Full screen moves the one existing Picture1 into the form; it does not make a second one.
    QCOMPARE(picture1()->parentWidget(), form);
    // The window system may settle the form's size after show, and Picture1 follows by then, so
    // this waits.
    QTRY_COMPARE(picture1()->size(), form->size());
    QVERIFY(m_control->findChild<QTimer *>(u"Timer2"_s)->isActive());

    // a second set only notifies
    m_control->setProperty("FullScreen", true);
    // One notice from entering and one from the repeated set. The count goes to 3 after leaving.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(picture1()->parentWidget(), form);

    m_control->setProperty("FullScreen", false);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.last().at(0).toString(), u"FullScreen"_s);
    QVERIFY(!form->isVisible());
    QCOMPARE(picture1()->parentWidget(), m_control.get());
    // Control, Picture1 and player must all come back to the windowed size; Picture1 was as large
    // as the form until now.
    QCOMPARE(m_control->size(), windowed);
    QCOMPARE(picture1()->size(), windowed);
    QCOMPARE(flash()->size(), windowed);
}

// Three keys go to the player. The last row sends Esc to the form itself, which takes the other
// path into the same exit.
void TestReelpaneControl::fullScreenLeftByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onForm");
    QTest::newRow("Esc on the player") << int(Qt::Key_Escape) << false;
    QTest::newRow("Alt on the player") << int(Qt::Key_Alt) << false;
    QTest::newRow("Windows key on the player") << int(Qt::Key_Meta) << false;
    QTest::newRow("Esc on the full-screen window") << int(Qt::Key_Escape) << true;
}

void TestReelpaneControl::fullScreenLeftByKey()
{
    QFETCH(int, key);
    QFETCH(bool, onForm);
    const QSize windowed = m_control->size();
    m_control->setProperty("FullScreen", true);
    Form1 *form = m_control->fullScreenWindow();
    // Made after entering, so the single change counted below is the one from leaving.
    QSignalSpy changed(m_control.get(), SIGNAL(PropertyChanged(QString)));
    QSignalSpy keys(m_control.get(), SIGNAL(KeyDown(short,short)));

    QTest::keyClick(onForm ? static_cast<QWidget *>(form) : picture1(), Qt::Key(key));
    // the key only restores the window; the watch brings the player back
    QCOMPARE(m_control->property("FullScreen").toBool(), true);
    // The flag is still true right after the key, so this has to wait for the timer to act.
    QTRY_COMPARE(m_control->property("FullScreen").toBool(), false);
    QVERIFY(!form->isVisible());
    QCOMPARE(picture1()->parentWidget(), m_control.get());
    QCOMPARE(picture1()->size(), windowed);
    QCOMPARE(changed.size(), 1);
    QTRY_VERIFY(!m_control->findChild<QTimer *>(u"Timer2"_s)->isActive());
    // KeyDown is checked just for the rows that press on the player.
    if (!onForm) {
        QCOMPARE(keys.size(), 1);
        // Windows virtual-key codes: 18 is Alt, 27 is Esc and 91 is the left Windows key.
        QVERIFY(QList<int>({18, 27, 91}).contains(keys.at(0).at(0).toInt()));
    }
}

// Closing the window from outside must end in the same state as setting the property to false:
// form hidden, Picture1 back in the control at its old size, one notice.
void TestReelpaneControl::closingTheFullScreenWindowLeavesFullScreen()
{
    const QSize windowed = m_control->size();
    m_control->setProperty("FullScreen", true);
    Form1 *form = m_control->fullScreenWindow();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QSignalSpy changed(m_control.get(), SIGNAL(PropertyChanged(QString)));

    // what the window manager's close button does
    form->close();
    // close() bypasses the property, so the control notices the hidden window a little later and
    // this waits for it.
    QTRY_COMPARE(m_control->property("FullScreen").toBool(), false);
    QVERIFY(!form->isVisible());
    QCOMPARE(picture1()->parentWidget(), m_control.get());
    QVERIFY(picture1()->isVisible());
    QCOMPARE(picture1()->size(), windowed);
    QCOMPARE(changed.size(), 1);

    // and full screen works again afterwards
    m_control->setProperty("FullScreen", true);
    // The same form pointer is used again, so closing the form may hide it but must not delete it.
    QVERIFY(form->isVisible());
    QCOMPARE(picture1()->parentWidget(), form);
    m_control->setProperty("FullScreen", false);
    QCOMPARE(m_control->size(), windowed);
}

// The bag has no FullScreen entry, so the property must end up false. The checks after
// ReadProperties do not wait: full screen has to be left within the call.
void TestReelpaneControl::loadingInFullScreenLeavesItFirst()
{
    const QSize windowed = m_control->size();
    m_control->setProperty("FullScreen", true);
    Form1 *form = m_control->fullScreenWindow();
    VariantMapPropertyBag bag(QVariantMap{{u"Volume"_s, 30}});
    QVERIFY(QMetaObject::invokeMethod(m_control.get(), "ReadProperties", Q_ARG(PropertyBag *, &bag)));

    QVERIFY(!form->isVisible());
    QCOMPARE(picture1()->parentWidget(), m_control.get());
    QCOMPARE(m_control->size(), windowed);
    QCOMPARE(picture1()->size(), windowed);
    QCOMPARE(m_control->property("FullScreen").toBool(), false);
    QCOMPARE(m_control->property("Volume").toInt(), 30);

    // the size to come back to is the windowed one, not the screen's
    m_control->setProperty("FullScreen", true);
    QCOMPARE(picture1()->parentWidget(), form);
    m_control->setProperty("FullScreen", false);
    // Had the load stored the full-screen size as the one to return to, this second round trip
    // would bring back the wrong size.
    QCOMPARE(m_control->size(), windowed);
    QCOMPARE(picture1()->size(), windowed);
}

void TestReelpaneControl::tabMovesThroughTheHost_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("lands");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << u"after"_s;
    // Qt reports Shift+Tab as the separate key Backtab with Shift held, not as Tab.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << u"before"_s;
}

void TestReelpaneControl::tabMovesThroughTheHost()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, lands);
    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    // The creation order of the three children matters as well as the layout: Qt's default tab
    // order follows it, so the control must be made between the two line edits.
    auto *before = new QLineEdit(&host);
    before->setObjectName(u"before"_s);
    auto *control = new Reelpane(&host);
    auto *after = new QLineEdit(&host);
    after->setObjectName(u"after"_s);
    layout->addWidget(before);
    layout->addWidget(control);
    layout->addWidget(after);
    host.resize(600, 200);
    host.show();
    host.activateWindow();
    // Keyboard focus exists in the active window alone, so the focus check below would time out
    // without this.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    auto *picture = control->findChild<QWidget *>(u"Picture1"_s);
    picture->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(picture->hasFocus());

    QSignalSpy keys(control, SIGNAL(KeyDown(short,short)));
    // keyClick would send the Shift key's own press first in the Backtab row, and that could show
    // up as a KeyDown and spoil the zero count.
    pressKey(picture, key, Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), lands);
    // The key is spent on moving the focus, so the host must not see it as input too.
    QCOMPARE(keys.size(), 0);
}

// A held key repeats KeyDown but gives KeyUp once, at the real release. Three presses go in with
// two repeated releases between them, then the final one: 3 downs, 1 up.
void TestReelpaneControl::heldKeyRaisesNoKeyUp()
{
    QSignalSpy downs(m_control.get(), SIGNAL(KeyDown(short,short)));
    QSignalSpy ups(m_control.get(), SIGNAL(KeyUp(short,short)));
    // a held key: downs and ups of the auto-repeat, then the real release
    for (int i = 0; i < 3; ++i) {
        // The last argument marks auto-repeat: false for the first press (i = 0), true for the two
        // after it.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
        QCoreApplication::sendEvent(picture1(), &down);
        if (i > 0) {
            QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(picture1(), &repeatUp);
        }
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), false);
    QCoreApplication::sendEvent(picture1(), &up);
    QCOMPARE(downs.size(), 3);
    QCOMPARE(ups.size(), 1);
    // 39 is the Windows virtual-key code of the right arrow.
    QCOMPARE(ups.at(0).at(0).toInt(), 39);
}

// Expected codes are Windows virtual-key codes, and shift is a mask with 1 for Shift and 2 for
// Ctrl. Qt gives the same key value for both digit blocks, so the keypad modifier has to decide:
// Key_5 is 101 with it and 53 without.
void TestReelpaneControl::keysReachTheHostWithTheirCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shift");
    const int keypad = int(Qt::KeypadModifier);
    QTest::newRow("numpad 0") << int(Qt::Key_0) << keypad << 96 << 0;
    QTest::newRow("numpad 5") << int(Qt::Key_5) << keypad << 101 << 0;
    QTest::newRow("numpad 9") << int(Qt::Key_9) << keypad << 105 << 0;
    QTest::newRow("numpad *") << int(Qt::Key_Asterisk) << keypad << 106 << 0;
    QTest::newRow("numpad +") << int(Qt::Key_Plus) << keypad << 107 << 0;
    QTest::newRow("numpad -") << int(Qt::Key_Minus) << keypad << 109 << 0;
    QTest::newRow("numpad .") << int(Qt::Key_Period) << keypad << 110 << 0;
    QTest::newRow("numpad /") << int(Qt::Key_Slash) << keypad << 111 << 0;
    QTest::newRow("numpad Enter") << int(Qt::Key_Enter) << keypad << 13 << 0;
    QTest::newRow("digit 5 of the main block") << int(Qt::Key_5) << 0 << 53 << 0;
    QTest::newRow(";") << int(Qt::Key_Semicolon) << 0 << 186 << 0;
    QTest::newRow("Shift+; is the same key") << int(Qt::Key_Colon) << int(Qt::ShiftModifier) << 186 << 1;
    QTest::newRow("=") << int(Qt::Key_Equal) << 0 << 187 << 0;
    QTest::newRow(",") << int(Qt::Key_Comma) << 0 << 188 << 0;
    QTest::newRow("-") << int(Qt::Key_Minus) << 0 << 189 << 0;
    QTest::newRow(".") << int(Qt::Key_Period) << 0 << 190 << 0;
    QTest::newRow("/") << int(Qt::Key_Slash) << 0 << 191 << 0;
    QTest::newRow("`") << int(Qt::Key_QuoteLeft) << 0 << 192 << 0;
    QTest::newRow("[") << int(Qt::Key_BracketLeft) << 0 << 219 << 0;
    QTest::newRow("\\") << int(Qt::Key_Backslash) << 0 << 220 << 0;
    QTest::newRow("]") << int(Qt::Key_BracketRight) << 0 << 221 << 0;
    QTest::newRow("'") << int(Qt::Key_Apostrophe) << 0 << 222 << 0;
    // Qt reports the character typed, here an exclamation mark, while the host expects the
    // physical key: 49, the code of the digit 1, as on a US layout.
    QTest::newRow("Shift+1") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 49 << 1;
    QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << 0 << 20 << 0;
    QTest::newRow("Num Lock") << int(Qt::Key_NumLock) << 0 << 144 << 0;
    QTest::newRow("Scroll Lock") << int(Qt::Key_ScrollLock) << 0 << 145 << 0;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 116 << 0;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << 65 << 2;
}

void TestReelpaneControl::keysReachTheHostWithTheirCodes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QFETCH(int, shift);
    QSignalSpy downs(m_control.get(), SIGNAL(KeyDown(short,short)));
    QSignalSpy ups(m_control.get(), SIGNAL(KeyUp(short,short)));
    // Sends the key alone. QTest's own click would add presses of the modifier keys and break the
    // count of one in the rows with Shift or Ctrl.
    pressKey(picture1(), key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(downs.size(), 1);
    QCOMPARE(downs.at(0).at(0).toInt(), code);
    QCOMPARE(downs.at(0).at(1).toInt(), shift);
    QCOMPARE(ups.size(), 1);
    QCOMPARE(ups.at(0).at(0).toInt(), code);
}

void TestReelpaneControl::logoFollowsTheHeight()
{
    // 400 x 200 pixels is 6,000 x 3,000 twips at 96 dpi
    QCOMPARE(m_control->logicalDpiY(), 96);
    Logo *l = logo();
    // The size grows with the height, one unit per 500 twips in both checks: 3,000 / 500 = 6 here
    // and 9,000 / 500 = 18 after the resize.
    QCOMPARE(l->fontSize(), 6);
    QCOMPARE(l->caption(), u"测试字幕"_s);
    // top-right corner: 3 % of the width from the right, 2.6 % of the height down
    QCOMPARE(l->x(), qRound(400 - l->width() - 0.03 * 400));
    // 0.026 * 200 = 5.2, which rounds to 5 pixels.
    QCOMPARE(l->y(), qRound(0.026 * 200));
    QVERIFY(l->width() > 0 && l->height() > 0);

    QSignalSpy resized(m_control.get(), SIGNAL(ReSize()));
    // Only the height changes, so the larger font below cannot come from the width.
    m_control->resize(400, 600); // 9,000 twips
    QCOMPARE(l->fontSize(), 18);
    QVERIFY(!resized.isEmpty());
}

// The edge row fixes the border rule: a press exactly on the logo's left edge does not count as
// inside. The right button does not open the page even in the middle.
void TestReelpaneControl::logoClickOpensThePage_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left, inside") << int(Qt::LeftButton) << u"inside"_s << true;
    QTest::newRow("left, on the left edge") << int(Qt::LeftButton) << u"edge"_s << false;
    QTest::newRow("right, inside") << int(Qt::RightButton) << u"inside"_s << false;
    QTest::newRow("left, outside") << int(Qt::LeftButton) << u"outside"_s << false;
}

void TestReelpaneControl::logoClickOpensThePage()
{
    QFETCH(int, button);
    QFETCH(QString, where);
    QFETCH(bool, opens);
    const QRect logoRect = logo()->geometry();
    // The outside point lies near the lower left corner, far from the logo at the top right.
    const QPoint at = where == u"inside" ? logoRect.center()
        : where == u"edge"               ? QPoint(logoRect.left(), logoRect.center().y())
                                         : QPoint(5, 150);
    QSignalSpy downs(m_control.get(), SIGNAL(MouseDown(short,short,float,float)));
    QTest::mousePress(picture1(), Qt::MouseButton(button), {}, at);
    // Checked after the press and before the release: the page opens on the button going down.
    QCOMPARE(m_opener->opened.size(), size_t(opens ? 1 : 0));
    if (opens)
        QCOMPARE(m_opener->opened.at(0), QUrl(u"http://127.0.0.1/about"_s));
    // The host hears MouseDown in every row, whether or not the press opened the page.
    QCOMPARE(downs.size(), 1);
    QCOMPARE(downs.at(0).at(0).toInt(), button == int(Qt::LeftButton) ? 1 : 2);
    // Coordinates are reported in twips, 15 to the pixel: the outside point (5, 150) arrives as
    // (75, 2250).
    QCOMPARE(downs.at(0).at(2).toFloat(), float(at.x() * 15));
    QCOMPARE(downs.at(0).at(3).toFloat(), float(at.y() * 15));
    QTest::mouseRelease(picture1(), Qt::MouseButton(button), {}, at);
}

// Click depends on where the last mouse move was, not on the click's own position. It is held back
// before any move and while the pointer was last seen over the logo, and raised after a move away
// from it.
void TestReelpaneControl::clickIsGatedByTheLogo()
{
    QSignalSpy clicks(m_control.get(), SIGNAL(Click()));
    const QPoint onLogo = logo()->geometry().center();
    const QPoint offLogo(20, 150);

    QTest::mouseClick(picture1(), Qt::LeftButton, {}, offLogo);
    QCOMPARE(clicks.size(), 0); // no move yet

    QTest::mouseMove(picture1(), onLogo);
    // The cursor shape is the sign that the control has handled the move; clicking earlier would
    // test the old state.
    QTRY_COMPARE(picture1()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(picture1(), Qt::LeftButton, {}, onLogo);
    QCOMPARE(clicks.size(), 0);

    QTest::mouseMove(picture1(), offLogo);
    QTRY_COMPARE(picture1()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(picture1(), Qt::LeftButton, {}, offLogo);
    QCOMPARE(clicks.size(), 1);
}

// Presses on the player itself rather than on Picture1, and the control must still raise its own
// mouse events. Button 2 is the right one, 1 in the second place is Shift, and (100, 120) pixels
// become 1500 and 1800 twips.
void TestReelpaneControl::pressOverTheVideoReachesTheHost()
{
    QSignalSpy downs(m_control.get(), SIGNAL(MouseDown(short,short,float,float)));
    QSignalSpy ups(m_control.get(), SIGNAL(MouseUp(short,short,float,float)));
    QTest::mousePress(flash(), Qt::RightButton, Qt::ShiftModifier, QPoint(100, 120));
    QCOMPARE(downs.size(), 1);
    QCOMPARE(downs.at(0).at(0).toInt(), 2);
    QCOMPARE(downs.at(0).at(1).toInt(), 1);
    QCOMPARE(downs.at(0).at(2).toFloat(), 1500.0f);
    QCOMPARE(downs.at(0).at(3).toFloat(), 1800.0f);
    QTest::mouseRelease(flash(), Qt::RightButton, Qt::ShiftModifier, QPoint(100, 120));
    QCOMPARE(ups.size(), 1);
}

// Supplies main() with the application object. The moc include after it is needed because a class
// with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestReelpaneControl)
#include "tst_reelpane_control.moc"

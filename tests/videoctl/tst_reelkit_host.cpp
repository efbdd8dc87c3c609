// A host that knows Reelkit only by its ProgID: registration, creation through the class
// factory, and playback driven through the control's meta-object alone.

#include "ComponentFactory.h"
#include "ComponentRegistry.h"
#include "ReelkitTestSupport.h"

#include <QLibrary>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Plays the part of a host that has no header of the control: it registers the library, creates
// the control by ProgID and uses it only through QWidget and the meta-object. Qt Test runs the
// slots in the order they are declared, and these depend on it. The refusals need a registry
// without the component, registersAndCreatesByProgId adds the entry that the slots after it use,
// and unregisters removes it at the end. The settings and the media server from initTestCase serve
// the whole run.
const QString progId = u"Reelkit.Reelpane"_s;
// QStringLiteral accepts only a literal, so the build has to define the macro as a quoted path.
const QString libraryPath = QStringLiteral(REELKIT_LIBRARY_PATH);

// Starting at methodOffset leaves out what the class inherits from QWidget. The names keep the
// order of the meta-object, and the callers compare that order too.
QStringList ownMethods(const QMetaObject *meta, QMetaMethod::MethodType type)
{
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == type && m.access() == QMetaMethod::Public)
            names << QString::fromLatin1(m.methodSignature());
    }
    return names;
}

} // namespace

class TestReelkitHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesWhatIsNotRegistered();
    void refusesAFileThatIsNotALibrary();
    void registersAndCreatesByProgId();
    void offersTheInterfaceByName();
    void playsThroughTheDynamicInterface();
    void unloadsOnlyWithoutControls();
    void unregisters();

private:
    std::unique_ptr<IsolatedSettings> m_settings;
    MediaServer m_media;
};

void TestReelkitHost::initTestCase()
{
    m_settings = std::make_unique<IsolatedSettings>();
    QVERIFY(m_settings->ok());
    // start() reports by text: an empty string means the server runs, and anything else is the
    // reason it does not.
    const QString problem = m_media.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Must run before the slot that registers the library, since it expects the lookup to fail.
void TestReelkitHost::refusesWhatIsNotRegistered()
{
    const auto control = ComponentFactory::createControl(progId, nullptr);
    QVERIFY(!control);
    QCOMPARE(control.message(), u"组件“Reelkit.Reelpane”没有注册"_s);
}

void TestReelkitHost::refusesAFileThatIsNotALibrary()
{
    const Status status = ComponentFactory::registerLibrary(m_media.filePath(u"test.flv"_s));
    QVERIFY(!status);
    QVERIFY2(status.message().startsWith(u"无法加载组件库"_s), qPrintable(status.message()));
    // A failed load must leave no entry behind, or later lookups would find a component that
    // cannot be created.
    QVERIFY(!ComponentRegistry::lookup(progId));
}

void TestReelkitHost::registersAndCreatesByProgId()
{
    const Status status = ComponentFactory::registerLibrary(libraryPath);
    QVERIFY2(status, qPrintable(status.message()));
    const auto registration = ComponentRegistry::lookup(progId);
    QVERIFY(registration);
    // The canonical form resolves links and relative parts, so two spellings of the same file
    // compare equal.
    QCOMPARE(QFileInfo(registration->libraryPath).canonicalFilePath(),
             QFileInfo(libraryPath).canonicalFilePath());

    // The host becomes the control's parent and deletes it on leaving the scope, so nothing here
    // may delete the control.
    QWidget host;
    const auto control = ComponentFactory::createControl(progId, &host);
    QVERIFY2(control, qPrintable(control.message()));
    QCOMPARE(control.value()->parentWidget(), &host);
    QCOMPARE(QString::fromLatin1(control.value()->metaObject()->className()), u"Reelpane"_s);
}

void TestReelkitHost::offersTheInterfaceByName()
{
    QWidget host;
    const auto control = ComponentFactory::createControl(progId, &host);
    QVERIFY(control);
    const QMetaObject *meta = control.value()->metaObject();

    QStringList properties;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        properties << QString::fromLatin1(meta->property(i).typeName()) + u' '
                + QString::fromLatin1(meta->property(i).name())
                + (meta->property(i).isWritable() ? u" rw"_s : u""_s);
    // The whole list is compared in order, so a property added, moved, retyped or made read-only
    // breaks this check. Hosts that bind by name and type would notice most of those too.
    QCOMPARE(properties,
             (QStringList{u"int TotalTime"_s, u"QString State"_s, u"float CurrentTime"_s,
                          u"int TotalBytes"_s, u"int LoadedBytes"_s, u"QString Movie"_s,
                          u"uint BackColor rw"_s, u"int Volume rw"_s, u"float BufferTime rw"_s,
                          u"bool Mute rw"_s, u"bool FullScreen rw"_s}));

    const QStringList methods = ownMethods(meta, QMetaMethod::Method);
    // Only the first four methods are fixed here; others may follow them.
    QCOMPARE(methods.mid(0, 4), (QStringList{u"PlayMovie(QString)"_s, u"PauseMovie()"_s,
                                             u"StopMovie()"_s, u"GotoTime(int)"_s}));

    QCOMPARE(ownMethods(meta, QMetaMethod::Signal),
             (QStringList{u"Click()"_s, u"DblClick()"_s,
                          u"MouseDown(short,short,float,float)"_s,
                          u"MouseMove(short,short,float,float)"_s,
                          u"MouseUp(short,short,float,float)"_s,
                          u"PlayProgress(float,float,float)"_s, u"ButterProgress(int,int)"_s,
                          u"ReSize()"_s, u"OnReadyStateChange(QString)"_s,
                          u"KeyDown(short,short)"_s, u"KeyUp(short,short)"_s,
                          u"KeyPress(short)"_s, u"PropertyChanged(QString)"_s}));
    QCOMPARE(QString::fromLatin1(meta->classInfo(meta->indexOfClassInfo("ProgID")).value()), progId);
}

void TestReelkitHost::playsThroughTheDynamicInterface()
{
    QWidget host;
    host.resize(320, 240);
    const auto created = ComponentFactory::createControl(progId, &host);
    QVERIFY(created);
    QWidget *control = created.value();
    control->resize(320, 240);
    host.show();

    // The spies use signatures as text because the control's type is unknown at compile time. A
    // misspelt one is found only at run time.
    QSignalSpy states(control, SIGNAL(OnReadyStateChange(QString)));
    QSignalSpy progress(control, SIGNAL(PlayProgress(float,float,float)));
    QSignalSpy changed(control, SIGNAL(PropertyChanged(QString)));
    // setProperty returns true only for a declared property. An unknown name would become a
    // dynamic property and return false.
    QVERIFY(control->setProperty("Volume", 50));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), u"Volume"_s);

    const QString url = m_media.url(u"test.flv"_s).toString();
    QVERIFY(QMetaObject::invokeMethod(control, "PlayMovie", Q_ARG(QString, url)));
    // Waiting for several events shows that playback keeps moving and has not merely begun.
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 5, 15000);
    QCOMPARE(control->property("State").toString(), u"Play"_s);
    QCOMPARE(control->property("TotalTime").toInt(), 4);
    QCOMPARE(control->property("Movie").toString(), url);
    // Nothing here calls StopMovie: the state has to reach Stop when the film ends by itself.
    QTRY_COMPARE_WITH_TIMEOUT(control->property("State").toString(), u"Stop"_s, 15000);
    // The event can arrive later than the property's change, so it gets a wait of its own.
    QTRY_COMPARE(states.last().at(0).toString(), u"Stop"_s);
}

void TestReelkitHost::unloadsOnlyWithoutControls()
{
    // Opening the library again gives the copy already in this process, so the function below
    // counts the same controls the factory creates.
    QLibrary library(libraryPath);
    QVERIFY(library.load());
    using CanUnload = std::int32_t (*)();
    const auto canUnloadNow = reinterpret_cast<CanUnload>(library.resolve("DllCanUnloadNow"));
    QVERIFY(canUnloadNow);
    // The COM convention applies: 0 means the library may go, 1 means an object is still alive. A
    // 0 here also shows that the controls of the earlier slots are gone.
    QCOMPARE(canUnloadNow(), 0);
    {
        auto control = ComponentFactory::createControl(progId, nullptr);
        QVERIFY(control);
        // A control without a parent belongs to the caller. This pointer deletes it at the closing
        // brace, before the last check expects 0 again.
        std::unique_ptr<QWidget> owned(control.value());
        QCOMPARE(canUnloadNow(), 1);
    }
    QCOMPARE(canUnloadNow(), 0);
}

// Has to stay last, because the slots that create controls need the entry it removes.
void TestReelkitHost::unregisters()
{
    const Status status = ComponentFactory::unregisterLibrary(libraryPath);
    QVERIFY2(status, qPrintable(status.message()));
    QVERIFY(!ComponentRegistry::lookup(progId));
    QVERIFY(!ComponentFactory::createControl(progId, nullptr));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestReelkitHost)
#include "tst_reelkit_host.moc"

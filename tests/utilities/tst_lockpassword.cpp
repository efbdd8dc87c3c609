// The lock password in the user's settings: a salted hash in a self-describing
// form, a value in clear from an older build accepted once and then hashed.

#include "utilities/core/LockPasswordStore.h"
#include "utilities/core/PasswordHash.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLockPassword : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void hashForm();
    void verify_data();
    void verify();
    void setUpStoresNoClearText();
    void clearValueFromAnOlderBuild();
    void nothingStored();

private:
    QSettings raw() const
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vossfel bxs 0.0.1"_s);
    }
    QTemporaryDir m_config;
};

void TestLockPassword::initTestCase()
{
    QVERIFY(m_config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
}

void TestLockPassword::init()
{
    QSettings s = raw();
    s.clear();
}

void TestLockPassword::hashForm()
{
    QElapsedTimer t;
    t.start();
    const QString h = PasswordHash::make(u"abc123"_s);
    qInfo("one hash: %lld ms", t.elapsed());
    const QStringList parts = h.split(u'$');
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[0], u"pbkdf2-sha256"_s);
    QCOMPARE(parts[1].toInt(), PasswordHash::DefaultIterations);
    QCOMPARE(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    QCOMPARE(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    // Salted: the same password never gives the same text twice.
    QVERIFY(PasswordHash::make(u"abc123"_s) != h);
    QVERIFY(PasswordHash::isHash(h));
    QVERIFY(!PasswordHash::isHash(u"abc123"_s));
    QVERIFY(!PasswordHash::isHash(u"pbkdf2-sha256$0$AAAA$AAAA"_s));
}

void TestLockPassword::verify_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same") << u"密码Abc 12"_s << true;
    QTest::newRow("letter case") << u"密码abc 12"_s << false;
    QTest::newRow("leading blank") << u" 密码Abc 12"_s << false;
    QTest::newRow("trailing blank") << u"密码Abc 12 "_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLockPassword::verify()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const QString stored = PasswordHash::make(u"密码Abc 12"_s, 1000);
    QCOMPARE(PasswordHash::verify(typed, stored), accepted);
    // The figures are read from the stored text, not assumed.
    LockPasswordStore store;
    QVERIFY(store.setUp(u"密码Abc 12"_s));
    QCOMPARE(store.verify(typed), accepted);
}

void TestLockPassword::setUpStoresNoClearText()
{
    LockPasswordStore store;
    QVERIFY(!store.isSet());
    QVERIFY(store.setUp(u"secret99"_s));
    QVERIFY(store.isSet());
    QSettings s = raw();
    s.beginGroup(u"_System"_s);
    QCOMPARE(s.value(u"_ShowSelect"_s).toString(), u"False"_s);
    const QString stored = s.value(u"_ ps"_s).toString();
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(!stored.contains(u"secret99"_s));
    QFile file(s.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("secret99"));
}

void TestLockPassword::clearValueFromAnOlderBuild()
{
    {
        QSettings s = raw();
        s.setValue(u"_System/_ ps"_s, u"oldpass1"_s);
    }
    LockPasswordStore store;
    QVERIFY(store.isSet());
    QVERIFY(!store.verify(u"wrong"_s));
    QCOMPARE(store.storedValue(), u"oldpass1"_s); // a wrong answer rewrites nothing
    QVERIFY(store.verify(u"oldpass1"_s));
    QVERIFY(PasswordHash::isHash(store.storedValue()));
    QVERIFY(store.verify(u"oldpass1"_s));
    QVERIFY(!store.verify(PasswordHash::make(u"oldpass1"_s, 10)));
}

void TestLockPassword::nothingStored()
{
    LockPasswordStore store;
    QVERIFY(!store.isSet());
    QVERIFY(!store.verify(QString()));
    QVERIFY(!store.verify(u"x"_s));
}

QTEST_GUILESS_MAIN(TestLockPassword)
#include "tst_lockpassword.moc"

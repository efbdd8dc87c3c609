// The lock password in the user's settings: a salted hash in a self-describing
// form, a value in clear from an older build accepted once and then hashed, and a
// value that is not ours (figures we never write, or not a plain text at all) taken
// as no password, without ever being deserialized.

#include "utilities/core/LockPasswordStore.h"
#include "utilities/core/PasswordHash.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks PasswordHash on its own and then LockPasswordStore on top of it: cases put a value in the
// settings file, through QSettings or as raw bytes, and ask the store whether a password is set
// and which typed texts it accepts. initTestCase moves the user settings into m_config before
// raw() opens them, and init empties them ahead of each case and data row, so a password cannot
// pass from one to the next. raw() gives a second view of what the store wrote, and where the
// bytes matter the file itself is read.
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
    void clearValuesAsQSettingsWroteThem_data();
    void clearValuesAsQSettingsWroteThem();
    void nothingStored();
    void notOursMeansNoPassword_data();
    void notOursMeansNoPassword();

private:
    QSettings raw() const
    {
        // QSettings cannot be copied; the temporary is built straight in the caller's variable.
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vossfel bxs 0.0.1"_s);
    }
    QTemporaryDir m_config;
};

void TestLockPassword::initTestCase()
{
    QVERIFY(m_config.isValid());
    // setPath acts only on QSettings objects made after it, so it has to run before the first
    // raw() or store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
}

void TestLockPassword::init()
{
    // The clearing reaches the file when s goes out of scope, before the case starts.
    QSettings s = raw();
    s.clear();
}

void TestLockPassword::hashForm()
{
    QElapsedTimer t;
    t.start();
    const QString h = PasswordHash::make(u"abc123"_s);
    qInfo("one hash: %lld ms", t.elapsed());
    // Scheme, iteration count, salt and key. Base64 has no dollar sign, so the split cannot cut
    // through a field.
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
    // Four fields and the right scheme are not enough: the count is 0, and AAAA decodes to 3
    // bytes.
    QVERIFY(!PasswordHash::isHash(u"pbkdf2-sha256$0$AAAA$AAAA"_s));
    // The largest count accepted is a small multiple of ours.
    QVERIFY(PasswordHash::isHash(PasswordHash::make(u"abc123"_s, PasswordHash::MaxIterations)));
    QCOMPARE(PasswordHash::MaxIterations, 4 * PasswordHash::DefaultIterations);
}

void TestLockPassword::verify_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // The wrong rows differ from the stored text by one letter's case or one blank, so folding
    // case or trimming on either side would show.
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
    // init has run for this row too, so the answer below can only come from this setUp.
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
    // The blank in the key stands as %20 in the file: _%20ps.
    const QString stored = s.value(u"_ ps"_s).toString();
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(!stored.contains(u"secret99"_s));
    // s may answer from memory, so the bytes on disk are searched as well. The password is plain
    // ASCII and would stand there unescaped.
    QFile file(s.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("secret99"));
}

void TestLockPassword::clearValueFromAnOlderBuild()
{
    {
        // The inner scope ends s, which writes the value out before the store looks for it.
        QSettings s = raw();
        s.setValue(u"_System/_ ps"_s, u"oldpass1"_s);
    }
    LockPasswordStore store;
    QVERIFY(store.isSet());
    QVERIFY(!store.verify(u"wrong"_s));
    QCOMPARE(store.storedValue(), u"oldpass1"_s); // a wrong answer rewrites nothing
    // The right answer turns the clear value into its hash, so the same question asked again below
    // is answered from the hash.
    QVERIFY(store.verify(u"oldpass1"_s));
    QVERIFY(PasswordHash::isHash(store.storedValue()));
    QVERIFY(store.verify(u"oldpass1"_s));
    // Text in hash form is no substitute for the password, even when it was made from the right
    // one.
    QVERIFY(!store.verify(PasswordHash::make(u"oldpass1"_s, 10)));
}

void TestLockPassword::clearValuesAsQSettingsWroteThem_data()
{
    QTest::addColumn<QString>("clear");
    // Each makes QSettings quote or escape something in the file.
    QTest::newRow("Chinese, comma, semicolon, quotes") << u"密码 a,b;c=\"d\"\\e"_s;
    // QSettings marks its own typed values with a leading at sign, so it doubles this one in the
    // file: @@home123.
    QTest::newRow("leading at sign") << u"@home123"_s;
    QTest::newRow("blanks at the ends") << u" lock77 "_s;
    // In a single literal, \0 followed by 1 would be one octal escape, so the NUL is joined on as
    // a QChar. The digit after a NUL needs an escape of its own in the file for the same reason.
    QTest::newRow("tab and a digit after a NUL") << u"a\tb"_s + QChar(0) + u"1c"_s;
}

void TestLockPassword::clearValuesAsQSettingsWroteThem()
{
    QFETCH(QString, clear);
    {
        QSettings s = raw();
        s.setValue(u"_System/_ ps"_s, clear);
    }
    LockPasswordStore store(1000);
    // Asked before any verify, while the value is still in clear: quotes and escapes must come off
    // to give exactly the text that went in.
    QCOMPARE(store.storedValue(), clear);
    QVERIFY(store.isSet());
    QVERIFY(store.verify(clear));
    // Replaced by its hash, which QSettings reads as the store wrote it.
    QVERIFY(PasswordHash::isHash(store.storedValue()));
    QSettings s = raw();
    QCOMPARE(s.value(u"_System/_ ps"_s).toString(), store.storedValue());
    QVERIFY(store.verify(clear));
}

void TestLockPassword::nothingStored()
{
    LockPasswordStore store;
    QVERIFY(!store.isSet());
    // Nothing stored and nothing typed are both empty texts, so comparing them alone would accept
    // this.
    QVERIFY(!store.verify(QString()));
    QVERIFY(!store.verify(u"x"_s));
}

void TestLockPassword::notOursMeansNoPassword_data()
{
    QTest::addColumn<QByteArray>("written"); // the value of "_ ps" as it stands in the file
    // Fields of the right sizes, so the count rows fail by their count and the salt row by its
    // salt.
    const QByteArray salt = QByteArray(16, 's').toBase64();
    const QByteArray hash = QByteArray(32, 'h').toBase64();
    QTest::newRow("count past the limit") << "pbkdf2-sha256$10000000$" + salt + '$' + hash;
    // A literal, not derived from MaxIterations; it has to move with that limit to stay just past
    // it.
    QTest::newRow("count one past the limit") << "pbkdf2-sha256$800001$" + salt + '$' + hash;
    QTest::newRow("count with a sign") << "pbkdf2-sha256$+1000$" + salt + '$' + hash;
    QTest::newRow("salt past the limit")
        << "pbkdf2-sha256$1000$" + QByteArray(65, 's').toBase64() + '$' + hash;
    // The doubled backslashes put the escape sequences in the file as text, the way QSettings
    // writes a QVariant.
    QTest::newRow("serialized, claiming 4 GB") << "@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)"_ba;
    // \x40 is the at sign. QSettings resolves escapes before it looks for the mark, so it would
    // take this like the row above.
    QTest::newRow("serialized behind an escape") << "\\x40Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)"_ba;
    QTest::newRow("bytes") << "@ByteArray(lock77)"_ba;
    // An unquoted comma makes QSettings return a list of strings.
    QTest::newRow("a list") << "lock77,lock78"_ba;
    QTest::newRow("empty") << ""_ba;
}

void TestLockPassword::notOursMeansNoPassword()
{
    QFETCH(QByteArray, written);
    const QString path = LockPasswordStore::fileName();
    // QSettings drops comment lines when it writes a file anew, so finding this text unchanged
    // shows that the rest of the file was left alone.
    const QByteArray others = "; kept as it is\n[Other]\nkeep=\"a, b\"\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written as bytes because setValue would escape a leading at sign and quote the comma,
        // turning these values into ordinary texts.
        file.write(others + "\n[_System]\n_ShowSelect=False\n_%20ps=" + written + '\n');
    }
    LockPasswordStore store(1000);
    QVERIFY(!store.isSet());
    QVERIFY(!store.verify(QString::fromUtf8(written)));
    // lock77 is the content of the bytes row and the first item of the list row.
    QVERIFY(!store.verify(u"lock77"_s));
    QVERIFY(!store.verify(QString()));

    // The set-up window writes over it; everything else in the file stays as it was.
    QVERIFY(store.setUp(u"newpass1"_s));
    QVERIFY(store.isSet());
    QVERIFY(store.verify(u"newpass1"_s));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    QVERIFY(after.startsWith(others));
    // An empty byte array is contained in any other, so the empty row looks for the key with
    // nothing after it instead.
    QVERIFY(!after.contains(written.isEmpty() ? "_%20ps=\n"_ba : written));
    QSettings s = raw();
    QCOMPARE(s.value(u"Other/keep"_s).toString(), u"a, b"_s);
    QCOMPARE(s.value(u"_System/_ShowSelect"_s).toString(), u"False"_s);
    QCOMPARE(s.value(u"_System/_ ps"_s).toString(), store.storedValue());
}

QTEST_GUILESS_MAIN(TestLockPassword)
#include "tst_lockpassword.moc"

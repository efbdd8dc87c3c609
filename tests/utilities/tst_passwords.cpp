// The two password windows: Forgl sets up the lock password (kept as a hash in
// the user's settings), Forxg changes the account password in the library.

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "library/AccountTable.h"
#include "utilities/core/LockPasswordStore.h"
#include "utilities/core/PasswordHash.h"
#include "utilities/ui/Forgl.h"
#include "utilities/ui/Forxg.h"

#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Forgl gives this same text for each kind of refusal, so the refused rows of forglRules cannot
// tell by the message which rule was broken. QCOMPARE matches it exactly, line breaks included.
const QString Rules = u"您的输入出现如下错误:\r\n1密码过于简单;\r\n2两次输入的密码不一致;\r\n3密码为空;"_s;
}

// Each data row starts from the state built in init(): no lock password in the settings, a new
// TestDatabase with the accounts "teacher" and "other", and an empty prompter. Rows therefore do
// not depend on each other's order.
class TestPasswords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void forglRules_data();
    void forglRules();
    void forxgRules_data();
    void forxgRules();
    void forxgDatabaseFailureIsShown();

private:
    // Reads the row straight from the table instead of asking the window. Failures come back as
    // texts in angle brackets, which match no password used in the rows, so the caller's QCOMPARE
    // fails and prints the cause.
    QString accountPassword() const
    {
        if (!conn->ConnectLibrary())
            return u"<no connection>"_s;
        QSqlQuery q(conn->database());
        q.prepare(u"SELECT password FROM name WHERE us = ?"_s);
        q.addBindValue(u"teacher"_s);
        return q.exec() && q.next() ? q.value(0).toString() : u"<none>"_s;
    }
    // Fills one field, found by object name, and checks on the way that it hides its text. A
    // failed check returns from this helper only: the test is marked as failed, but the caller
    // goes on with its next line.
    void type(QWidget *w, const QString &name, const QString &text)
    {
        auto *e = w->findChild<QLineEdit *>(name);
        QVERIFY(e);
        QCOMPARE(e->echoMode(), QLineEdit::Password);
        e->setFocus();
        e->insert(text); // keyClicks knows no Chinese
    }

    // Holds the redirected settings for the whole run, not for one test; init() empties the
    // settings between rows.
    QTemporaryDir m_config;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<LibraryConnection> conn;
    ScriptedPrompter prompter;
};

// Sends the user's settings to a temporary folder, so that the clear() in init() does not wipe the
// real ones. setPath() has no effect on QSettings objects that already exist, so it has to come
// before the first of them.
void TestPasswords::initTestCase()
{
    QVERIFY(m_config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
}

void TestPasswords::init()
{
    // An accepted row of forglRules leaves a lock password behind. Without this clear() the next
    // refused row would fail at !store.isSet().
    QSettings(QSettings::NativeFormat, QSettings::UserScope, LockPasswordStore::applicationName()).clear();
    db = std::make_unique<TestDatabase>();
    QVERIFY2(db->unavailable().isEmpty(), qPrintable(db->unavailable()));
    QVERIFY(db->exec(u"INSERT INTO name (us, password, jb) VALUES (?, ?, 0)"_s, {u"teacher"_s, u"lock77"_s}));
    // The second account has the same password on purpose: an update that picked its row by
    // password instead of by user would change this one too, and the end of forxgRules would
    // notice.
    QVERIFY(db->exec(u"INSERT INTO name (us, password, jb) VALUES (?, ?, 0)"_s, {u"other"_s, u"lock77"_s}));
    conn = db->connect();
    prompter.clear();
}

void TestPasswords::cleanup()
{
    // The connection was made by db, so it goes first.
    conn.reset();
    db.reset();
}

void TestPasswords::forglRules_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<bool>("accepted");
    // This row and the next mark the limit: "12345" has five characters and is refused, "123456"
    // has six and passes.
    QTest::newRow("five equal characters") << u"12345"_s << u"12345"_s << false << false;
    QTest::newRow("six equal characters") << u"123456"_s << u"123456"_s << false << true;
    // Three Chinese characters and three letters make six, just enough.
    QTest::newRow("six, by Enter") << u"锁密码abc"_s << u"锁密码abc"_s << true << true;
    // The two entries are compared with regard to case.
    QTest::newRow("differ in letter case") << u"abcdef"_s << u"ABCDEF"_s << false << false;
    QTest::newRow("differ, by Enter") << u"abcdef"_s << u"abcdefg"_s << true << false;
    QTest::newRow("both empty") << QString() << QString() << false << false;
    QTest::newRow("second empty") << u"abcdefg"_s << QString() << false << false;
}

void TestPasswords::forglRules()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, enter);
    QFETCH(bool, accepted);
    LockPasswordStore store;
    // An accepted window deletes itself, and the QPointer turns null when it does; that is how the
    // end of this test sees it go. A refused window stays and is deleted by hand below.
    QPointer<Forgl> w = new Forgl(store, prompter);
    QCOMPARE(w->windowTitle(), u"用户注册"_s);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    type(w, u"Text1_1"_s, first);
    type(w, u"Text1_2"_s, second);
    if (enter)
        QTest::keyClick(w->findChild<QLineEdit *>(u"Text1_2"_s), Qt::Key_Return);
    else
        QTest::mouseClick(w->findChild<QWidget *>(u"Command1"_s), Qt::LeftButton);
    // Success and refusal both show exactly one message, with the same title and icon; only the
    // text differs.
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().first().title, u"提示"_s);
    QCOMPARE(prompter.shown().first().icon, MessageIcon::Warning);
    if (!accepted) {
        QCOMPARE(prompter.texts(), QStringList{Rules});
        QVERIFY(!store.isSet());
        QVERIFY(w->isVisible());
        QCOMPARE(w->findChild<QLineEdit *>(u"Text1_1"_s)->text(), first); // entries kept
        delete w;
        return;
    }
    QCOMPARE(prompter.texts(), QStringList{u"注册成功，请您重新启动系统！"_s});
    // The deletion needs the event loop, so the check is repeated until it holds or times out.
    QTRY_VERIFY(w.isNull());
    // Reads the raw keys instead of going through the store, which pins the names and the form in
    // which they are saved. Renaming a key would lose the lock passwords already set up.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, LockPasswordStore::applicationName());
    QCOMPARE(s.value(u"_System/_ShowSelect"_s).toString(), u"False"_s);
    const QString stored = s.value(u"_System/_ ps"_s).toString();
    // The stored text has to verify against the password without containing it in the clear.
    QVERIFY(PasswordHash::verify(first, stored));
    QVERIFY(!stored.contains(first));
}

// Some rows break two rules at once, and the message they expect fixes the order of the checks:
// empty fields, then length, then the repetition, then the old password.
void TestPasswords::forxgRules_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("inDatabase"); // the account's password before
    QTest::addColumn<QString>("message");    // empty: nothing shown
    QTest::addColumn<bool>("changed");
    QTest::newRow("old empty") << QString() << u"newpass"_s << u"newpass"_s << u"lock77"_s
                               << u"您输入的密码不能为空！"_s << false;
    // "new" is also too short with its three characters, yet the message is about the empty field:
    // emptiness is checked before length.
    QTest::newRow("again empty, new too short") << u"lock77"_s << u"new"_s << QString() << u"lock77"_s
                                                << u"您输入的密码不能为空！"_s << false;
    QTest::newRow("five characters") << u"lock77"_s << u"new12"_s << u"new12"_s << u"lock77"_s
                                     << u"您输入的密码过于简单，请重新输入！"_s << false;
    // The old password is wrong as well, but the differing repetition is reported first.
    QTest::newRow("twice differs") << u"wrong1"_s << u"newpass"_s << u"newpasS"_s << u"lock77"_s
                                   << u"您输入的两次密码不一致，请重新输入！"_s << false;
    QTest::newRow("old is not the lock password") << u"Lock77"_s << u"newpass"_s << u"newpass"_s
                                                  << u"lock77"_s << u"您输入的原密码不正确，请请重新输入！"_s << false;
    // The old password matches the lock password given to the window, but the account's row holds
    // "other1". Nothing is shown, nothing is written and the callback is not called.
    QTest::newRow("account password is another") << u"lock77"_s << u"newpass"_s << u"newpass"_s
                                                  << u"other1"_s << QString() << false;
    // Six characters again, counting the space, which has to reach the database unchanged.
    QTest::newRow("changed") << u"lock77"_s << u"新密码 x1"_s << u"新密码 x1"_s << u"lock77"_s
                             << u"密码设置完成，请重新登陆！"_s << true;
}

void TestPasswords::forxgRules()
{
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, again);
    QFETCH(QString, inDatabase);
    QFETCH(QString, message);
    QFETCH(bool, changed);
    QVERIFY(db->exec(u"UPDATE name SET password = ? WHERE us = ?"_s, {inDatabase, u"teacher"_s}));
    LockPasswordStore store;
    // Gives the store a value whose saved form can be compared afterwards. The window receives the
    // lock password separately, as a constructor argument.
    QVERIFY(store.setUp(u"lock77"_s));
    const QString storedBefore = store.storedValue();
    int ended = 0;
    // The callback runs on a successful change only; ended counts its calls, so a second call
    // would fail as well.
    QPointer<Forxg> w = new Forxg(*conn, u"teacher"_s, u"lock77"_s, prompter, [&] { ++ended; });
    QCOMPARE(w->windowTitle(), u"密码设置"_s);
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    type(w, u"Text1"_s, old);
    type(w, u"Text2"_s, fresh);
    type(w, u"Text3"_s, again);
    QTest::keyClick(w->findChild<QLineEdit *>(u"Text3"_s), Qt::Key_Return);
    QCOMPARE(prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(prompter.shown().first().title, u"提示"_s);
        QCOMPARE(prompter.shown().first().icon, MessageIcon::Warning);
    }
    QCOMPARE(accountPassword(), changed ? fresh : inDatabase);
    QCOMPARE(ended, changed ? 1 : 0);
    // Only the account's own row; the lock password stays as it was.
    QCOMPARE(store.storedValue(), storedBefore);
    QVERIFY(conn->ConnectLibrary());
    QSqlQuery q(conn->database());
    QVERIFY(q.exec(u"SELECT password FROM name WHERE us = 'other'"_s) && q.next());
    QCOMPARE(q.value(0).toString(), u"lock77"_s);
    // Does nothing if the window has already deleted itself, since the QPointer is null then.
    delete w;
}

void TestPasswords::forxgDatabaseFailureIsShown()
{
    int ended = 0;
    // The entries typed below pass each rule tested in forxgRules, which leaves the database as
    // the one thing that can fail.
    Forxg w(*conn, u"teacher"_s, u"lock77"_s, prompter, [&] { ++ended; });
    QVERIFY(conn->ConnectLibrary());
    QSqlQuery ddl(conn->database()); // not prepared: PostgreSQL prepares no DDL
    // The connection stays open while statements on the table fail, so this tests a failed write
    // and not a lost connection.
    QVERIFY(ddl.exec(u"ALTER TABLE name RENAME TO name_gone"_s));
    type(&w, u"Text1"_s, u"lock77"_s);
    type(&w, u"Text2"_s, u"newpass"_s);
    type(&w, u"Text3"_s, u"newpass"_s);
    // Called directly because the window is never shown; forxgRules covers the Enter key.
    w.accept();
    QCOMPARE(prompter.texts(), QStringList{u"密码设置失败：写入资料库失败，请稍后再试！"_s});
    QCOMPARE(ended, 0);
}

QTEST_MAIN(TestPasswords)
#include "tst_passwords.moc"

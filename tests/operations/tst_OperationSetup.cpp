// The access-code prompt, which code each command asks, and the store the settings
// make; on SQLite and PostgreSQL.

#include "OperationsRig.h"
#include "SelfSignedCertificate.h"
#include "StoreTestFiles.h"
#include "operations/CheckOperationAccess.h"
#include "operations/FileStoreFactory.h"
#include "store/LocalFileStore.h"
#include "store/StoreError.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// Data-driven tests that run the access check, the library commands and the store factory, then
// compare what the user was shown and what was left behind. Answers are queued in a scripted
// prompter before the call, and the dialogs it showed are compared afterwards as a whole list, so
// a missing dialog fails as surely as an extra one. The command tests work on an OperationsRig and
// skip when it reports itself unavailable. The store tests fill a Settings, hand it to
// makeFileStore and judge the result by its type, its errors and the FTP fixture's command log.
// The metatype makes std::optional<QString> a column type, where no value means a cancelled
// prompt.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Compared character for character, full-width punctuation included, so new wording in the program
// needs the same change here.
const QString NoAccess = u"权限不够，不能进行此项操作！"_s;

using Command = void (LibraryOperations::*)();
// Member pointers by name, so a test row can carry a plain string. The Share prefix has a meaning:
// everyCommandAsksItsCode_data() derives from it which code a command must ask for.
const QMap<QString, Command> Commands{
    {u"DeleteFile"_s, &LibraryOperations::DeleteFile},
    {u"RenameFile"_s, &LibraryOperations::RenameFile},
    {u"DeleteFolder"_s, &LibraryOperations::DeleteFolder},
    {u"CreateFolder"_s, &LibraryOperations::CreateFolder},
    {u"CreateSubfolder"_s, &LibraryOperations::CreateSubfolder},
    {u"SetAvatar"_s, &LibraryOperations::SetAvatar},
    {u"ShareWithPerson"_s, &LibraryOperations::ShareWithPerson},
    {u"ShareWithAll"_s, &LibraryOperations::ShareWithAll},
};
} // namespace

class OperationSetupTest : public QObject
{
    Q_OBJECT

private slots:
    void accessCode_data()
    {
        QTest::addColumn<QString>("required");
        QTest::addColumn<std::optional<QString>>("entry");
        QTest::addColumn<bool>("granted");
        QTest::newRow("right code") << u"abcdef"_s << std::optional<QString>(u"abcdef"_s) << true;
        // The comparison is case-sensitive and trims nothing: ABCDEF, " abcdef " and "abcdef " are
        // all refused against abcdef.
        QTest::newRow("capitals") << u"abcdef"_s << std::optional<QString>(u"ABCDEF"_s) << false;
        QTest::newRow("blank-padded")
            << u"abcdef"_s << std::optional<QString>(u" abcdef "_s) << false;
        QTest::newRow("trailing blank")
            << u"abcdef"_s << std::optional<QString>(u"abcdef "_s) << false;
        // A comparison limited to the length of the entry would let abc pass, and the empty entry
        // of the next row as well.
        QTest::newRow("prefix") << u"abcdef"_s << std::optional<QString>(u"abc"_s) << false;
        QTest::newRow("empty entry") << u"abcdef"_s << std::optional<QString>(u""_s) << false;
        // No value at all, unlike the row above, where an empty text was confirmed. Both are
        // refused.
        QTest::newRow("cancel") << u"abcdef"_s << std::optional<QString>() << false;
        // With no code required the prompt does not appear, so the queued answer stays unused.
        QTest::newRow("no code set") << u""_s << std::optional<QString>(u"anything"_s) << true;
    }
    // Checks the answer and the dialogs in their order. "capitals" expects the code prompt and
    // then the refusal, "right code" the prompt alone, and "no code set" an empty list.
    void accessCode()
    {
        QFETCH(QString, required);
        QFETCH(std::optional<QString>, entry);
        QFETCH(bool, granted);
        ScriptedPrompter prompter;
        prompter.answerInput(entry);
        QCOMPARE(CheckOperationAccess(prompter, OperationsRig::Title, required), granted);
        QStringList expected;
        if (!required.isEmpty())
            expected << Shown::codeAsked();
        if (!granted)
            expected << Shown::said(NoAccess);
        QCOMPARE(Shown::of(prompter), expected);
    }

    // Each command asks its own setting's code: the other code is refused before anything.
    void everyCommandAsksItsCode_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("share");
        // One row per entry of Commands: share is true for ShareWithAll and ShareWithPerson, false
        // for the other six.
        for (auto it = Commands.cbegin(); it != Commands.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it.key().startsWith(u"Share");
    }
    // Gives the command a folder, a stored file, a note and answers to later questions, so an
    // unchanged library cannot be put down to missing input.
    void everyCommandAsksItsCode()
    {
        QFETCH(QString, command);
        QFETCH(bool, share);
        OperationsRig rig;
        if (!rig.unavailable().isEmpty())
            QSKIP(qPrintable(rig.unavailable()));
        const qint64 iad = rig.db.insertFolder(0, u"课件"_s, u"teacher"_s);
        // The last value is the folder's name directly followed by its path in the tree: 课件 and
        // then teacher\课件.
        QVERIFY(rig.db.insertFile(u"teacher"_s, u"plan.doc"_s, u"课件teacher\\课件"_s));
        QVERIFY(StoreTestFiles::writeBytes(rig.storedPath(u"plan.doc"_s), "plan"));
        rig.clickFolder(iad, u"课件"_s, u"teacher\\课件"_s);
        rig.window.current = u"plan.doc"_s;
        rig.window.note = u"wang"_s;
        // Each group gets the code of the other one, so the test depends on ManageCode and
        // ShareCode being different.
        rig.prompter.answerInput(share ? OperationsRig::ManageCode : OperationsRig::ShareCode);
        // These answers belong to questions after a granted check. A command that went on despite
        // the refusal would find them and change the data compared below.
        rig.prompter.answerMessage(MessageAnswer::Yes);
        rig.prompter.answerInput(u"new.doc"_s);

        (rig.ops.get()->*Commands.value(command))();

        QCOMPARE(Shown::of(rig.prompter), (QStringList{Shown::codeAsked(), Shown::said(NoAccess)}));
        QCOMPARE(rig.folders().size(), 1);
        QCOMPARE(rig.files().size(), 1);
        QCOMPARE(rig.files().first().lx, u"课件teacher\\课件"_s);
        QCOMPARE(rig.points().toInt(), 5);
        // The stored file keeps its name and gets no companion, so nothing was deleted, renamed or
        // added in the store.
        QCOMPARE(rig.storedNames(), QStringList{u"plan.doc"_s});
        QVERIFY(rig.window.calls.isEmpty());
    }

    // The embedded default has no codes: a teacher can still make folders.
    void withoutCodesNothingIsAsked()
    {
        OperationsRig rig;
        if (!rig.unavailable().isEmpty())
            QSKIP(qPrintable(rig.unavailable()));
        rig.settings.ManageAccessCode.clear();
        rig.window.note = u"数学"_s;
        rig.ops->CreateFolder();
        QCOMPARE(Shown::of(rig.prompter), QStringList{Shown::said(u"目录创建成功！"_s)});
        QCOMPARE(rig.folders().size(), 1);
    }

    // The cast yields null for any other kind of store, so it is verified before folder() is
    // called on it.
    void embeddedSettingsMakeTheLocalStore()
    {
        Settings settings;
        settings.StoreDir = u"/tmp/some/store"_s;
        const std::unique_ptr<FileStore> store = makeFileStore(settings);
        const auto *local = dynamic_cast<LocalFileStore *>(store.get());
        QVERIFY(local);
        QCOMPARE(local->folder(), settings.StoreDir);
    }

    void serverSettingsMakeTheFtpStore_data()
    {
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<bool>("passive");
        QTest::newRow("active") << true << false;
        QTest::newRow("passive") << true << true;
        QTest::newRow("wrong password") << false << false;
    }
    // An FTP client announces active or passive mode only when it needs a data connection, so the
    // test downloads a file before it reads the log.
    void serverSettingsMakeTheFtpStore()
    {
        QFETCH(bool, rightPassword);
        QFETCH(bool, passive);
        FtpServerFixture ftp;
        QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
        Settings settings;
        settings.ServerHost = ftp.host();
        settings.FtpPort = ftp.port();
        settings.FtpUser = ftp.user();
        settings.FtpPassword = rightPassword ? ftp.password() : u"wrong"_s;
        settings.FtpPassive = passive;
        QVERIFY(StoreTestFiles::writeBytes(ftp.root() + u"/there.txt"_s, "x"));
        const std::unique_ptr<FileStore> store = makeFileStore(settings);
        // ok() says whether the store could answer, value() what the answer was. A refused login
        // is a failure and not an answer of "does not exist".
        const Outcome<bool> there = store->exists(u"there.txt"_s);
        QCOMPARE(there.ok(), rightPassword);
        if (rightPassword) {
            QVERIFY(there.value());
            QTemporaryDir local;
            QVERIFY(store->get(u"there.txt"_s, local.filePath(u"there.txt"_s), {}).ok());
            const QString log = ftp.commandLog();
            // Either command of a pair counts. Both flags are compared, so a session that used
            // both modes fails too.
            const bool passiveSeen = log.contains(u"EPSV"_s) || log.contains(u"PASV"_s);
            const bool activeSeen = log.contains(u"EPRT"_s) || log.contains(u"PORT"_s);
            QCOMPARE(passiveSeen, passive);
            QCOMPARE(activeSeen, !passive);
        } else {
            QCOMPARE(storeErrorOf(there.failure()), StoreError::LoginRefused);
        }
    }

    // A school's own server with a self-signed certificate: refused until FtpCaFile names
    // it (with a message that says so), or until FtpTls is off.
    void tlsSettingsReachTheFtpStore_data()
    {
        QTest::addColumn<bool>("tlsServer");
        QTest::addColumn<FtpTlsMode>("mode");
        QTest::addColumn<QString>("caFile"); // "server": the server's own certificate
        QTest::addColumn<QStringList>("messageNames"); // empty: the store works
        // Matters for the rows where the store works; the others return before it is read.
        QTest::addColumn<bool>("encrypted");
        const QStringList certificate{u"FtpCaFile"_s, u"FtpTls"_s};
        QTest::newRow("when offered, certificate unknown")
            << true << FtpTlsMode::WhenOffered << QString() << certificate << true;
        QTest::newRow("when offered, FtpCaFile names it")
            << true << FtpTlsMode::WhenOffered << u"server"_s << QStringList() << true;
        QTest::newRow("required, FtpCaFile names it")
            << true << FtpTlsMode::Required << u"server"_s << QStringList() << true;
        QTest::newRow("off") << true << FtpTlsMode::Off << QString() << QStringList() << false;
        // A certificate file that cannot be found is an error even when TLS is optional: the
        // connection does not carry on without the check.
        QTest::newRow("FtpCaFile missing")
            << true << FtpTlsMode::WhenOffered << u"/nonexistent/ca.pem"_s
            << QStringList{u"FtpCaFile"_s} << true;
        // The same server without TLS is an error when TLS is required and is used unencrypted
        // when it is merely preferred, as the next row shows.
        QTest::newRow("required, server without TLS")
            << false << FtpTlsMode::Required << QString() << QStringList{u"FtpTls"_s} << false;
        QTest::newRow("when offered, server without TLS")
            << false << FtpTlsMode::WhenOffered << QString() << QStringList() << false;
    }
    void tlsSettingsReachTheFtpStore()
    {
        QFETCH(bool, tlsServer);
        QFETCH(FtpTlsMode, mode);
        QFETCH(QString, caFile);
        QFETCH(QStringList, messageNames);
        QFETCH(bool, encrypted);
        // Declared before the server, so it is destroyed after it: the server's certificate lies
        // in this folder.
        QTemporaryDir work;
        const QString pem = work.filePath(u"server.pem"_s);
        // Returns the error text, empty on success.
        const QString made = makeSelfSignedCertificate(pem, pem);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        FtpServerFixture::Options options;
        if (tlsServer)
            options.tlsCertificate = pem;
        FtpServerFixture ftp(options);
        QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));
        QVERIFY(StoreTestFiles::writeBytes(ftp.root() + u"/there.txt"_s, "x"));
        Settings settings;
        settings.ServerHost = ftp.host();
        settings.FtpPort = ftp.port();
        settings.FtpUser = ftp.user();
        settings.FtpPassword = ftp.password();
        settings.FtpTls = mode;
        // The word "server" stands for a path known only at run time; other values, the empty one
        // included, pass through unchanged.
        settings.FtpCaFile = caFile == u"server" ? pem : caFile;
        const std::unique_ptr<FileStore> store = makeFileStore(settings);

        // Only the control connection here: this pyftpdlib's TLS data connections fail
        // with the curl command line as well.
        const Status opened = store->open();
        if (!messageNames.isEmpty()) {
            QVERIFY(!opened.ok());
            QCOMPARE(storeErrorOf(opened.failure()), StoreError::TlsFailed);
            for (const QString &name : messageNames)
                QVERIFY2(opened.message().contains(name), qPrintable(opened.message()));
            // The failure has to come before the login, so the password is never sent over a
            // connection that was turned down.
            QVERIFY(!ftp.commandLog().contains(u"<- PASS"_s));
            QCOMPARE(storeErrorOf(store->exists(u"there.txt"_s).failure()), StoreError::TlsFailed);
            return;
        }
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        const Outcome<bool> there = store->exists(u"there.txt"_s);
        QVERIFY2(there.ok() && there.value(), qPrintable(there.message()));
        // Removing the file under its new name and finding the folder empty shows that both
        // commands reached the server.
        const Status renamed = store->rename(u"there.txt"_s, u"moved.txt"_s);
        QVERIFY2(renamed.ok(), qPrintable(renamed.message()));
        const Status removed = store->remove(u"moved.txt"_s);
        QVERIFY2(removed.ok(), qPrintable(removed.message()));
        QCOMPARE(StoreTestFiles::entriesOf(ftp.root()), QStringList());
        const QString log = ftp.commandLog();
        // AUTH is sent in every mode but Off, also to a server that has no TLS, so the last row
        // expects AUTH without PROT P. PROT P asks for protected data connections and follows once
        // TLS is established.
        QCOMPARE(log.contains(u"<- AUTH"_s), mode != FtpTlsMode::Off);
        QCOMPARE(log.contains(u"<- PROT P"_s), encrypted);
    }
};

QTEST_GUILESS_MAIN(OperationSetupTest)
#include "tst_OperationSetup.moc"

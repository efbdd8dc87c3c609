// DeleteFile and RenameFile, and the names every file operation refuses or carries
// through, on the local store and on a real FTP server, on SQLite and PostgreSQL.

#include "OperationsRig.h"
#include "StoreTestFiles.h"
#include "library/FileQueries.h"
#include "store/FileNameCheck.h"
#include "store/StoreMessages.h"

#include <QDir>
#include <QSqlQuery>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

// Drives delete and rename, with store and download where a case needs them, and judges them by
// the dialogs shown, the rows in the database and the files in the store. A global data row picks
// the local store or the FTP server, and init() builds a new rig on it for each case. A test puts
// files and rows in place, selects a name, queues the answers, runs the operation and compares.
// The answers must be queued first, because the operation takes them while it runs. The FTP server
// lives through the whole run, so its folder is emptied before each rig is built on it.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// The same text serves a shared folder, another account's file and a rename with nothing selected,
// so seeing it does not tell which rule refused. Tests that care about the rule compare the whole
// list of dialogs.
const QString NoAccess = u"权限不够，不能进行此项操作！"_s;
const QString AskDelete = u"确定要删除文件？"_s;
const QString NewNamePrompt = u"请输入新文件名！"_s;
} // namespace

class FileEditsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FtpServerFixture> m_ftp;
    // Declared after m_ftp so that it is destroyed first: on the FTP rows the rig is built on a
    // plain pointer to that server.
    std::unique_ptr<OperationsRig> m_rig;

    // Valid only between init() and cleanup(), since m_rig is null outside a running case.
    OperationsRig &rig() { return *m_rig; }
    // A file in the store with an own row (or another account's) in folder 课件.
    void storeFile(const QString &name, const QString &owner = u"teacher"_s, const QString &bz = {})
    {
        // The file's content is its own name in UTF-8, so after a rename the bytes still tell
        // which file this was.
        QVERIFY(writeBytes(rig().storedPath(name), name.toUtf8()));
        // The folder value is the folder's name followed directly by its path, 课件 and teacher\课件,
        // the same two parts select() clicks. bz has no part in the operations tested here; it
        // marks rows that otherwise look alike.
        QVERIFY(rig().db.insertFile(owner, name, u"课件teacher\\课件"_s, u"0.000"_s, bz));
    }
    // Sets both things an operation goes by, the open folder and the current name. An empty name
    // stands for nothing selected.
    void select(const QString &name)
    {
        rig().clickFolder(3, u"课件"_s, u"teacher\\课件"_s);
        rig().window.current = name;
    }

private slots:
    // Qt Test runs the test functions once for each row of this global table, so a new test covers
    // both stores without doing anything for it.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("ftp");
        QTest::newRow("local store") << false;
        QTest::newRow("ftp store") << true;
    }
    void initTestCase()
    {
        // Started once for the whole run, also when only local rows follow; init() decides whether
        // a rig gets to see it.
        m_ftp = std::make_unique<FtpServerFixture>();
        QVERIFY2(m_ftp->start(), qPrintable(m_ftp->errorString()));
    }
    void init()
    {
        QFETCH_GLOBAL(bool, ftp);
        // Files left by the case before would show up in storedNames() and make names look taken.
        // The server outlives the rig, so dropping the rig does not remove them.
        clearFolder(m_ftp->root());
        // A null server gives the rig the local store.
        m_rig = std::make_unique<OperationsRig>(ftp ? m_ftp.get() : nullptr);
        if (!rig().unavailable().isEmpty())
            QSKIP(qPrintable(rig().unavailable()));
        // Delete and rename ask for this code before anything else, so it must be the first input
        // in the queue. One queued code serves one operation: a test that runs a second delete or
        // rename queues another. Download and store do not use it up.
        rig().prompter.answerInput(OperationsRig::ManageCode);
    }
    // Ends the rig before the next init() empties the server's folder.
    void cleanup() { m_rig.reset(); }

    void deleteRefusesInSharedFoldersBeforeAsking_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("共享") << u"共享"_s;
        QTest::newRow("分享") << u"分享"_s;
    }
    // The file belongs to the account itself, so only the folder can be the reason for the
    // refusal.
    void deleteRefusesInSharedFoldersBeforeAsking()
    {
        QFETCH(QString, folder);
        storeFile(u"plan.doc"_s);
        rig().clickFolder(0, folder, u"teacher"_s);
        rig().window.current = u"plan.doc"_s;
        rig().ops->DeleteFile();
        // Comparing the full list proves the order: the code is asked, then the refusal comes,
        // with no delete question between them. No answer to such a question is queued either.
        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::said(NoAccess)}));
        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(rig().storedNames(), QStringList{u"plan.doc"_s});
    }

    void deleteRemovesTheFileAndItsFirstRow()
    {
        storeFile(u"plan.doc"_s, u"teacher"_s, u"first"_s);
        // A second row for the same name without a second file, in another folder value. Both rows
        // belong to the account, so the test shows which of them goes.
        QVERIFY(
            rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"教案"_s, u"0.000"_s, u"second"_s));
        select(u"plan.doc"_s);
        rig().prompter.answerMessage(MessageAnswer::Yes);

        rig().ops->DeleteFile();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::asked(AskDelete),
                              Shown::said(u"您要删除的文件为plan.doc"_s),
                              Shown::said(u"plan.doc删除完成！"_s)}));
        // One delete takes one row and the file. The row marked "second" stays, although its file
        // is now gone.
        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(rig().files().first().bz, u"second"_s);
        QCOMPARE(rig().storedNames(), QStringList());
    }

    // The expected dialogs grow with how far the delete gets: two when the question is answered
    // no, three when nothing is selected, four when the file is another account's.
    void deleteRefusals_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("answered no") << u"plan.doc"_s << u"teacher"_s << false
                                     << QStringList{Shown::codeAsked(), Shown::asked(AskDelete)};
        // The missing selection is told only after the question was answered yes.
        QTest::newRow("nothing selected")
            << QString() << u"teacher"_s << true
            << QStringList{Shown::codeAsked(), Shown::asked(AskDelete),
                           Shown::said(u"请选定要删除的文件！"_s)};
        // The name is announced before ownership is checked, so the refusal is the fourth dialog
        // and not the third.
        QTest::newRow("another account's file")
            << u"plan.doc"_s << u"other"_s << true
            << QStringList{Shown::codeAsked(), Shown::asked(AskDelete),
                           Shown::said(u"您要删除的文件为plan.doc"_s), Shown::said(NoAccess)};
    }
    void deleteRefusals()
    {
        QFETCH(QString, selected);
        QFETCH(QString, owner);
        QFETCH(bool, yes);
        QFETCH(QStringList, expected);
        storeFile(u"plan.doc"_s, owner);
        select(selected);
        rig().prompter.answerMessage(yes ? MessageAnswer::Yes : MessageAnswer::No);
        rig().ops->DeleteFile();
        QCOMPARE(Shown::of(rig().prompter), expected);
        // Holds for each refusal, also with nothing selected: the stored file and its row are both
        // untouched.
        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(rig().storedNames(), QStringList{u"plan.doc"_s});
    }

    // The row of a file already gone from the store points at nothing; it may go.
    void deleteLetsARowGoWhoseFileIsMissing()
    {
        // Inserted without storeFile(), so the row has no file behind it in either store.
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"lost.doc"_s, u"课件"_s));
        select(u"lost.doc"_s);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DeleteFile();
        QCOMPARE(Shown::of(rig().prompter).last(), Shown::said(u"lost.doc删除完成！"_s));
        QVERIFY(rig().files().isEmpty());
    }

    void renameChangesTheFirstRowAndTheStoredFile()
    {
        storeFile(u"plan.doc"_s, u"teacher"_s, u"first"_s);
        QVERIFY(
            rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"教案"_s, u"0.000"_s, u"second"_s));
        select(u"plan.doc"_s);
        // The leading and the inner blank must survive: an entry is taken as typed and not
        // trimmed.
        rig().prompter.answerInput(u" 新 plan.doc"_s);

        rig().ops->RenameFile();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::inputAsked(NewNamePrompt),
                              Shown::said(u"文件名修改完成！"_s)}));
        const QList<FileRecord> rows = rig().files();
        QCOMPARE(rows.size(), 2);
        // Only name changes. url keeps the old plan.doc, and the second row of that name is left
        // alone, although the file it names has moved.
        QCOMPARE(rows[0].name, u" 新 plan.doc"_s);
        QCOMPARE(rows[0].url, u"plan.doc"_s);
        QCOMPARE(rows[1].name, u"plan.doc"_s);
        QCOMPARE(rig().storedNames(), QStringList{u" 新 plan.doc"_s});
        // The content is still the old name, which shows the same bytes moved to the new name.
        QCOMPARE(readBytes(rig().storedPath(u" 新 plan.doc"_s)), QByteArray("plan.doc"));
    }

    // Only the last dialog is compared. Where it is the name prompt itself, the rename must end
    // without saying anything more.
    void renameChangesNothing_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("owner");
        // An optional keeps a cancelled prompt (no value) apart from an empty entry (a value
        // without characters). Qt Test can carry it in a column only because the type is declared
        // to the meta-type system above.
        QTest::addColumn<std::optional<QString>>("entry");
        QTest::addColumn<QString>("last");
        QTest::newRow("cancelled") << u"plan.doc"_s << u"teacher"_s << std::optional<QString>()
                                   << Shown::inputAsked(NewNamePrompt);
        QTest::newRow("empty entry")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u""_s)
            << Shown::inputAsked(NewNamePrompt);
        QTest::newRow("another account's file")
            << u"plan.doc"_s << u"other"_s << std::optional<QString>(u"mine.doc"_s)
            << Shown::said(NoAccess);
        // Rename has no message of its own for a missing selection, unlike delete: it gives the
        // same refusal as for another account's file.
        QTest::newRow("nothing selected")
            << QString() << u"teacher"_s << std::optional<QString>(u"mine.doc"_s)
            << Shown::said(NoAccess);
        // taken.doc has a file but no row, so the store has to notice the clash; the records know
        // nothing of it.
        QTest::newRow("name taken in the store")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u"taken.doc"_s)
            << Shown::failed(u"修改文件名失败："_s + StoreMessages::alreadyExists(u"taken.doc"_s) +
                             u"\n文件名没有修改。"_s);
        QTest::newRow("entry with a separator")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u"../plan.doc"_s)
            << Shown::failed(FileNameCheck::plainName(u"../plan.doc"_s).message());
        // An FTP command ends at CR LF, so such a name sent as it is would turn its second half
        // into a command of its own.
        QTest::newRow("entry with a line break")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u"plan\r\nDELE x"_s)
            << Shown::failed(FileNameCheck::plainName(u"plan\r\nDELE x"_s).message());
        // Entering the same name is not an error and is not reported as a name already taken.
        QTest::newRow("unchanged name")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u"plan.doc"_s)
            << Shown::inputAsked(NewNamePrompt);
        QTest::newRow("entry ..") << u"plan.doc"_s << u"teacher"_s
                                  << std::optional<QString>(u".."_s)
                                  << Shown::failed(FileNameCheck::plainName(u".."_s).message());
        // A lone surrogate would reach the store as "plan?.doc".
        QTest::newRow("entry with a lone surrogate")
            << u"plan.doc"_s << u"teacher"_s
            << std::optional<QString>(u"plan"_s + QChar(0xD800) + u".doc"_s)
            << Shown::failed(StoreMessages::nameNotUnicode());
        // Names the school's Windows machines cannot save.
        QTest::newRow("entry with a question mark")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u"plan?.doc"_s)
            << Shown::failed(StoreMessages::nameWithReserved(u"plan?.doc"_s));
        QTest::newRow("entry with a quote")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u"\"plan\".doc"_s)
            << Shown::failed(StoreMessages::nameWithReserved(u"\"plan\".doc"_s));
        // A trailing blank gets the trailing dot's message. A leading blank is allowed, as the
        // successful rename above shows.
        QTest::newRow("entry with a trailing blank")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u"plan.doc "_s)
            << Shown::failed(StoreMessages::nameWithTrailingDot(u"plan.doc "_s));
        QTest::newRow("entry with a trailing dot")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u"plan."_s)
            << Shown::failed(StoreMessages::nameWithTrailingDot(u"plan."_s));
        // Mixed case and an extension: neither keeps Aux.doc from counting as the device name.
        QTest::newRow("entry a device name")
            << u"plan.doc"_s << u"teacher"_s << std::optional<QString>(u"Aux.doc"_s)
            << Shown::failed(StoreMessages::deviceName(u"Aux.doc"_s));
    }
    void renameChangesNothing()
    {
        QFETCH(QString, selected);
        QFETCH(QString, owner);
        QFETCH(std::optional<QString>, entry);
        QFETCH(QString, last);
        storeFile(u"plan.doc"_s, owner);
        // Present in all rows, not only the one that renames onto it, so the final check of stored
        // names can be the same for all.
        QVERIFY(writeBytes(rig().storedPath(u"taken.doc"_s), "someone's"));
        select(selected);
        rig().prompter.answerInput(entry);

        rig().ops->RenameFile();

        QCOMPARE(Shown::of(rig().prompter).last(), last);
        // One row against two files is right here, since taken.doc was written without a record.
        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(rig().files().first().name, u"plan.doc"_s);
        QCOMPARE(rig().storedNames(), (QStringList{u"plan.doc"_s, u"taken.doc"_s}));
    }

    // A row given by ShareWithPerson ("分享") names another account's file. Listed
    // through a folder whose name is part of "分享", it must never reach that file.
    void rowsGivenByAShareNeverReachTheOwnersFile_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("rowsLeft"); // us:lx of every row afterwards
        // The dialogs read like a full delete, yet only the teacher:分享 row goes. The other
        // account's row and the file itself stay.
        QTest::newRow("delete removes only the given row")
            << false
            << QStringList{Shown::codeAsked(), Shown::asked(AskDelete),
                           Shown::said(u"您要删除的文件为plan.doc"_s),
                           Shown::said(u"plan.doc删除完成！"_s)}
            << QStringList{u"other:课件other\\课件"_s};
        QTest::newRow("rename is refused")
            << true
            << QStringList{Shown::codeAsked(), Shown::inputAsked(NewNamePrompt),
                           Shown::said(NoAccess)}
            << QStringList{u"other:课件other\\课件"_s, u"teacher:分享"_s};
    }
    // Two rows share one file: the owner's uploaded row and the row given to the account. What
    // happens to the file must depend on which kind of row the account holds.
    void rowsGivenByAShareNeverReachTheOwnersFile()
    {
        QFETCH(bool, rename);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, rowsLeft);
        QVERIFY(writeBytes(rig().storedPath(u"plan.doc"_s), "the owner's only copy"));
        QVERIFY(rig().db.insertFile(u"other"_s, u"plan.doc"_s, u"课件other\\课件"_s));
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"分享"_s));
        // Folder 分 is no shared folder by name, so the refusal for 共享 and 分享 does not step in. Its
        // name is part of the row's 分享, which is how the given row gets listed here.
        rig().clickFolder(4, u"分"_s, u"teacher\\分"_s);
        rig().window.current = u"plan.doc"_s;

        if (rename) {
            rig().prompter.answerInput(u"mine.doc"_s);
            rig().ops->RenameFile();
        } else {
            rig().prompter.answerMessage(MessageAnswer::Yes);
            rig().ops->DeleteFile();
        }

        QCOMPARE(Shown::of(rig().prompter), expected);
        QStringList rows;
        for (const FileRecord &r : rig().files()) {
            QCOMPARE(r.name, u"plan.doc"_s);
            rows << r.us + u':' + r.lx;
        }
        // Compares owner and folder of the remaining rows in order, so removing the wrong one of
        // the two would show even though the count is the same.
        QCOMPARE(rows, rowsLeft);
        QCOMPARE(rig().storedNames(), QStringList{u"plan.doc"_s});
        // The names alone would not reveal a replaced file, so the content is compared too.
        QCOMPARE(readBytes(rig().storedPath(u"plan.doc"_s)), QByteArray("the owner's only copy"));
    }

    // The owner's delete goes through the uploaded row even when the account was
    // also given the same file, and whichever row came first.
    void ownerDeletesThroughTheUploadedRow()
    {
        QVERIFY(writeBytes(rig().storedPath(u"plan.doc"_s), "mine"));
        // The given row goes in first, so simply taking the first row of that name would pick the
        // wrong one and leave the file in the store.
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"分享"_s));
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"课件teacher\\课件"_s));
        select(u"plan.doc"_s);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DeleteFile();
        QCOMPARE(Shown::of(rig().prompter).last(), Shown::said(u"plan.doc删除完成！"_s));
        QCOMPARE(rig().storedNames(), QStringList());
        QCOMPARE(rig().files().size(), 1);
        // The row that stays is the given one; the uploaded row went together with the file.
        QCOMPARE(rig().files().first().lx, u"分享"_s);
    }

    void renameUndoesTheStoreWhenTheRowCannotChange_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::newRow("ordinary name") << u"plan.doc"_s;
        // The way back may lead to a name no new file could take.
        QTest::newRow("older name Windows cannot save") << u"plan?.doc"_s;
    }
    void renameUndoesTheStoreWhenTheRowCannotChange()
    {
        QFETCH(QString, oldName);
        storeFile(oldName);
        select(oldName);
        // Blocks only updates of the table, after the row is in place. The rename in the store
        // succeeds and the change of the record then fails, which forces the way back.
        QVERIFY(rig().refuse(u"UPDATE"_s, u"lbname"_s));
        rig().prompter.answerInput(u"new.doc"_s);

        rig().ops->RenameFile();

        // The message carries both halves: why the rename failed and that the store has its old
        // name again. The checks below hold the second half to the disk.
        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::failed(u"修改文件名失败：写入资料库失败，请稍后再试！\n"
                               "文件的记录无法修改，已将文件库中的文件名改回“"_s +
                               oldName + u"”。"_s));
        QCOMPARE(rig().files().first().name, oldName);
        QCOMPARE(rig().storedNames(), QStringList{oldName});
        QCOMPARE(readBytes(rig().storedPath(oldName)), oldName.toUtf8());
    }

    // Another copy of the program holds a name while it acts on it: what touches that name
    // here waits its turn, and a claim whose copy is gone (expired) holds nothing.
    void aNameAnotherCopyHolds_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("stored");
        const QString busy = Shown::said(u"此文件正在被其他人存储或修改，请稍后再试！"_s);
        QTest::newRow("delete of a held name")
            << u"delete"_s << u"plan.doc"_s << false << busy << QStringList{u"plan.doc"_s};
        QTest::newRow("rename of a held name")
            << u"rename"_s << u"plan.doc"_s << false << busy << QStringList{u"plan.doc"_s};
        // final.doc has neither a file nor a row here. The claim alone makes the name count as
        // existing.
        QTest::newRow("rename onto a held name")
            << u"rename"_s << u"final.doc"_s << false
            << Shown::failed(u"修改文件名失败：文件库中已有文件“final.doc”，请换一个文件名！\n"
                             "文件名没有修改。"_s)
            << QStringList{u"plan.doc"_s};
        QTest::newRow("delete past an expired claim")
            << u"delete"_s << u"plan.doc"_s << true << Shown::said(u"plan.doc删除完成！"_s)
            << QStringList();
        QTest::newRow("rename past an expired claim")
            << u"rename"_s << u"final.doc"_s << true << Shown::said(u"文件名修改完成！"_s)
            << QStringList{u"final.doc"_s};
    }
    void aNameAnotherCopyHolds()
    {
        QFETCH(QString, op);
        QFETCH(QString, held);
        QFETCH(bool, expired);
        QFETCH(QString, told);
        QFETCH(QStringList, stored);
        storeFile(u"plan.doc"_s);
        select(u"plan.doc"_s);
        // The flag says whether the claim is still live, hence the negation of expired.
        QVERIFY(rig().db.claimAsAnotherCopy(held, !expired));
        if (op == u"delete") {
            rig().prompter.answerMessage(MessageAnswer::Yes);
            rig().ops->DeleteFile();
        } else {
            rig().prompter.answerInput(u"final.doc"_s);
            rig().ops->RenameFile();
        }
        QCOMPARE(Shown::of(rig().prompter).last(), told);
        QCOMPARE(rig().storedNames(), stored);
        // Rows and files must agree after each outcome, refusals included, so one column serves
        // both comparisons.
        QCOMPARE(rig().fileNames(), stored);
        // This copy's own claims are given up when it is done.
        QSqlQuery q(rig().database());
        // The other copy's claim is left out of the count because it may rightly remain. This
        // copy's must be gone after a refusal as well as after a success.
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM name_claims WHERE owner <> 'another copy'"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // A copy of an older program, which holds no claims, renames the file while this one
    // deletes it: the delete finds no file under the old name and the row changed, so it
    // changes nothing and says so; a row whose file is gone and which nobody changed goes.
    void deleteOfAFileRenamedMeanwhile()
    {
        storeFile(u"plan.doc"_s);
        select(u"plan.doc"_s);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        // Runs inside DeleteFile(), just before one of its quiet calls, so the change falls
        // between the opening of the store and the removal of the file.
        rig().window.beforeQuiet = [this](int call) {
            if (call != 1) // 0 opens the store, 1 removes the file
                return;
            // Works on the disk folder directly, also when the FTP server serves it, and so takes
            // no claim. File and row change together, as a finished rename would leave them.
            QVERIFY(QFile::rename(rig().storedPath(u"plan.doc"_s), rig().storedPath(u"final.doc"_s)));
            QVERIFY(rig().db.exec(u"UPDATE lbname SET name = 'final.doc'"_s));
        };

        rig().ops->DeleteFile();

        // A missing file alone would let the row go, as in deleteLetsARowGoWhoseFileIsMissing.
        // Here the row has changed too, so it must stay under its new name.
        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::said(u"文件已被修改或删除，请刷新后再试！"_s));
        QCOMPARE(rig().storedNames(), QStringList{u"final.doc"_s});
        QCOMPARE(rig().fileNames(), QStringList{u"final.doc"_s});
    }

    // Rows stored by older clients may carry names no new file may take. Fetching,
    // deleting and renaming them away is safe here, so it works; only the way back is shut.
    void olderNamesStayReachable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("question mark") << u"a?"_s;
        QTest::newRow("colon and asterisk") << u"10:30 *课表.doc"_s;
        QTest::newRow("trailing dot") << u"notes."_s;
        QTest::newRow("device name") << u"con.txt"_s;
    }
    void olderNamesStayReachable()
    {
        QFETCH(QString, name);
        storeFile(name);
        // A neighbour with an ordinary name, which must come through each step unchanged. A
        // pattern character such as the one in "a?" must not reach other files.
        storeFile(u"keep.doc"_s);
        select(name);

        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DownloadFile();
        QVERIFY(Shown::of(rig().prompter).contains(Shown::said(u"下载成功"_s)));
        QCOMPARE(readBytes(QDir(rig().downloadFolder()).filePath(name)), name.toUtf8());

        // Forgets the dialogs shown so far but not the queued answers: the code from init() is
        // still waiting and comes before the name queued next.
        rig().prompter.clear();
        rig().prompter.answerInput(u"renamed.doc"_s); // the code was answered by init()
        rig().ops->RenameFile();
        QCOMPARE(Shown::of(rig().prompter).last(), Shown::said(u"文件名修改完成！"_s));
        QCOMPARE(rig().storedNames(), (QStringList{u"keep.doc"_s, u"renamed.doc"_s}));
        QCOMPARE(readBytes(rig().storedPath(u"renamed.doc"_s)), name.toUtf8());

        // Renaming it back is creating that name anew: refused.
        select(u"renamed.doc"_s);
        rig().prompter.clear();
        rig().prompter.answerInput(OperationsRig::ManageCode);
        rig().prompter.answerInput(name);
        rig().ops->RenameFile();
        // The stricter check for new names speaks here. plainName() guards names already listed,
        // which is why the same name could be fetched and renamed away above.
        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::failed(FileNameCheck::newName(name).message()));
        QCOMPARE(rig().storedNames(), (QStringList{u"keep.doc"_s, u"renamed.doc"_s}));

        // A second file of that name, deleted straight away.
        storeFile(name);
        select(name);
        rig().prompter.clear();
        rig().prompter.answerInput(OperationsRig::ManageCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DeleteFile();
        QCOMPARE(Shown::of(rig().prompter).last(), Shown::said(name + u"删除完成！"_s));
        QCOMPARE(rig().storedNames(), (QStringList{u"keep.doc"_s, u"renamed.doc"_s}));
        QStringList rows;
        for (const FileRecord &row : rig().files())
            rows << row.name;
        // Rows come in the order they were inserted, so the renamed first row stands before
        // keep.doc, while the stored names above are sorted.
        QCOMPARE(rows, (QStringList{u"renamed.doc"_s, u"keep.doc"_s}));
    }

    // Every way a listed name could reach a path or a store command.
    void selectedNamesThatAreNotPlainAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << u"../../etc/passwd"_s;
        QTest::newRow("backslash") << u"..\\secret.doc"_s;
        QTest::newRow("dot dot") << u".."_s;
        QTest::newRow("CR LF") << u"a.doc\r\nDELE b.doc"_s;
        QTest::newRow("control") << u"a\u0001.doc"_s;
    }
    // Each name exists only as a row, and the refusal must come before the name is used as a path
    // or in a store command.
    void selectedNamesThatAreNotPlainAreRefused()
    {
        QFETCH(QString, name);
        QVERIFY(rig().db.insertFile(u"teacher"_s, name, u"课件"_s));
        // The CR LF row carries "DELE b.doc". If its second line ever reached the FTP server as a
        // command, this file would be missing at the end.
        QVERIFY(writeBytes(rig().storedPath(u"b.doc"_s), "b"));
        const QString refusal = Shown::failed(FileNameCheck::plainName(name).message());
        select(name);

        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DownloadFile();
        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::asked(u"确定要下载文件？"_s), refusal}));
        // The refusal comes before any work is handed to the window, and not even the download
        // folder has been created.
        QVERIFY(rig().window.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(rig().downloadFolder()));

        rig().prompter.clear();
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DeleteFile();
        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::asked(AskDelete), refusal}));

        rig().prompter.clear();
        // The delete used up the code from init() although it was refused, so the rename needs its
        // own, queued ahead of the new name.
        rig().prompter.answerInput(OperationsRig::ManageCode);
        rig().prompter.answerInput(u"c.doc"_s);
        rig().ops->RenameFile();
        QCOMPARE(Shown::of(rig().prompter).last(), refusal);

        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(rig().storedNames(), QStringList{u"b.doc"_s});
    }

    // Names a teacher really uses go through every operation unchanged.
    void namesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << u"  lesson one  .doc"_s;
        QTest::newRow("chinese") << u"语文第一课 课件.ppt"_s;
        QTest::newRow("quotes") << u"it's 'quoted'.txt"_s;
        QTest::newRow("percent and hash") << u"100% #1 a=b&c.txt"_s;
        // 251 characters and the four of ".txt" make 255. All are ASCII, so the name is also 255
        // bytes in UTF-8, the longest many file systems take.
        QTest::newRow("255 characters") << QString(251, u'x') + u".txt"_s;
    }
    // One file goes through store, listing, download, rename and delete, each step working on what
    // the one before left behind.
    void namesRoundTrip()
    {
        QFETCH(QString, name);
        rig().clickFolder(3, u"课件"_s, u"teacher\\课件"_s);
        const QString path = rig().work.path() + u"/picked/"_s + name;
        QVERIFY(QDir().mkpath(rig().work.path() + u"/picked"_s));
        // Random bytes let the digest comparison after the download catch content that was altered
        // or cut short on either way.
        QVERIFY(writeRandomFile(path, 70000));
        rig().prompter.answerFile(path);
        rig().ops->StoreFile();
        QCOMPARE(rig().storedNames(), QStringList{name});

        // Asks the listing query itself, so a name changed on its way into the database or out of
        // it is caught apart from the store.
        const auto listed = FileQueries::listFolder(*rig().connection, u"teacher"_s, u"课件"_s);
        QVERIFY(listed.ok());
        QCOMPARE(listed.value().size(), 1);
        QCOMPARE(listed.value().first().name, name);

        rig().window.current = name;
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DownloadFile();
        QCOMPARE(digestOf(QDir(rig().downloadFolder()).filePath(name)), digestOf(path));

        // Replaces the first character and keeps the length, so the 255 character name is renamed
        // to another of 255.
        const QString renamed = u'R' + name.mid(1);
        rig().prompter.answerInput(renamed); // the code was answered by init()
        rig().ops->RenameFile();
        QCOMPARE(rig().storedNames(), QStringList{renamed});
        QCOMPARE(rig().files().first().name, renamed);

        // The selection still holds the old name after the rename and has to follow it before the
        // delete.
        rig().window.current = renamed;
        rig().prompter.answerInput(OperationsRig::ManageCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DeleteFile();
        QCOMPARE(rig().storedNames(), QStringList());
        QVERIFY(rig().files().isEmpty());

        // The prompter is not cleared in this test, so the loop covers the dialogs of all four
        // operations.
        for (const ScriptedPrompter::Shown &s : rig().prompter.shown())
            QVERIFY2(s.icon != MessageIcon::Critical, qPrintable(s.text));
    }
};

QTEST_GUILESS_MAIN(FileEditsTest)
#include "tst_FileEdits.moc"

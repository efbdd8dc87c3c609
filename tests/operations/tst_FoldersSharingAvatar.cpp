// Folder management, sharing with points, and the avatar, on SQLite and PostgreSQL.
// None of them moves a stored file, so the local store serves.

#include "OperationsRig.h"
#include "StoreTestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
// These texts are compared whole with what the prompter recorded, so a changed word or punctuation
// mark in the program's message fails the tests until the same change is made here.
const QString NoAccess = u"权限不够，不能进行此项操作！"_s;
const QString Created = u"目录创建成功！"_s;
const QString AskShare = u"确定要与他人分享文件？"_s;
const QString AskShareAll = u"确定要共享文件？"_s;
const QString AlreadyShared = u"此文件已经是共享文件不能再次共享！"_s;
// Only the tail of the message: the program puts the file name in front, so sharing plan.doc is
// expected to show "plan.doc" followed directly by this text.
const QString PersonShared = u"分享完毕，请让对方创建'分享'文件夹!奖励1分，恭喜您又升一级"_s;

// Encodes a one-colour image in memory, so no picture files have to ship with the tests. If the
// format cannot be written the result is an empty array, which is why
// avatarIsStoredWrittenAndShown checks for emptiness first.
QByteArray picture(const char *format, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A real JPEG padded with a trailing comment-free tail to an exact length.
QByteArray jpegOfLength(qint64 length)
{
    // The padding is the requested length minus the encoded size, so the length must be at least
    // that of the bare JPEG; a 64x64 single-colour image stays far below the 1 MiB used here.
    // Decoders stop at the JPEG's end marker, so the zero bytes do not spoil the picture.
    QByteArray bytes = picture("JPEG", QSize(64, 64), Qt::red);
    bytes.append(QByteArray(length - bytes.size(), '\0'));
    return bytes;
}
} // namespace

// Drives folder creation and deletion, both kinds of sharing, and the avatar through one
// OperationsRig. Each test fills the database and the window's fields, queues the answers the
// operation will ask for, calls the operation, then compares the dialogs shown, the rows left and
// the calls the window received. Answers have to be queued before the call, since the operation
// asks for them while it runs. Refusal tests also check that rows and points stayed as they were,
// so a correct message alone does not pass.
class FoldersSharingAvatarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<OperationsRig> m_rig;
    OperationsRig &rig() { return *m_rig; }
    // The avatar has one fixed name in the program's folder, whatever format the chosen picture
    // has. The tests store JPEG, BMP and PNG bytes under this .gif name.
    QString avatarFile() const
    {
        return QDir(m_rig->settings.ProgramDir).filePath(u"touxiang.gif"_s);
    }
    // Queues one answer to the code prompt. Each operation that asks takes one, so a test that
    // runs two operations in a row queues two.
    void code(const QString &answer) { rig().prompter.answerInput(answer); }

private slots:
    // Qt Test calls this before each test function and each data row, so every row starts with a
    // new rig: no folders or files, and an account holding 5 points. When the rig reports a reason
    // it cannot run, the row is skipped with that reason instead of failing.
    void init()
    {
        m_rig = std::make_unique<OperationsRig>();
        if (!rig().unavailable().isEmpty())
            QSKIP(qPrintable(rig().unavailable()));
    }
    // Destroys the rig after each row, so triggers, refused writes and files left by one test
    // cannot reach the next.
    void cleanup() { m_rig.reset(); }

    // The note field's placeholder text counts as no name, just like an empty field; otherwise a
    // folder called 目录或资料备注 would be created.
    void createFolderNeedsAName_data()
    {
        QTest::addColumn<bool>("subfolder");
        QTest::addColumn<QString>("note");
        QTest::newRow("folder, placeholder") << false << u"目录或资料备注"_s;
        QTest::newRow("folder, empty") << false << u""_s;
        QTest::newRow("subfolder, placeholder") << true << u"目录或资料备注"_s;
    }
    void createFolderNeedsAName()
    {
        QFETCH(bool, subfolder);
        QFETCH(QString, note);
        // A valid parent is selected in every row, so the missing name is the only reason left for
        // refusing the subfolder.
        rig().window.node =
            SelectedNode{u"语文"_s, rig().db.insertFolder(0, u"语文"_s, u"teacher"_s)};
        rig().window.note = note;
        code(OperationsRig::ManageCode);
        subfolder ? rig().ops->CreateSubfolder() : rig().ops->CreateFolder();
        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::said(u"请给目录起名！"_s)}));
        // The one folder is the parent inserted above; nothing was added to it.
        QCOMPARE(rig().folders().size(), 1);
        QVERIFY(rig().window.calls.isEmpty());
    }

    // Folder names are not unique: the same name in the same place gives a second row, told from
    // the first only by iad. That is why later tests select folders by iad and not by text.
    void createFolderTwiceMakesTwoRows()
    {
        rig().window.note = u"数学"_s;
        code(OperationsRig::ManageCode);
        code(OperationsRig::ManageCode);
        rig().ops->CreateFolder();
        rig().ops->CreateFolder();
        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::said(Created), Shown::codeAsked(),
                              Shown::said(Created)}));
        const QList<FolderRecord> rows = rig().folders();
        QCOMPARE(rows.size(), 2);
        for (const FolderRecord &r : rows) {
            QCOMPARE(r.wjj, u"数学"_s);
            // ind holds the parent's iad, and 0 stands for the top level.
            QCOMPARE(r.ind, 0);
            QCOMPARE(r.us, u"teacher"_s);
        }
        QVERIFY(rows[0].iad != rows[1].iad);
        QCOMPARE(rig().window.calls, (QStringList{u"reload(keep)"_s, u"reload(keep)"_s}));
        // The name stays in the note field after a success, which is what lets the second
        // CreateFolder above run without setting it again.
        QCOMPARE(rig().window.note, u"数学"_s);
    }

    // Two folders named 课件: the new folder goes under the one selected, not the first.
    void subfolderGoesUnderTheSelectedNode()
    {
        const qint64 first = rig().db.insertFolder(0, u"课件"_s, u"teacher"_s);
        const qint64 second = rig().db.insertFolder(0, u"课件"_s, u"teacher"_s);
        // The node carries both text and iad. Both folders share the text, so a lookup by name
        // could pick the first; only the iad settles it.
        rig().window.node = SelectedNode{u"课件"_s, second};
        rig().window.note = u"第一单元"_s;
        code(OperationsRig::ManageCode);
        rig().ops->CreateSubfolder();
        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::said(Created)}));
        const QList<FolderRecord> rows = rig().folders();
        QCOMPARE(rows.size(), 3);
        // folders() is expected to list rows in insertion order, so index 2 is the new folder
        // after the two inserted above.
        QCOMPARE(rows[2].wjj, u"第一单元"_s);
        QCOMPARE(rows[2].ind, second);
        QVERIFY(rows[2].ind != first);
        QCOMPARE(rig().window.calls, QStringList{u"reload(keep)"_s});
    }

    void subfolderRefusals_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("last");
        QTest::newRow("no node") << u"none"_s << Shown::said(u"请选择父目录"_s);
        QTest::newRow("parent deleted meanwhile")
            << u"gone"_s << Shown::failed(u"父目录“课件”已不存在，子目录没有创建！"_s);
    }
    void subfolderRefusals()
    {
        QFETCH(QString, selection);
        QFETCH(QString, last);
        // For "none" the node stays as the rig set it. For "gone" the node names iad 999 in a
        // table without rows, as if the parent had been deleted after the tree was loaded.
        if (selection == u"gone")
            rig().window.node = SelectedNode{u"课件"_s, 999};
        rig().window.note = u"第一单元"_s;
        code(OperationsRig::ManageCode);
        rig().ops->CreateSubfolder();
        QCOMPARE(Shown::of(rig().prompter), (QStringList{Shown::codeAsked(), last}));
        QVERIFY(rig().folders().isEmpty());
        QVERIFY(rig().window.calls.isEmpty());
    }

    // The root node shows the account's name and has iad 0. No fwjj row has that iad, so the check
    // for a vanished parent must let 0 through, and the new row gets ind 0 like any top-level
    // folder.
    void subfolderUnderTheRootIsATopLevelFolder()
    {
        rig().window.node = SelectedNode{u"teacher"_s, 0};
        rig().window.note = u"英语"_s;
        code(OperationsRig::ManageCode);
        rig().ops->CreateSubfolder();
        QCOMPARE(Shown::of(rig().prompter).last(), Shown::said(Created));
        QCOMPARE(rig().folders().size(), 1);
        QCOMPARE(rig().folders().first().ind, 0);
    }

    // The selected one of two same-name folders goes; its files and subfolders stay.
    void deleteFolderRemovesExactlyTheSelectedRow()
    {
        const qint64 first = rig().db.insertFolder(0, u"课件"_s, u"teacher"_s);
        const qint64 second = rig().db.insertFolder(0, u"课件"_s, u"teacher"_s);
        // The child's ind is the iad of the folder about to go. It is expected to survive, still
        // holding that ind, because deletion removes a single row and does not cascade.
        const qint64 child = rig().db.insertFolder(second, u"第一单元"_s, u"teacher"_s);
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"a.doc"_s, u"课件teacher\\课件"_s));
        rig().window.node = SelectedNode{u"课件"_s, second};
        code(OperationsRig::ManageCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);

        rig().ops->DeleteFolder();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::asked(u"确定要删除目录？"_s),
                              Shown::said(u"目录删除成功！"_s)}));
        const QList<FolderRecord> rows = rig().folders();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].iad, first);
        QCOMPARE(rows[1].iad, child);
        QCOMPARE(rig().files().size(), 1);
        // Deleting reloads with "clear" where creating reloads with "keep": the selected node no
        // longer exists after a deletion.
        QCOMPARE(rig().window.calls, QStringList{u"reload(clear)"_s});
    }

    void deleteFolderRefusals_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("last");
        QTest::newRow("answered no") << u"own"_s << false << Shown::asked(u"确定要删除目录？"_s);
        QTest::newRow("no node") << u"none"_s << true << Shown::said(u"请选定要删除的目录！"_s);
        // This node has a valid iad and an empty text, and is still treated as no selection, so
        // the iad alone is not enough to delete.
        QTest::newRow("empty text") << u"empty"_s << true << Shown::said(u"请选定要删除的目录！"_s);
        // The other account's folder has the same name and a real iad, so the refusal shows that
        // the owner is part of the match. The teacher is told the folder was not found.
        QTest::newRow("another account's folder")
            << u"other"_s << true << Shown::failed(u"没有找到目录“课件”，没有删除任何目录！"_s);
        QTest::newRow("the root") << u"root"_s << true
                                  << Shown::failed(u"没有找到目录“teacher”，没有删除任何目录！"_s);
    }
    void deleteFolderRefusals()
    {
        QFETCH(QString, selection);
        QFETCH(bool, yes);
        QFETCH(QString, last);
        // Both folders exist in every row, so the count of 2 at the end proves that neither the
        // own folder nor the other account's was removed.
        const qint64 own = rig().db.insertFolder(0, u"课件"_s, u"teacher"_s);
        const qint64 other = rig().db.insertFolder(0, u"课件"_s, u"other"_s);
        if (selection == u"own")
            rig().window.node = SelectedNode{u"课件"_s, own};
        else if (selection == u"empty")
            rig().window.node = SelectedNode{u""_s, own};
        else if (selection == u"other")
            rig().window.node = SelectedNode{u"课件"_s, other};
        else if (selection == u"root")
            rig().window.node = SelectedNode{u"teacher"_s, 0};
        code(OperationsRig::ManageCode);
        rig().prompter.answerMessage(yes ? MessageAnswer::Yes : MessageAnswer::No);
        rig().ops->DeleteFolder();
        // Only the last dialog is compared, because the rows stop at different points of the
        // conversation.
        QCOMPARE(Shown::of(rig().prompter).last(), last);
        QCOMPARE(rig().folders().size(), 2);
        QVERIFY(rig().window.calls.isEmpty());
    }

    void folderWritesThatFailAreNotSuccesses_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("create") << true;
        QTest::newRow("delete") << false;
    }
    void folderWritesThatFailAreNotSuccesses()
    {
        QFETCH(bool, create);
        const qint64 iad = rig().db.insertFolder(0, u"课件"_s, u"teacher"_s);
        // The refusal is set up after insertFolder; the other way round, refusing INSERT on fwjj
        // would block the test's own folder too.
        QVERIFY(rig().refuse(create ? u"INSERT"_s : u"DELETE"_s, u"fwjj"_s));
        // Node, note and the Yes answer are set for both rows, so each operation has all it needs
        // and the refused write is the only cause of failure.
        rig().window.node = SelectedNode{u"课件"_s, iad};
        rig().window.note = u"数学"_s;
        code(OperationsRig::ManageCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        create ? rig().ops->CreateFolder() : rig().ops->DeleteFolder();
        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::failed((create ? u"目录创建失败："_s : u"目录删除失败："_s) +
                               u"写入资料库失败，请稍后再试！"_s));
        QCOMPARE(rig().folders().size(), 1);
        QVERIFY(rig().window.calls.isEmpty());
    }

    // Sharing the same file with the same person twice is allowed: each round adds a row for the
    // receiver and one point, so two rounds leave three rows and take the points from 5 to 7.
    void shareWithPersonAddsARowAndAPointEachTime()
    {
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"教案teacher\\教案"_s, u"1.250"_s,
                                    u"第一课"_s));
        rig().window.current = u"plan.doc"_s;
        rig().window.note = u"wang"_s;
        rig().clock.day = QDate(2026, 10, 8);
        for (int round = 0; round < 2; ++round) {
            // The dialogs of the previous round are cleared first, so the comparison below covers
            // this round alone, and the new answers are queued after that.
            rig().prompter.clear();
            code(OperationsRig::ShareCode);
            rig().prompter.answerMessage(MessageAnswer::Yes);
            rig().ops->ShareWithPerson();
            QCOMPARE(Shown::of(rig().prompter),
                     (QStringList{Shown::codeAsked(), Shown::asked(AskShare),
                                  Shown::said(u"您要分享的文件为plan.doc"_s),
                                  Shown::captioned(u"plan.doc"_s + PersonShared,
                                                   MessageIcon::Information)}));
        }
        const QList<FileRecord> rows = rig().files();
        QCOMPARE(rows.size(), 3);
        // Skips the teacher's original row. The receiver's rows take name, size and note from it,
        // but their date comes from the rig's clock, and url, sx and path stay empty.
        for (const FileRecord &r : rows.mid(1)) {
            QCOMPARE(r.us, u"wang"_s);
            QCOMPARE(r.lx, u"分享"_s);
            QCOMPARE(r.name, u"plan.doc"_s);
            QCOMPARE(r.siz, u"1.250"_s);
            QCOMPARE(r.bz, u"第一课"_s);
            QCOMPARE(r.date, QDate(2026, 10, 8));
            QCOMPARE(r.url, u""_s);
            QCOMPARE(r.sx, u""_s);
            QCOMPARE(r.path, u""_s);
        }
        QCOMPARE(rig().points().toInt(), 7);
    }

    void shareWithPersonRefusals_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QStringList>("expected");
        // A missing receiver and a missing selection share one message, and it comes only after
        // the code and the confirmation.
        const QString missing = u"请选定要分享的文件或请在左下角输入分享此资料人员名称!"_s;
        QTest::newRow("placeholder receiver")
            << u"plan.doc"_s << u"目录或资料备注"_s
            << QStringList{Shown::codeAsked(), Shown::asked(AskShare),
                           Shown::captioned(missing, MessageIcon::Information)};
        QTest::newRow("nothing selected")
            << QString() << u"wang"_s
            << QStringList{Shown::codeAsked(), Shown::asked(AskShare),
                           Shown::captioned(missing, MessageIcon::Information)};
        // The file's name is announced before ownership is checked, so the refusal is the fourth
        // dialog here and not the third.
        QTest::newRow("another account's file")
            << u"theirs.doc"_s << u"wang"_s
            << QStringList{Shown::codeAsked(), Shown::asked(AskShare),
                           Shown::said(u"您要分享的文件为theirs.doc"_s), Shown::said(NoAccess)};
    }
    void shareWithPersonRefusals()
    {
        QFETCH(QString, selected);
        QFETCH(QString, receiver);
        QFETCH(QStringList, expected);
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"教案"_s));
        QVERIFY(rig().db.insertFile(u"other"_s, u"theirs.doc"_s, u"共享"_s));
        rig().window.current = selected;
        rig().window.note = receiver;
        code(OperationsRig::ShareCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->ShareWithPerson();
        QCOMPARE(Shown::of(rig().prompter), expected);
        QCOMPARE(rig().files().size(), 2);
        QCOMPARE(rig().points().toInt(), 5);
    }

    // The row and its point are one piece of work: without the point, no row.
    void shareWithPersonWithoutItsPointWritesNothing()
    {
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"教案"_s));
        // Sharing first needs an INSERT, which still works, and then the point's UPDATE on name,
        // which is now refused. The row count of 1 below therefore shows that the inserted row was
        // taken back.
        QVERIFY(rig().refuse(u"UPDATE"_s, u"name"_s));
        rig().window.current = u"plan.doc"_s;
        rig().window.note = u"wang"_s;
        code(OperationsRig::ShareCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->ShareWithPerson();
        QCOMPARE(
            Shown::of(rig().prompter).last(),
            Shown::failed(u"分享失败：写入资料库失败，请稍后再试！\n文件没有分享，也没有加分。"_s));
        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(rig().points().toInt(), 5);
    }

    // Sharing with everyone changes the teacher's own row instead of adding one: lx becomes 共享 and
    // the date is today's by the rig's clock, while owner, size and note stay. It earns 3 points,
    // so 5 becomes 8.
    void shareWithAllMovesTheFileToTheSharedView()
    {
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"教案teacher\\教案"_s, u"2.000"_s,
                                    u"note"_s));
        // The file's lx is the folder's text followed by its path: 教案 and teacher\教案 give
        // 教案teacher\教案. The clicked node has to supply the same two parts for the file to be in
        // the view.
        rig().clickFolder(4, u"教案"_s, u"teacher\\教案"_s);
        rig().window.current = u"plan.doc"_s;
        rig().clock.day = QDate(2026, 10, 9);
        code(OperationsRig::ShareCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);

        rig().ops->ShareWithAll();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::asked(AskShareAll),
                              Shown::said(u"您要共享的文件为plan.doc"_s),
                              Shown::captioned(u"plan.doc共享完毕，奖励3分，恭喜您又升三级!"_s,
                                               MessageIcon::Information)}));
        const QList<FileRecord> rows = rig().files();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].lx, u"共享"_s);
        QCOMPARE(rows[0].us, u"teacher"_s);
        QCOMPARE(rows[0].siz, u"2.000"_s);
        QCOMPARE(rows[0].bz, u"note"_s);
        QCOMPARE(rows[0].date, QDate(2026, 10, 9));
        QCOMPARE(rig().points().toInt(), 8);
    }

    // Five different causes end in the same "already shared" message, even when no folder is
    // selected or the file is another account's. The rows fix that wording for each of them.
    void shareWithAllRefusals_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("selected");
        QTest::newRow("already shared") << u"教案"_s << QString() << u"shared.doc"_s;
        QTest::newRow("search text") << u"教案"_s << u"plan"_s << u"plan.doc"_s;
        QTest::newRow("共享 node") << u"共享"_s << QString() << u"plan.doc"_s;
        QTest::newRow("no node") << QString() << QString() << u"plan.doc"_s;
        QTest::newRow("another account's file") << u"教案"_s << QString() << u"theirs.doc"_s;
    }
    void shareWithAllRefusals()
    {
        QFETCH(QString, folder);
        QFETCH(QString, keyword);
        QFETCH(QString, selected);
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"教案"_s));
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"shared.doc"_s, u"共享"_s));
        QVERIFY(rig().db.insertFile(u"other"_s, u"theirs.doc"_s, u"教案"_s));
        // A null folder means no click at all, so the window keeps no selected node; clicking a
        // folder with an empty name would be a different case.
        if (!folder.isEmpty())
            rig().clickFolder(4, folder, u"teacher\\"_s + folder);
        rig().window.keyword = keyword;
        rig().window.current = selected;
        code(OperationsRig::ShareCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->ShareWithAll();
        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::codeAsked(), Shown::asked(AskShareAll),
                              Shown::said(u"您要共享的文件为"_s + selected),
                              Shown::said(AlreadyShared)}));
        // Rows come in insertion order: 0 is plan.doc and 2 is theirs.doc, and both must still be
        // in 教案. Row 1 was 共享 from the start and would prove nothing.
        QCOMPARE(rig().files()[0].lx, u"教案"_s);
        QCOMPARE(rig().files()[2].lx, u"教案"_s);
        QCOMPARE(rig().points().toInt(), 5);
    }

    void shareWithAllWithNoSelection()
    {
        code(OperationsRig::ShareCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->ShareWithAll();
        QCOMPARE(
            Shown::of(rig().prompter),
            (QStringList{Shown::codeAsked(), Shown::asked(AskShareAll),
                         Shown::captioned(u"请选定要共享的文件!"_s, MessageIcon::Information)}));
    }

    // An UPDATE that matches no row is not an SQL error, so a missing account could pass for a
    // point given. The share must fail with its own message and leave only the teacher's original
    // row.
    void shareWithoutAnAccountRowWritesNothing()
    {
        QVERIFY(rig().db.exec(u"DELETE FROM name"_s));
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"教案"_s));
        rig().window.current = u"plan.doc"_s;
        rig().window.note = u"wang"_s;
        code(OperationsRig::ShareCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->ShareWithPerson();
        QCOMPARE(
            Shown::of(rig().prompter).last(),
            Shown::failed(u"分享失败：资料库中没有帐号“teacher”！\n文件没有分享，也没有加分。"_s));
        QCOMPARE(rig().files().size(), 1);
    }

    void avatarIsStoredWrittenAndShown_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 1048575 is 1048576 minus 1, the largest size accepted; avatarRefusals has the
        // neighbouring value that is turned away.
        QTest::newRow("JPEG one byte under the limit") << jpegOfLength(1048575);
        QTest::newRow("small BMP") << picture("BMP", QSize(8, 8), Qt::blue);
    }
    void avatarIsStoredWrittenAndShown()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        // An earlier avatar is replaced in the row and in the file.
        const QByteArray earlier = picture("PNG", QSize(4, 4), Qt::green);
        // The first round stores the small PNG and the second the row's picture over it. Every
        // file is named face.jpg, even with PNG or BMP content, so acceptance cannot depend on the
        // extension matching the format.
        for (const QByteArray &chosen : {earlier, bytes}) {
            rig().window.calls.clear();
            rig().prompter.clear();
            code(OperationsRig::ManageCode);
            rig().prompter.answerMessage(MessageAnswer::Yes);
            rig().prompter.answerFile(rig().localFile(u"face.jpg"_s, chosen));
            rig().ops->SetAvatar();
            QCOMPARE(Shown::of(rig().prompter),
                     (QStringList{Shown::codeAsked(), Shown::asked(u"确定要设置头像吗？"_s),
                                  Shown::fileAsked(), Shown::said(u"头像设置成功！"_s)}));
            // The chosen bytes must arrive unchanged in the row and in the file, without being
            // re-encoded or having the JPEG's padding trimmed.
            QCOMPARE(rig().avatar(), chosen);
            QCOMPARE(readBytes(avatarFile()), chosen);
            QCOMPARE(rig().window.calls, QStringList{u"avatar "_s + avatarFile()});
        }
        // Qt recognises the picture by its content, so it loads although the file is named .gif.
        QVERIFY(!QImage(avatarFile()).isNull());
    }

    void avatarRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("last");
        // The limit is exclusive: exactly 1048576 bytes is refused. The picture itself is valid,
        // so size is the only reason.
        QTest::newRow("exactly 1 MiB")
            << jpegOfLength(1048576) << false << Shown::said(u"请您选择小于1M头像图片！"_s);
        // A cancelled dialog returns no path and ends the operation silently, so the file question
        // is the last thing shown. An empty file, the last row, does get a message.
        QTest::newRow("cancelled") << QByteArray() << true << Shown::fileAsked();
        QTest::newRow("not a picture")
            << QByteArray("plain text, no picture") << false
            << Shown::failed(u"您选择的文件不是图片，请选择图片文件！"_s);
        // Sixty bytes hold the PNG signature (8) and the whole IHDR chunk (25) but not the
        // complete pixel data. A check that reads only format and dimensions would accept this
        // file; it takes a full decode to refuse it.
        QTest::newRow("picture header, body cut off")
            << picture("PNG", QSize(64, 64), Qt::red).left(60) << false
            << Shown::failed(u"您选择的文件不是图片，请选择图片文件！"_s);
        QTest::newRow("picture header, garbage after it")
            << QByteArray("\x89PNG\r\n\x1a\n").append(QByteArray(4000, '\x7f')) << false
            << Shown::failed(u"您选择的文件不是图片，请选择图片文件！"_s);
        QTest::newRow("empty file") << QByteArray() << false
                                    << Shown::failed(u"您选择的图片文件是空的，请选择其他图片！"_s);
    }
    void avatarRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cancel);
        QFETCH(QString, last);
        const QByteArray earlier = picture("PNG", QSize(4, 4), Qt::green);
        // The old avatar is put in both the row and the file, so a refusal that touches either one
        // shows up in the comparisons at the end.
        QVERIFY(rig().db.exec(u"UPDATE name SET tx = ? WHERE us = ?"_s, {earlier, u"teacher"_s}));
        QVERIFY(writeBytes(avatarFile(), earlier));
        code(OperationsRig::ManageCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().prompter.answerFile(cancel ? QString() : rig().localFile(u"face.jpg"_s, bytes));
        rig().ops->SetAvatar();
        QCOMPARE(Shown::of(rig().prompter).last(), last);
        QCOMPARE(rig().avatar(), earlier);
        QCOMPARE(readBytes(avatarFile()), earlier);
        QVERIFY(rig().window.calls.isEmpty());
    }

    // The row, the read-back and the avatar file change together or not at all.
    void avatarFailingAfterTheRowChangedLeavesTheOldOne_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("avatar file cannot be written") << u"file"_s;
        QTest::newRow("account row gone before the read-back") << u"row"_s;
        QTest::newRow("commit refused after the file was written") << u"commit"_s;
    }
    void avatarFailingAfterTheRowChangedLeavesTheOldOne()
    {
        QFETCH(QString, fault);
        // SQLite cannot defer a trigger to the commit, so this fault can only be produced on
        // PostgreSQL.
        if (fault == u"commit" && !TestDatabase::postgres())
            QSKIP("a check held back to the commit is PostgreSQL's");
        const QByteArray earlier = picture("PNG", QSize(4, 4), Qt::green);
        // The old avatar goes in before any trigger exists; afterwards this same UPDATE would set
        // the trigger off.
        QVERIFY(rig().db.exec(u"UPDATE name SET tx = ? WHERE us = ?"_s, {earlier, u"teacher"_s}));
        // The constraint trigger is deferred, so the UPDATE and the read-back succeed and the
        // exception comes only at COMMIT. By then the avatar file already holds the new picture,
        // so the old content has to be put back.
        if (fault == u"commit") {
            QVERIFY(writeBytes(avatarFile(), earlier));
            QSqlQuery q(rig().database());
            for (const QString &statement :
                 {u"CREATE FUNCTION late() RETURNS trigger AS $$ BEGIN "
                  "RAISE EXCEPTION 'refused at commit'; END $$ LANGUAGE plpgsql"_s,
                  u"CREATE CONSTRAINT TRIGGER late AFTER UPDATE ON name "
                  "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION late()"_s})
                QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        } else if (fault == u"file") {
            // A folder where the file should go: nothing can be written there.
            QVERIFY(QDir().mkpath(avatarFile()));
        } else {
            QVERIFY(writeBytes(avatarFile(), earlier));
            // The read-back finds no row: a trigger moves the account once tx changes.
            QStringList sql;
            // A PostgreSQL BEFORE trigger may rewrite NEW, so the account is renamed within the
            // same update. SQLite triggers cannot assign to NEW and need a second UPDATE; it
            // changes only us, so a trigger on tx does not fire again.
            if (TestDatabase::postgres())
                sql << u"CREATE FUNCTION gone() RETURNS trigger AS $$ BEGIN "
                       "NEW.us := 'moved'; RETURN NEW; END $$ LANGUAGE plpgsql"_s
                    << u"CREATE TRIGGER gone BEFORE UPDATE OF tx ON name "
                       "FOR EACH ROW EXECUTE FUNCTION gone()"_s;
            else
                sql << u"CREATE TRIGGER gone AFTER UPDATE OF tx ON name BEGIN "
                       "UPDATE name SET us = 'moved' WHERE us = NEW.us; END"_s;
            QSqlQuery q(rig().database()); // not prepared: PostgreSQL cannot prepare these
            for (const QString &statement : sql)
                QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        }
        code(OperationsRig::ManageCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().prompter.answerFile(
            rig().localFile(u"face.png"_s, picture("PNG", QSize(16, 16), Qt::blue)));

        rig().ops->SetAvatar();

        const QStringList shown = Shown::of(rig().prompter);
        // Code, confirmation, file choice and one failure message: the teacher is told once, with
        // no success shown before it.
        QCOMPARE(shown.size(), 4);
        QVERIFY2(shown.last().contains(u"头像设置失败："_s) &&
                     shown.last().contains(u"头像没有改变。"_s),
                 qPrintable(shown.last()));
        QCOMPARE(rig().prompter.shown().last().icon, MessageIcon::Critical);
        QCOMPARE(rig().avatar(), earlier);
        // An account called "moved" would have a picture if the trigger's rename had been kept.
        // The empty result shows that the rename was rolled back along with tx.
        QCOMPARE(rig().avatar(u"moved"_s), QByteArray());
        // In the "file" case a folder stands at that path, so there is no earlier file to compare.
        if (fault != u"file")
            QCOMPARE(readBytes(avatarFile()), earlier);
        QVERIFY(rig().window.calls.isEmpty());
    }
};

// Starts only a QCoreApplication, so the tests run without a display; QImage does not need a GUI
// application.
QTEST_GUILESS_MAIN(FoldersSharingAvatarTest)
#include "tst_FoldersSharingAvatar.moc"

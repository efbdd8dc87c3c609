/*
 * Gives the selected file to one named account, or marks it shared for everybody, and credits the
 * sharing account with points. Both methods take the same path: access check, connection,
 * confirmation, checks on the selection, look-up of the account's own row, then one transaction
 * holding the file change and the points. In that transaction `done` carries the first failure
 * forward, so the later steps are skipped and a single message at the end reports it.
 */
#include "operations/Sharing.h"

#include "library/LibraryNames.h"

#include "base/Clock.h"
#include "base/LibraryConnection.h"
#include "base/Settings.h"
#include "library/AccountTable.h"
#include "library/FileTable.h"
#include "library/LibraryTransaction.h"
#include "operations/MainWindowPort.h"
#include "operations/OperationContext.h"
#include "operations/OperationMessages.h"

using namespace Qt::StringLiterals;

namespace {
const QString AlreadyShared = QStringLiteral("此文件已经是共享文件不能再次共享！");
}

void Sharing::ShareWithPerson()
{
    OperationContext &c = m_context;
    if (!c.granted(c.settings.ShareAccessCode))
        return;
    (void)c.connection.ConnectLibrary(); // a failure shows at the look-up below
    if (!c.confirm(u"确定要与他人分享文件？"_s))
        return;
    // Read after the confirmation, so these are the values current once the user has agreed; the
    // look-up, the insert and the messages all use this one copy of the name.
    const QString name = c.window.currentText();
    const QString receiver = c.typedText();
    if (name.isEmpty() || receiver.isEmpty()) {
        c.tellCaptioned(u"请选定要分享的文件或请在左下角输入分享此资料人员名称!"_s,
                        MessageIcon::Information);
        return;
    }
    c.tell(u"您要分享的文件为"_s + name);

    FileTable files(c.connection);
    const Outcome<std::optional<OwnFile>> own = files.firstOwn(c.settings.AccountName, name);
    // A failed Outcome means the look-up itself went wrong; a successful one may still hold no
    // row, which is handled separately below.
    if (!own) {
        c.tellFailure(OperationMessages::shareFailed(own.message()));
        return;
    }
    // Only a file of the account's own can be given away: no empty row, no point.
    if (!own.value()) {
        c.tell(OperationContext::NoAccess);
        return;
    }
    // Opened only after the last question and notice, so no transaction stays open while the user
    // reads a dialog.
    LibraryTransaction transaction(c.connection);
    Status done = transaction.begun();
    if (done) {
        // Copied from the row as it is now; a row renamed or deleted meanwhile gives nothing.
        const Outcome<int> rows =
            files.insertPersonShare(receiver, own.value()->id, name, c.clock.today());
        // Zero rows is no database error, so it is turned into a failure here; otherwise the point
        // would be credited for a share that wrote nothing.
        if (!rows)
            done = rows.failure();
        else if (rows.value() < 1)
            done = Failure{OperationMessages::fileChanged(), 0};
    }
    // The point belongs to the same transaction as the share: with 0 rows inserted, `done` is
    // already a failure, and both this step and the commit are skipped.
    if (done)
        done = AccountTable(c.connection).addPoints(c.settings.AccountName, 1);
    if (done)
        done = transaction.commit();
    if (!done) {
        c.tellFailure(OperationMessages::shareFailed(done.message()));
        return;
    }
    c.tellCaptioned(name + u"分享完毕，请让对方创建'分享'文件夹!奖励1分，恭喜您又升一级"_s,
                    MessageIcon::Information);
}

void Sharing::ShareWithAll()
{
    OperationContext &c = m_context;
    if (!c.granted(c.settings.ShareAccessCode))
        return;
    (void)c.connection.ConnectLibrary(); // a failure shows at the look-up below
    if (!c.confirm(u"确定要共享文件？"_s))
        return;
    const QString name = c.window.currentText();
    if (name.isEmpty()) {
        c.tellCaptioned(u"请选定要共享的文件!"_s, MessageIcon::Information);
        return;
    }
    c.tell(u"您要共享的文件为"_s + name);
    // There may be no selected node, so that is tested first, before its text is read.
    const std::optional<SelectedNode> node = c.window.selectedNode();
    // The shared view and a search list shared files, which cannot be shared again.
    if (!node || node->text == LibraryNames::SharedFolder || !c.window.text2().isEmpty()) {
        c.tell(AlreadyShared);
        return;
    }

    FileTable files(c.connection);
    const Outcome<std::optional<OwnFile>> own = files.firstOwn(c.settings.AccountName, name);
    if (!own) {
        c.tellFailure(OperationMessages::shareAllFailed(own.message()));
        return;
    }
    // A missing row gets the same answer as a file already in the shared folder. The order of the
    // test matters: the record may be read only when there is a row.
    if (!own.value() || own.value()->record.lx == LibraryNames::SharedFolder) {
        c.tell(AlreadyShared);
        return;
    }
    LibraryTransaction transaction(c.connection);
    Status done = transaction.begun();
    if (done) {
        // The id comes from the look-up above; if the row no longer matches, fewer than one row
        // changes and the share counts as failed.
        const Outcome<int> rows = files.markShared(own.value()->id, name, c.clock.today());
        if (!rows)
            done = rows.failure();
        else if (rows.value() < 1)
            done = Failure{OperationMessages::fileChanged(), 0};
    }
    // Three points here against one for a single receiver, again added only once the file's row
    // has changed.
    if (done)
        done = AccountTable(c.connection).addPoints(c.settings.AccountName, 3);
    if (done)
        done = transaction.commit();
    if (!done) {
        c.tellFailure(OperationMessages::shareAllFailed(done.message()));
        return;
    }
    c.tellCaptioned(name + u"共享完毕，奖励3分，恭喜您又升三级!"_s, MessageIcon::Information);
}

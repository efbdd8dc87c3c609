#include "operations/FileEdits.h"

#include "library/LibraryNames.h"

#include "base/LibraryConnection.h"
#include "base/Settings.h"
#include "library/FileTable.h"
#include "library/NameClaim.h"
#include "operations/MainWindowPort.h"
#include "operations/OperationContext.h"
#include "operations/OperationMessages.h"
#include "store/FileNameCheck.h"
#include "store/FileStore.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

using namespace Qt::StringLiterals;

void FileEdits::DeleteFile()
{
    OperationContext &c = m_context;
    if (!c.granted(c.settings.ManageAccessCode))
        return;
    (void)c.connection.ConnectLibrary(); // a failure shows at the look-up below
    const std::optional<SelectedNode> node = c.window.selectedNode();
    if (node && (node->text == LibraryNames::SharedFolder ||
                 node->text == LibraryNames::PersonFolder)) {
        c.tell(OperationContext::NoAccess);
        return;
    }
    if (!c.confirm(u"确定要删除文件？"_s))
        return;
    const QString name = c.window.currentText();
    if (name.isEmpty()) {
        c.tell(u"请选定要删除的文件！"_s);
        return;
    }
    if (Status plain = FileNameCheck::plainName(name); !plain) {
        c.tellFailure(plain.message());
        return;
    }
    c.tell(u"您要删除的文件为"_s + name);

    // Held while the file and its row go, so no other window or teacher renames or
    // replaces the file in between; the row is read under it.
    NameClaim claim(c.connection);
    const Outcome<bool> claimed = claim.takeAll({name});
    if (!claimed) {
        c.tellFailure(OperationMessages::deleteFailed(claimed.message()));
        return;
    }
    if (!claimed.value()) {
        c.tell(OperationMessages::fileBusy());
        return;
    }
    FileTable files(c.connection);
    const Outcome<std::optional<OwnFile>> own = files.firstOwn(c.settings.AccountName, name);
    if (!own) {
        c.tellFailure(OperationMessages::deleteFailed(own.message()));
        return;
    }
    if (!own.value()) {
        c.tell(OperationContext::NoAccess);
        return;
    }

    // A row given by a share goes alone: the stored file is its owner's.
    if (own.value()->given()) {
        const Outcome<int> rows = files.removeRow(own.value()->id, name);
        if (!rows) {
            c.tellFailure(OperationMessages::deleteFailed(rows.message()));
            return;
        }
        c.window.relistCurrentFolder({});
        if (rows.value() < 1) {
            c.tell(OperationMessages::fileChanged());
            return;
        }
        c.tell(name + u"删除完成！"_s);
        return;
    }

    Status removed = c.offWindow([&c] { return c.store.open(); });
    if (removed)
        removed = c.offWindow([&c, &name] { return c.store.remove(name); });
    // A file the store found absent leaves a record of nothing: let it go too, unless the
    // row changed meanwhile (renamed by a copy that holds no claims). Any other refusal
    // (a missing right answers 550 as well) keeps the record.
    if (!removed && storeErrorOf(removed.failure()) != StoreError::NotFound) {
        c.tellFailure(OperationMessages::deleteFailed(removed.message()));
        return;
    }
    const Outcome<int> rows = files.removeRow(own.value()->id, name);
    if (!rows) {
        c.tellFailure(OperationMessages::deleteRecordFailed(name, rows.message()));
        return;
    }
    c.window.relistCurrentFolder({});
    if (rows.value() < 1) {
        c.tell(OperationMessages::fileChanged());
        return;
    }
    c.tell(name + u"删除完成！"_s);
}

void FileEdits::RenameFile()
{
    OperationContext &c = m_context;
    if (!c.granted(c.settings.ManageAccessCode))
        return;
    if (Status opened = c.offWindow([&c] { return c.store.open(); }); !opened) {
        c.tellFailure(OperationMessages::renameFailed(opened.message()));
        return;
    }
    const QString oldName = c.window.currentText();
    const std::optional<QString> entry =
        c.prompter.input(u"请输入新文件名！"_s, c.settings.ApplicationTitle, oldName, false);
    if (!entry || entry->isEmpty())
        return;
    const QString newName = *entry;
    if (newName == oldName)
        return; // nothing to change
    if (Status allowed = FileNameCheck::newName(newName); !allowed) {
        c.tellFailure(allowed.message());
        return;
    }
    // The old name only has to be safe to name: an older file called "a?" may be renamed away.
    if (!oldName.isEmpty()) {
        if (Status plain = FileNameCheck::plainName(oldName); !plain) {
            c.tellFailure(plain.message());
            return;
        }
    }

    // Both names are held while the file and its row change: no other window or teacher
    // stores onto the new name, or deletes or renames the old one, in between.
    NameClaim claim(c.connection);
    if (!oldName.isEmpty()) {
        const Outcome<QSet<QString>> held = claim.take({oldName, newName});
        if (!held) {
            c.tellFailure(OperationMessages::renameFailed(held.message()));
            return;
        }
        if (!held.value().contains(newName)) {
            c.tellFailure(OperationMessages::renameFailed(StoreMessages::alreadyExists(newName)));
            return;
        }
        if (!held.value().contains(oldName)) {
            c.tell(OperationMessages::fileBusy());
            return;
        }
    }
    FileTable files(c.connection);
    Outcome<std::optional<OwnFile>> own = std::optional<OwnFile>();
    if (!oldName.isEmpty())
        own = files.firstOwn(c.settings.AccountName, oldName);
    if (!own) {
        c.tellFailure(OperationMessages::renameFailed(own.message()));
        return;
    }
    // Only the account that stored the file may rename it; a given row may not.
    if (!own.value() || own.value()->given()) {
        c.tell(OperationContext::NoAccess);
        return;
    }

    // The store refuses a new name that is taken, so no file is ever replaced.
    if (Status renamed = c.offWindow([&] { return c.store.rename(oldName, newName); }); !renamed) {
        c.tellFailure(OperationMessages::renameFailed(renamed.message()));
        return;
    }
    const Outcome<int> rows = files.renameRow(own.value()->id, oldName, newName);
    if (!rows || rows.value() < 1) {
        const QString reason = rows ? OperationMessages::fileChanged() : rows.message();
        const Status undone = c.offWindow([&] { return c.store.rename(newName, oldName); });
        c.tellFailure(undone ? OperationMessages::renameRecordFailed(reason, oldName)
                             : OperationMessages::renameRecordFailedNotUndone(reason, newName,
                                                                              undone.message()));
        return;
    }
    c.window.relistCurrentFolder(newName);
    c.tell(u"文件名修改完成！"_s);
}

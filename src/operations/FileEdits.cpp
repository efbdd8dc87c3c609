#include "operations/FileEdits.h"

#include "library/LibraryMessages.h"
#include "library/LibraryNames.h"

#include "base/LibraryConnection.h"
#include "base/Settings.h"
#include "library/FileTable.h"
#include "operations/MainWindowPort.h"
#include "operations/OperationContext.h"
#include "operations/OperationMessages.h"
#include "store/FileNameCheck.h"
#include "store/FileStore.h"
#include "store/StoreError.h"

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
        if (const Outcome<int> rows = files.removeRow(own.value()->id); !rows) {
            c.tellFailure(OperationMessages::deleteFailed(rows.message()));
            return;
        }
        c.window.relistCurrentFolder({});
        c.tell(name + u"删除完成！"_s);
        return;
    }

    Status removed = c.offWindow([&c] { return c.store.open(); });
    if (removed)
        removed = c.offWindow([&c, &name] { return c.store.remove(name); });
    // A file the store found absent leaves a record of nothing: let it go too. Any other
    // refusal (a missing right answers 550 as well) keeps the record.
    if (!removed && storeErrorOf(removed.failure()) != StoreError::NotFound) {
        c.tellFailure(OperationMessages::deleteFailed(removed.message()));
        return;
    }
    const Outcome<int> rows = files.removeRow(own.value()->id);
    if (!rows) {
        c.tellFailure(OperationMessages::deleteRecordFailed(name, rows.message()));
        return;
    }
    c.window.relistCurrentFolder({});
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
    const Outcome<int> rows = files.renameRow(own.value()->id, newName);
    if (!rows || rows.value() < 1) {
        const QString reason = rows ? LibraryMessages::databaseWriteFailed() : rows.message();
        const Status undone = c.offWindow([&] { return c.store.rename(newName, oldName); });
        c.tellFailure(undone ? OperationMessages::renameRecordFailed(reason, oldName)
                             : OperationMessages::renameRecordFailedNotUndone(reason, newName,
                                                                              undone.message()));
        return;
    }
    c.window.relistCurrentFolder(newName);
    c.tell(u"文件名修改完成！"_s);
}

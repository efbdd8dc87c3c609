#include "operations/FolderOperations.h"

#include "base/LibraryConnection.h"
#include "base/Settings.h"
#include "library/FolderTable.h"
#include "operations/MainWindowPort.h"
#include "operations/OperationContext.h"
#include "operations/OperationMessages.h"

using namespace Qt::StringLiterals;

namespace {
const QString Created = QStringLiteral("目录创建成功！");
const QString NoName = QStringLiteral("请给目录起名！");
} // namespace

void FolderOperations::DeleteFolder()
{
    OperationContext &c = m_context;
    if (!c.granted(c.settings.ManageAccessCode))
        return;
    (void)c.connection.ConnectLibrary(); // a failure shows at the delete below
    if (!c.confirm(u"确定要删除目录？"_s))
        return;
    const std::optional<SelectedNode> node = c.window.selectedNode();
    if (!node || node->text.isEmpty()) {
        c.tell(u"请选定要删除的目录！"_s);
        return;
    }
    // The selected node's own row, not the first folder that happens to share its name.
    const Outcome<int> rows = FolderTable(c.connection).remove(node->iad, c.settings.AccountName);
    if (!rows) {
        c.tellFailure(OperationMessages::folderDeleteFailed(rows.message()));
        return;
    }
    if (rows.value() < 1) {
        c.tellFailure(OperationMessages::folderNotFound(node->text));
        return;
    }
    c.tell(u"目录删除成功！"_s);
    c.window.reloadFolderTree(true);
    c.window.relistCurrentFolder({});
}

QString FolderOperations::newFolderName()
{
    OperationContext &c = m_context;
    if (!c.granted(c.settings.ManageAccessCode))
        return {};
    (void)c.connection.ConnectLibrary(); // a failure shows at the insert
    const QString name = c.typedText();
    if (name.isEmpty()) {
        c.tell(NoName);
        c.window.focusText1(); // where the name is to be typed
    }
    return name;
}

void FolderOperations::addFolder(FolderTable &folders, qint64 parentIad, const QString &name)
{
    OperationContext &c = m_context;
    if (Status added = folders.insert(parentIad, name, c.settings.AccountName); !added) {
        c.tellFailure(OperationMessages::folderCreateFailed(added.message()));
        return;
    }
    c.tell(Created);
    c.window.reloadFolderTree(false);
    c.window.relistCurrentFolder({});
}

void FolderOperations::CreateFolder()
{
    const QString name = newFolderName();
    if (name.isEmpty())
        return;
    FolderTable folders(m_context.connection);
    addFolder(folders, 0, name);
}

void FolderOperations::CreateSubfolder()
{
    const QString name = newFolderName();
    if (name.isEmpty())
        return;
    OperationContext &c = m_context;
    const std::optional<SelectedNode> parent = c.window.selectedNode();
    if (!parent) {
        c.tell(u"请选择父目录"_s);
        return;
    }
    FolderTable folders(c.connection);
    // Under the root node a subfolder is a top-level folder; under a folder, the
    // parent is that node's own row, which must still be there.
    if (!parent->isRoot()) {
        // Two different refusals follow: the look-up itself failing, and a look-up that worked but
        // found the parent gone.
        const Outcome<bool> there = folders.exists(parent->iad, c.settings.AccountName);
        if (!there) {
            c.tellFailure(OperationMessages::folderCreateFailed(there.message()));
            return;
        }
        if (!there.value()) {
            c.tellFailure(OperationMessages::parentFolderGone(parent->text));
            return;
        }
    }
    // For the root node iad is 0, so this makes the same insert as CreateFolder.
    addFolder(folders, parent->iad, name);
}

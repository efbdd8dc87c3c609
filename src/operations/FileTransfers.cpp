#include "operations/FileTransfers.h"

#include "library/LibraryNames.h"

#include "base/Clock.h"
#include "base/Settings.h"
#include "library/FileRecordBuilder.h"
#include "library/FileTable.h"
#include "library/FolderTable.h"
#include "library/NameClaim.h"
#include "operations/BatchStore.h"
#include "operations/DropListing.h"
#include "operations/MainWindowPort.h"
#include "operations/OperationContext.h"
#include "operations/OperationMessages.h"
#include "store/FileNameCheck.h"
#include "store/FileStore.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

void FileTransfers::StoreFile()
{
    OperationContext &c = m_context;
    if (!storeTargetAllowed())
        return;

    const int startTime = c.secondsNow();
    // The window stays usable while the file travels: what the record says is what
    // was chosen now, not what the teacher clicks or types meanwhile.
    const BatchTarget target = storeTarget();
    const QString &folderName = target.folderName;
    const QString &nodePath = target.nodePath;
    const QString &note = target.note;
    c.window.minimize();
    const QStringList chosen = c.pickFilesToStore();
    if (chosen.size() > 1) {
        if (BatchStore(c, target).run(chosen, startTime) > 0)
            c.window.relistCurrentFolder({});
        c.window.maximize();
        return;
    }
    const QString localPath = chosen.value(0);
    const QFileInfo local(localPath);
    // A hidden file counts as missing, as a directory does.
    if (localPath.isEmpty() || !local.isFile() || local.isHidden()) {
        c.tellCaptioned(u"没有可以传送的文件!"_s, MessageIcon::Critical);
        c.window.maximize();
        return;
    }
    const QString name = local.fileName();
    // A new name in the library: one every machine of the school can save.
    if (Status allowed = FileNameCheck::newName(name); !allowed) {
        c.tellFailure(allowed.message());
        c.window.maximize();
        return;
    }

    c.window.showBusy();
    c.tell(u"您要存储的文件为"_s + localPath + name);

    // Every way out from here hides the busy window and maximises the main window.
    auto endWith = [&c](const QString &failure) {
        c.window.hideBusy();
        if (!failure.isEmpty())
            c.tellFailure(failure);
        c.window.maximize();
    };
    if (Status opened = c.offWindow([&c] { return c.store.open(); }); !opened) {
        endWith(OperationMessages::storeFailed(opened.message()));
        return;
    }
    // Held until the record is written, so another window or teacher storing or renaming
    // onto the same name at the same moment is told it is taken instead of replacing it.
    NameClaim claim(c.connection);
    const Outcome<bool> claimed = claim.takeAll({name});
    if (!claimed) {
        endWith(OperationMessages::storeFailed(claimed.message()));
        return;
    }
    if (!claimed.value()) {
        c.tell(u"此文件已存在，请您换名后存储！"_s);
        endWith({});
        return;
    }
    const Outcome<bool> taken = c.offWindow([&c, &name] { return c.store.exists(name); });
    if (!taken) {
        endWith(OperationMessages::storeFailed(taken.message()));
        return;
    }
    if (taken.value()) {
        c.tell(u"此文件已存在，请您换名后存储！"_s);
        endWith({});
        return;
    }
    FileStore &store = c.store;
    const Status put =
        c.window.runTransfer([&store, &localPath, &name](const TransferControl &control) {
            return store.put(localPath, name, control);
        });
    c.store.close();
    // Another teacher stored the same name while the file went up: theirs stays.
    if (!put && storeErrorOf(put.failure()) == StoreError::AlreadyExists) {
        c.tell(u"此文件已存在，请您换名后存储！"_s);
        endWith({});
        return;
    }
    if (!put) {
        endWith(OperationMessages::storeFailed(put.message()));
        return;
    }

    const FileRecord record = FileRecordBuilder::build(
        name, local.size(),
        StoreTarget{c.settings.AccountName, c.settings.ServerUploadPath,
                    folderName, nodePath, note, c.clock.today()});
    const Outcome<int> written = FileTable(c.connection).insert(record, target.folderIad);
    if (!written || written.value() < 1) {
        c.window.hideBusy();
        undoUpload(name, written ? QString() : written.message(), target.folderText);
        c.window.maximize();
        return;
    }

    c.window.hideBusy();
    c.window.relistCurrentFolder({});
    c.tellCaptioned(u"存储完毕!"_s, MessageIcon::Information);
    if (c.window.text1() == note)
        c.window.setText1(u""_s); // a note typed meanwhile is for the next file
    c.tell(u"此次存储耗时"_s + QString::number(c.secondsSince(startTime)) + u"秒！"_s);
    c.window.maximize();
}

bool FileTransfers::storeTargetAllowed()
{
    OperationContext &c = m_context;
    const std::optional<SelectedNode> node = c.window.selectedNode();
    if (!node || node->text == c.settings.AccountName) {
        c.tell(u"请将文件存储到子目录下！"_s);
        return false;
    }
    if (node->text.isEmpty()) {
        c.tell(u"请在左下角输入备注或选定存储位置！"_s);
        return false;
    }
    if (node->text == LibraryNames::SharedFolder || node->text == LibraryNames::PersonFolder) {
        c.tell(u"不能存储文件到'共享'或'分享'文件夹中！"_s);
        return false;
    }
    // Another window or teacher may have deleted the folder since it was clicked.
    const Outcome<bool> there = FolderTable(c.connection).exists(node->iad, c.settings.AccountName);
    if (!there) {
        c.tellFailure(OperationMessages::storeFailed(there.message()));
        return false;
    }
    if (!there.value()) {
        c.tellFailure(OperationMessages::storeFolderGone(node->text));
        return false;
    }
    return true;
}

BatchTarget FileTransfers::storeTarget() const
{
    const MainWindowPort &window = m_context.window;
    const std::optional<SelectedNode> node = window.selectedNode();
    return {window.CurrentFolderName(), window.ClickedNodePath(), window.text1(),
            node ? node->iad : 0, node ? node->text : QString()};
}

int FileTransfers::StoreDroppedFiles(const QStringList &paths)
{
    OperationContext &c = m_context;
    if (!storeTargetAllowed())
        return 0;
    const int startTime = c.secondsNow();
    const BatchTarget target = storeTarget();

    // A dropped folder gives its files, not its subfolders nor its links; it is read off the
    // window thread, which a stalled network mount or a huge folder would freeze.
    c.window.showBusy();
    const DropListing listing = c.offWindow([&paths] { return DropListing::of(paths); });
    c.window.hideBusy();
    QStringList folders;
    for (const DropListing::Folder &folder : listing.folders) {
        if (folder.files > DropListing::AskAbove &&
            !c.confirm(OperationMessages::manyDroppedFiles(folder.name, folder.files)))
            return 0;
        folders << folder.name;
    }
    if (!folders.isEmpty())
        c.tell(OperationMessages::droppedFolders(folders));
    if (listing.files.isEmpty() && listing.links.isEmpty()) {
        c.tellCaptioned(u"没有可以传送的文件!"_s, MessageIcon::Critical);
        return 0;
    }
    BatchStore batch(c, target);
    for (const QString &link : listing.links)
        batch.notStored(link, OperationMessages::droppedLinkNotStored());
    const int stored = batch.run(listing.files, startTime);
    if (stored > 0)
        c.window.relistCurrentFolder({});
    return stored;
}

void FileTransfers::undoUpload(const QString &name, const QString &reason, const QString &folder)
{
    OperationContext &c = m_context;
    const Status removed = c.offWindow([&c, &name] { return c.store.remove(name); });
    c.tellFailure(OperationMessages::storeNotRecorded(reason, folder,
                                                      removed ? QString() : removed.message()));
}

void FileTransfers::DownloadFile()
{
    OperationContext &c = m_context;
    if (!c.confirm(u"确定要下载文件？"_s))
        return;
    const QString name = c.window.currentText();
    if (name.isEmpty()) {
        c.tell(u"请选定要下载的文件！"_s);
        return;
    }
    // The name becomes part of a local path further down, so it has to pass this check before any
    // folder is made or file fetched.
    if (Status plain = FileNameCheck::plainName(name); !plain) {
        c.tellFailure(plain.message());
        return;
    }

    c.window.minimize();
    const QString downloadFolder = c.settings.DownloadDir;
    // mkpath also creates missing parent folders.
    if (!QFileInfo(downloadFolder).isDir() && !QDir().mkpath(downloadFolder)) {
        c.tellFailure(OperationMessages::downloadFolderFailed(downloadFolder));
        c.window.maximize();
        return;
    }
    c.window.showBusy();

    // The row only names the file in a message; a file of another account has none,
    // and a look-up that fails only skips the message.
    const Outcome<std::optional<OwnFile>> own =
        FileTable(c.connection).firstOwn(c.settings.AccountName, name);
    if (own && own.value())
        c.tell(u"您下载的文件为"_s + own.value()->record.name);

    // Started after the questions and the name message, so the time told covers opening the store
    // and the transfer, not the teacher's answers.
    const int startTime = c.secondsNow();
    auto endWith = [&c](const QString &failure) {
        c.window.hideBusy();
        c.tellFailure(failure);
        c.window.maximize();
    };
    if (Status opened = c.offWindow([&c] { return c.store.open(); }); !opened) {
        endWith(OperationMessages::downloadFailed(opened.message()));
        return;
    }
    const QString localPath = QDir(downloadFolder).filePath(name);
    FileStore &store = c.store;
    const Status got =
        c.window.runTransfer([&store, &localPath, &name](const TransferControl &control) {
            return store.get(name, localPath, control);
        });
    // Closed before the result is looked at, so a failed transfer closes the store as well.
    c.store.close();
    if (!got) {
        endWith(OperationMessages::downloadFailed(got.message()));
        return;
    }
    c.window.hideBusy();
    c.tell(u"下载成功"_s);
    c.tell(u"此次下载耗时"_s + QString::number(c.secondsSince(startTime)) + u"秒！"_s);
    c.window.maximize();
}

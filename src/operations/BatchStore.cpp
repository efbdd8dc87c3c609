#include "operations/BatchStore.h"

#include "base/Clock.h"
#include "base/Settings.h"
#include "library/FileRecordBuilder.h"
#include "library/FileTable.h"
#include "library/NameClaim.h"
#include "operations/BatchSummary.h"
#include "operations/MainWindowPort.h"
#include "operations/OperationContext.h"
#include "operations/OperationMessages.h"
#include "store/FileNameCheck.h"
#include "store/FileStore.h"
#include "store/StoreError.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
const QString NameTaken = u"此文件已存在，请您换名后存储！"_s;
const QString NoFile = u"没有可以传送的文件!"_s;

struct Item
{
    QString path;
    QString name;
    qint64 size = 0;
};

// Failures after which the next file would fail the same way, only later: the server
// is gone, refuses us or is full, so the rest of the batch is not tried.
bool endsTheBatch(StoreError kind)
{
    switch (kind) {
    case StoreError::BadSettings:
    case StoreError::ConnectFailed:
    case StoreError::LoginRefused:
    case StoreError::TlsFailed:
    case StoreError::TimedOut:
    case StoreError::StoreFull:
        return true;
    default:
        return false;
    }
}
} // namespace

int BatchStore::run(const QStringList &localPaths, int startTime)
{
    OperationContext &c = m_context;
    BatchSummary summary;
    for (const auto &[name, reason] : std::as_const(m_refused))
        summary.notStored(name, reason);
    QList<Item> items;
    qint64 batchBytes = 0;
    // A look at each file, which a stalled network mount can hold for long: off the window.
    (void)c.offWindow([&] {
        for (const QString &path : localPaths) {
            const QFileInfo local(path);
            const QString name = local.fileName().isEmpty() ? path : local.fileName();
            // As for one file: a hidden file counts as missing, as a folder does.
            if (!local.isFile() || local.isHidden()) {
                summary.notStored(name, NoFile);
                continue;
            }
            if (Status allowed = FileNameCheck::newName(name); !allowed) {
                summary.notStored(name, allowed.message());
                continue;
            }
            items.append({path, name, local.size()});
            batchBytes += local.size();
        }
        return true;
    });

    // Nothing left to send (every file missing or refused): no busy window, only the summary.
    const bool sending = !items.isEmpty();
    if (sending)
        c.window.showBusy();
    QString stopReason;
    if (sending) {
        if (Status opened = c.offWindow([&c] { return c.store.open(); }); !opened)
            stopReason = opened.message();
    }

    // The batch's names are claimed together, held until the batch ends: a name another
    // window or teacher is storing or renaming onto is taken, as a stored one is.
    NameClaim claim(c.connection);
    if (sending && stopReason.isEmpty()) {
        QStringList names;
        for (const Item &item : std::as_const(items))
            names << item.name;
        if (const Outcome<QSet<QString>> held = claim.take(names); !held)
            stopReason = held.message();
    }
    // One look at what the store holds instead of one before each file: with the names
    // claimed, a name free now stays free for this batch among the program's copies (the
    // store still looks once more right before each rename). A store that cannot list
    // leaves the look to each file.
    std::optional<QSet<QString>> present;
    if (sending && stopReason.isEmpty() && items.size() > 1) {
        if (Outcome<QSet<QString>> listed = c.offWindow([&c] { return c.store.names(); }))
            present = std::move(listed.value());
    }

    FileStore &store = c.store;
    qint64 bytesBefore = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        if (!stopReason.isEmpty()) {
            summary.notStored(item.name, stopReason);
            continue;
        }
        if (!claim.holds(item.name)) {
            summary.notStored(item.name, NameTaken);
            bytesBefore += item.size;
            continue;
        }
        c.window.setBusyStep(OperationMessages::batchStep(summary.storedCount(), items.size(),
                                                         item.name));
        // The exists test and the upload run together, so the cancel button stays for both.
        if (present && present->contains(item.name)) {
            summary.notStored(item.name, NameTaken);
            bytesBefore += item.size;
            continue;
        }
        const bool looked = present.has_value();
        const Status put = c.window.runTransfer(
            [&store, &item, looked, before = bytesBefore, batchBytes](const TransferControl &control) -> Status {
                const Outcome<bool> taken = looked ? Outcome<bool>(false) : store.exists(item.name);
                if (!taken)
                    return taken.failure();
                if (taken.value())
                    return storeFailure(StoreError::AlreadyExists, NameTaken);
                TransferControl file;
                file.cancel = control.cancel;
                file.progress = [&control, before, batchBytes](qint64 done, qint64) {
                    control.report(before + done, batchBytes);
                };
                return store.put(item.path, item.name, file);
            });
        bytesBefore += item.size;
        if (!put) {
            const StoreError kind = storeErrorOf(put.failure());
            if (kind == StoreError::Cancelled) {
                // The store removed the file's temporary; nothing of it is left.
                stopReason = OperationMessages::batchCancelled();
                summary.notStored(item.name, stopReason);
                continue;
            }
            summary.notStored(item.name, kind == StoreError::AlreadyExists ? NameTaken : put.message());
            if (endsTheBatch(kind))
                stopReason = OperationMessages::batchStopped(put.message());
            continue;
        }

        const FileRecord record = FileRecordBuilder::build(
            item.name, item.size,
            StoreTarget{c.settings.AccountName, c.settings.ServerUploadPath, m_target.folderName,
                        m_target.nodePath, m_target.note, c.clock.today()});
        const Outcome<int> written = FileTable(c.connection).insert(record, m_target.folderIad);
        if (!written || written.value() < 1) {
            // No record without its file: the upload goes again.
            const Status removed = c.offWindow([&c, &item] { return c.store.remove(item.name); });
            summary.notStored(item.name, OperationMessages::storeNotRecorded(
                                             written ? QString() : written.message(),
                                             m_target.folderText,
                                             removed ? QString() : removed.message()));
            // With the folder gone, no later file could be recorded either.
            if (written)
                stopReason = OperationMessages::storeFolderGone(m_target.folderText);
            continue;
        }
        summary.stored();
    }
    if (sending) {
        c.store.close();
        c.window.setBusyStep({});
        c.window.hideBusy();
    }

    c.tellCaptioned(summary.text(c.secondsSince(startTime)),
                    summary.allStored() ? MessageIcon::Information : MessageIcon::Warning);
    if (summary.storedCount() > 0 && c.window.text1() == m_target.note)
        c.window.setText1(u""_s); // a note typed meanwhile is for the next files
    return summary.storedCount();
}

#include "operations/BatchStore.h"

#include "base/Clock.h"
#include "base/Settings.h"
#include "library/FileRecordBuilder.h"
#include "library/FileTable.h"
#include "library/LibraryTransaction.h"
#include "library/NameClaim.h"
#include "operations/BatchLanes.h"
#include "operations/BatchSummary.h"
#include "operations/MainWindowPort.h"
#include "operations/OperationContext.h"
#include "operations/OperationMessages.h"
#include "operations/RecordWriter.h"
#include "store/FileNameCheck.h"
#include "store/FileStore.h"
#include "store/StoreError.h"

#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString NameTaken = u"此文件已存在，请您换名后存储！"_s;
const QString NoFile = u"没有可以传送的文件!"_s;
// A group of a batch: this many files at most, and past this many bytes no file more
// than one per lane, so a record never waits long for its group.
constexpr qsizetype GroupFiles = 20;
constexpr qint64 GroupBytes = 64 * 1024 * 1024;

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

QHash<qsizetype, QString> BatchStore::recordGroup(const QList<BatchLanes::File> &group,
                                                  QString &stopReason)
{
    OperationContext &c = m_context;
    QList<qsizetype> uploaded;
    for (qsizetype i = 0; i < group.size(); ++i) {
        if (group.at(i).tried && group.at(i).result)
            uploaded << i;
    }
    if (uploaded.isEmpty())
        return {};
    // Each record only after its upload, and the group's in one transaction: the commits
    // of a batch cost a group's, not a file's. On the writer's connection and thread, so a
    // database server far away does not hold the window.
    QList<FileRecord> records;
    for (qsizetype i : std::as_const(uploaded)) {
        const BatchLanes::File &file = group.at(i);
        records << FileRecordBuilder::build(
            file.name, file.size,
            StoreTarget{c.settings.AccountName, c.settings.ServerUploadPath, m_target.folderName,
                        m_target.nodePath, m_target.note, c.clock.today()});
    }
    bool folderGone = false;
    const qint64 folderIad = m_target.folderIad;
    const QString goneMessage = OperationMessages::storeFolderGone(m_target.folderText);
    const Status written = m_writer->run([&](LibraryConnection &connection) -> Status {
        LibraryTransaction transaction(connection);
        Status done = transaction.begun();
        FileTable files(connection);
        for (const FileRecord &record : std::as_const(records)) {
            if (!done)
                break;
            const Outcome<int> row = files.insert(record, folderIad);
            if (!row) {
                done = row.failure();
            } else if (row.value() < 1) {
                folderGone = true;
                done = Failure{goneMessage, 0};
            }
        }
        if (done)
            done = transaction.commit();
        return done;
    });
    if (written)
        return {};
    // No record without its file: the group's uploads go again.
    QHash<qsizetype, QString> reasons;
    for (qsizetype i : std::as_const(uploaded)) {
        const QString name = group.at(i).name;
        const Status removed = c.offWindow([&c, &name] { return c.store.remove(name); });
        reasons.insert(i, OperationMessages::storeNotRecorded(
                              folderGone ? QString() : written.message(), m_target.folderText,
                              removed ? QString() : removed.message()));
    }
    // With the folder gone, no later file could be recorded either.
    if (folderGone)
        stopReason = OperationMessages::storeFolderGone(m_target.folderText);
    return reasons;
}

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

    RecordWriter writer(c.settings);
    m_writer = &writer;
    BatchLanes lanes(c.store, c.store.transferLanes(),
                     [](const Failure &failure) { return endsTheBatch(storeErrorOf(failure)); });
    qint64 bytesBefore = 0;
    qsizetype at = 0;
    while (at < items.size()) {
        if (!stopReason.isEmpty()) {
            summary.notStored(items.at(at++).name, stopReason);
            continue;
        }
        // The next group: its files travel over the lanes together and are recorded in one
        // transaction. A name another copy holds, or the store already has, is taken at once.
        const qsizetype first = at;
        QList<BatchLanes::File> group;
        QHash<qsizetype, qsizetype> inGroup; // item -> its place in the group
        qint64 groupBytes = 0;
        while (at < items.size() &&
               (group.size() < lanes.lanes() ||
                (group.size() < GroupFiles && groupBytes < GroupBytes))) {
            const Item &item = items.at(at);
            if (claim.holds(item.name) && !(present && present->contains(item.name))) {
                inGroup.insert(at, group.size());
                group.append({item.path, item.name, item.size, !present.has_value(), false, {}});
                groupBytes += item.size;
            }
            ++at;
        }
        if (!group.isEmpty()) {
            c.window.setBusyStep(OperationMessages::batchStep(summary.storedCount(), items.size(),
                                                             group.first().name));
            // The busy window's line follows the files while the group travels (the window's
            // event loop runs meanwhile); the counts are the lanes' own.
            QTimer follow;
            follow.setInterval(200);
            const int storedBefore = summary.storedCount();
            QObject::connect(&follow, &QTimer::timeout, &follow, [&] {
                const qsizetype last = std::clamp<qsizetype>(lanes.lastTaken(), 0, group.size() - 1);
                c.window.setBusyStep(OperationMessages::batchStep(
                    storedBefore + lanes.sentInGroup(), items.size(), group.at(last).name));
            });
            follow.start();
            (void)c.window.runTransfer([&](const TransferControl &control) {
                lanes.run(group, control, bytesBefore, batchBytes);
                return Status{};
            });
            follow.stop();
        }
        for (qsizetype i = first; i < at; ++i)
            bytesBefore += items.at(i).size;
        const QHash<qsizetype, QString> unrecorded = recordGroup(group, stopReason);

        // What the group did, told in the order the files were picked.
        QString groupStop;
        for (const BatchLanes::File &file : std::as_const(group)) {
            if (!file.tried || file.result)
                continue;
            const StoreError kind = storeErrorOf(file.result.failure());
            if (kind == StoreError::Cancelled)
                groupStop = OperationMessages::batchCancelled();
            else if (endsTheBatch(kind) && groupStop.isEmpty())
                groupStop = OperationMessages::batchStopped(file.result.message());
        }
        for (qsizetype i = first; i < at; ++i) {
            const auto place = inGroup.constFind(i);
            if (place == inGroup.cend()) {
                summary.notStored(items.at(i).name, NameTaken);
                continue;
            }
            const BatchLanes::File &file = group.at(*place);
            if (!file.tried) {
                summary.notStored(file.name, groupStop);
            } else if (!file.result) {
                const StoreError kind = storeErrorOf(file.result.failure());
                // A cancelled file's temporary was removed by the store; nothing of it is left.
                summary.notStored(file.name, kind == StoreError::Cancelled
                                                 ? OperationMessages::batchCancelled()
                                             : kind == StoreError::AlreadyExists
                                                 ? NameTaken
                                                 : file.result.message());
            } else if (unrecorded.contains(*place)) {
                summary.notStored(file.name, unrecorded.value(*place));
            } else {
                summary.stored();
            }
        }
        if (!groupStop.isEmpty())
            stopReason = groupStop;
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

/*
 * Takes one save through its steps: claim the name, check the owner, let the kit write a local
 * file, let the store replace the kept file with it. run() returns the first failure, so the store
 * is not touched unless all earlier steps succeeded. The two slow steps wait in local event loops,
 * which keep painting and the kit's signals going.
 */
#include "viewer/document/SaveBack.h"

#include "library/FileTable.h"
#include "library/NameClaim.h"
#include "store/FileStore.h"
#include "viewer/document/DocumentKind.h"
#include "viewer/document/DocumentMessages.h"
#include "viewer/document/OfficeKit.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

SaveBack::SaveBack(OfficeKit &kit, const SaveBackTarget &target) : m_kit(kit), m_target(target) {}

Status SaveBack::run(const QString &localPath)
{
    if (!m_target.connection || m_target.account.isEmpty() || m_target.fileName.isEmpty())
        return Failure{DocumentMessages::noAccess(), NoAccess};
    // Held from the owner check to the store's rename: no other window or teacher renames,
    // deletes or stores onto the file in between, so the save lands on the file it owns.
    NameClaim claim(*m_target.connection);
    // Three outcomes: an error while claiming, false when the name is held elsewhere, true when it
    // is ours.
    const Outcome<bool> claimed = claim.takeAll({m_target.fileName});
    if (!claimed)
        return Failure{DocumentMessages::ownershipUnknown(claimed.message())};
    if (!claimed.value())
        return Failure{DocumentMessages::saveNameHeld(m_target.fileName)};
    if (Status owner = checkOwner(); !owner)
        return owner;
    if (Status local = writeLocal(localPath); !local)
        return local;
    return writeToStore(localPath);
}

Status SaveBack::checkOwner()
{
    const Outcome<bool> owns =
        FileTable(*m_target.connection).ownsOriginal(m_target.account, m_target.fileName);
    if (!owns)
        return Failure{DocumentMessages::ownershipUnknown(owns.message())};
    if (!owns.value())
        return Failure{DocumentMessages::noAccess(), NoAccess};
    return {};
}

Status SaveBack::writeLocal(const QString &localPath)
{
    const quint32 request = m_kit.save(localPath, DocumentKind::saveFormat(m_target.fileName));
    QEventLoop loop;
    std::optional<Status> result;
    // The loop is the context object, so both connections end with it and the lambdas cannot run
    // after the locals they refer to are gone.
    QObject::connect(&m_kit, &OfficeKit::saved, &loop,
                     [&](quint32 answered, bool ok, const QString &) {
                         // saved() is emitted for every save of the shared kit; only our own
                         // number ends the wait.
                         if (answered != request)
                             return;
                         result = ok ? Status{}
                                     : Status{Failure{DocumentMessages::saveFormatFailed(
                                           m_target.fileName)}};
                         loop.quit();
                     });
    QObject::connect(&m_kit, &OfficeKit::stopped, &loop, [&] {
        result = Failure{DocumentMessages::saveKitStopped()};
        loop.quit();
    });
    loop.exec();
    return *result;
}

Status SaveBack::writeToStore(const QString &localPath)
{
    FileStore *store = m_target.store;
    if (!store)
        return Failure{DocumentMessages::saveStoreFailed(m_target.fileName, {})};
    // The transfer runs off the window thread; the window keeps painting meanwhile.
    QFutureWatcher<Status> watcher;
    QEventLoop loop;
    // Connected before setFuture(), so the end of a very quick transfer is not missed.
    QObject::connect(&watcher, &QFutureWatcher<Status>::finished, &loop, &QEventLoop::quit);
    const QString name = m_target.fileName;
    // Path and name are captured as copies for the worker thread.
    watcher.setFuture(QtConcurrent::run([store, localPath, name] {
        return store->replace(localPath, name);
    }));
    if (!watcher.isFinished())
        loop.exec();
    const Status stored = watcher.result();
    if (!stored)
        return Failure{DocumentMessages::saveStoreFailed(name, stored.message())};
    return {};
}

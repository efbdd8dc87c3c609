#include "operations/BatchLanes.h"

#include "store/FileStore.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QLoggingCategory>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcBatch, "vat.operations.batch")

// What a server that takes no further session answers a new login with (421 at its
// greeting, or a refused USER/PASS), told apart from a file's own failure by coming at a
// lane's first put while other lanes go on.
bool refusedLogin(const Failure &failure)
{
    const StoreError kind = storeErrorOf(failure);
    return kind == StoreError::LoginRefused || kind == StoreError::ConnectFailed;
}
} // namespace

BatchLanes::BatchLanes(FileStore &store, int lanes, EndsTheBatch ends)
    : m_store(store), m_lanes(std::max(1, lanes)), m_ends(std::move(ends))
{
}

Status BatchLanes::putOne(const File &file, const TransferControl &control)
{
    if (file.lookFirst) {
        const Outcome<bool> taken = m_store.exists(file.name);
        if (!taken)
            return taken.failure();
        if (taken.value())
            return storeFailure(StoreError::AlreadyExists, StoreMessages::alreadyExists(file.name));
    }
    return m_store.put(file.path, file.name, control);
}

void BatchLanes::run(QList<File> &files, const TransferControl &control, qint64 before,
                     qint64 batchBytes)
{
    std::mutex mutex; // the queue, the stop and what was reported
    std::deque<qsizetype> queue;
    for (qsizetype i = 0; i < files.size(); ++i)
        queue.push_back(i);
    bool stop = false;
    int alive = 0; // lanes still taking files
    std::vector<std::atomic<qint64>> sent(std::size_t(files.size()));
    qint64 reported = -1;
    // Under the lock, so the caller's progress is called by one lane at a time.
    auto report = [&] {
        qint64 sum = before;
        for (const std::atomic<qint64> &bytes : sent)
            sum += bytes.load(std::memory_order_relaxed);
        const std::lock_guard lock(mutex);
        if (sum > reported) {
            reported = sum;
            control.report(sum, batchBytes);
        }
    };

    auto lane = [&] {
        bool firstPut = true;
        for (;;) {
            qsizetype i = 0;
            {
                const std::lock_guard lock(mutex);
                if (stop || queue.empty())
                    return;
                i = queue.front();
                queue.pop_front();
                m_lastTaken.store(i);
            }
            File &file = files[i];
            TransferControl one;
            one.cancel = control.cancel;
            one.progress = [&sent, &report, i](qint64 done, qint64) {
                sent[std::size_t(i)].store(done, std::memory_order_relaxed);
                report();
            };
            const Status result = putOne(file, one);
            const std::lock_guard lock(mutex);
            // Which lane keeps the connection already logged in is chance: a lane whose
            // first login is refused while others go on leaves its file to them.
            if (!result && firstPut && alive > 1 && refusedLogin(result.failure())) {
                --alive;
                m_lanes.store(alive);
                qCInfo(lcBatch) << "the server refused a further login; the batch goes on over"
                                << alive << "connections";
                sent[std::size_t(i)].store(0, std::memory_order_relaxed);
                queue.push_front(i);
                return;
            }
            firstPut = false;
            file.tried = true;
            file.result = result;
            if (result)
                ++m_sent;
            if (!result && (storeErrorOf(result.failure()) == StoreError::Cancelled ||
                            m_ends(result.failure())))
                stop = true;
        }
    };

    m_sent.store(0);
    m_lastTaken.store(0);
    const int count = int(std::min<qsizetype>(m_lanes.load(), files.size()));
    alive = count;
    std::vector<std::thread> others;
    for (int other = 1; other < count; ++other)
        others.emplace_back(lane);
    lane();
    for (std::thread &other : others)
        other.join();
}

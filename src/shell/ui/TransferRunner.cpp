#include "shell/ui/TransferRunner.h"

#include "shell/ui/ForBar.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {
Q_LOGGING_CATEGORY(lcRunner, "vat.shell.transfer")
}

Status TransferRunner::run(const Job &job, ForBar *bar)
{
    std::atomic<bool> cancel{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    TransferControl control;
    control.cancel = &cancel;
    // The worker only stores numbers; the window reads them on its own timer, so a
    // fast transfer cannot flood the event queue.
    control.progress = [&done, &total](qint64 d, qint64 t) {
        done.store(d, std::memory_order_relaxed);
        total.store(t, std::memory_order_relaxed);
    };

    QPointer<ForBar> shown(bar);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (shown)
            shown->setProgress(done.load(), total.load());
    });
    QMetaObject::Connection onCancel;
    if (shown) {
        shown->setCancellable(true);
        onCancel = QObject::connect(shown, &ForBar::cancelRequested, &loop,
                                    [&cancel] { cancel.store(true); });
    }
    poll.start();

    Status result;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::thread worker([&] {
        Status outcome = job(control);
        {
            std::lock_guard lock(mutex);
            result = std::move(outcome);
            finished = true;
        }
        ended.notify_all();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    {
        // Left before the job ended: the program is quitting. Stop the job and give it
        // a few seconds; one that will not stop must not hold the program.
        std::unique_lock lock(mutex);
        if (!finished) {
            cancel.store(true);
            if (!ended.wait_for(lock, QuitGrace, [&finished] { return finished; })) {
                qCCritical(lcRunner) << "a store call did not stop when the program quit";
                std::_Exit(EXIT_FAILURE);
            }
        }
    }
    worker.join();

    poll.stop();
    if (shown) {
        QObject::disconnect(onCancel);
        shown->setProgress(done.load(), total.load());
        shown->setCancellable(false);
    }
    return result;
}

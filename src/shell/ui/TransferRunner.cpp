#include "shell/ui/TransferRunner.h"

#include "shell/ui/ForBar.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <thread>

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
    std::thread worker([&] {
        result = job(control);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    poll.stop();
    if (shown) {
        QObject::disconnect(onCancel);
        shown->setProgress(done.load(), total.load());
        shown->setCancellable(false);
    }
    return result;
}

#pragma once
// What the caller of a transfer hands in: where to report progress and how to cancel.

#include <QtGlobal>

#include <atomic>
#include <functional>

struct TransferControl
{
    // Called on the transferring thread with the bytes moved so far and the size
    // (0 while the size is unknown). Keep it quick: it runs inside the transfer.
    std::function<void(qint64 done, qint64 total)> progress;
    // Set from any thread to stop the transfer; it then fails with StoreError::Cancelled.
    const std::atomic<bool> *cancel = nullptr;

    bool cancelRequested() const { return cancel && cancel->load(std::memory_order_relaxed); }
    void report(qint64 done, qint64 total) const
    {
        if (progress)
            progress(done, total);
    }
};

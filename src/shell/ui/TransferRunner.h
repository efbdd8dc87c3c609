#pragma once
// Runs one transfer on a worker thread and waits for it in a local event loop,
// so the windows keep painting; progress goes to the busy window, whose cancel
// button stops the transfer.

#include "base/Outcome.h"
#include "store/TransferControl.h"

#include <chrono>
#include <functional>

class ForBar;

class TransferRunner
{
public:
    using Job = std::function<Status(const TransferControl &)>;
    // How long a quitting program waits for a job it has cancelled.
    static constexpr std::chrono::seconds QuitGrace{5};
    // The bar may be null (no progress shown). Returns the job's own result. When the
    // program quits meanwhile, the job is cancelled and waited for QuitGrace at most.
    static Status run(const Job &job, ForBar *bar);
};

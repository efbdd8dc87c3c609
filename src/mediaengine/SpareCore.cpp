#include "mediaengine/SpareCore.h"

#include "mediaengine/MpvHandle.h"
#include "mediaengine/MpvTeardown.h"

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct Spare
{
    std::mutex mutex;
    std::condition_variable made;
    MpvHandle core;
    bool making = false;
    bool endingRegistered = false;
    bool ending = false;
};

// Never destroyed: the maker's thread may still run while the process ends.
Spare &spare()
{
    static auto *state = new Spare;
    return *state;
}

// At the program's end the spare is let go like any core, so its threads end (and the end's
// wait for teardowns covers it); a spare still being made is waited for first, briefly.
void releaseAtExit()
{
    Spare &state = spare();
    MpvHandle core;
    {
        std::unique_lock lock(state.mutex);
        state.ending = true;
        state.made.wait_for(lock, std::chrono::milliseconds(500), [&] { return !state.making; });
        core = std::move(state.core);
    }
    core.reset();
}

void make()
{
    MpvHandle core = MpvHandle::makeFresh();
    Spare &state = spare();
    {
        const std::lock_guard lock(state.mutex);
        state.making = false;
        if (!state.ending)
            std::swap(state.core, core);
        state.made.notify_all();
    }
    // made too late for the program's end (or not at all): it goes again
    core.reset();
}

} // namespace

void SpareCore::prepare()
{
    Spare &state = spare();
    {
        const std::lock_guard lock(state.mutex);
        if (state.core || state.making || state.ending)
            return;
        state.making = true;
        if (!state.endingRegistered) {
            state.endingRegistered = true;
            // after the end's wait for teardowns, so it runs before that wait, which then
            // covers the spare's teardown too
            MpvTeardown::awaitAtProgramEnd();
            std::atexit(releaseAtExit);
        }
    }
    // libmpv checks the numeric locale, which is the whole program's: set here, not on the
    // maker's thread beside others reading it
    std::setlocale(LC_NUMERIC, "C");
    try {
        std::thread(make).detach();
    } catch (const std::system_error &) {
        const std::lock_guard lock(state.mutex);
        state.making = false;
    }
}

MpvHandle SpareCore::take()
{
    Spare &state = spare();
    std::unique_lock lock(state.mutex);
    // one under way is nearer than a new one, and two made side by side slow each other
    state.made.wait_for(lock, std::chrono::milliseconds(200), [&] { return !state.making; });
    return std::move(state.core);
}

bool SpareCore::isReady()
{
    Spare &state = spare();
    const std::lock_guard lock(state.mutex);
    return bool(state.core);
}

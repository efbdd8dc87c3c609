#include "mediaengine/MpvTeardown.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What a teardown may take, from its start, before the program's end stops waiting for it:
// a normal one takes a fraction of it, and a closing program still ends well inside 3 s.
constexpr auto cutOff = std::chrono::milliseconds(1500);

struct Teardowns
{
    std::mutex mutex;
    std::condition_variable finished;
    int underWay = 0;
    Clock::time_point lastStart;
    bool awaitedAtExit = false;
};

// Never destroyed: a teardown thread may finish while the process ends.
Teardowns &teardowns()
{
    static auto *state = new Teardowns;
    return *state;
}

void awaitTeardowns(int status)
{
    Teardowns &state = teardowns();
    std::unique_lock lock(state.mutex);
    if (state.finished.wait_until(lock, state.lastStart + cutOff, [&] { return state.underWay == 0; }))
        return;
    // A teardown still inside libmpv (a read the kernel does not give back) may hold the
    // player's locks and memory; running the libraries' finalisers beside it could crash or
    // hang the end. Nothing is left to save but buffered output, so the end skips the rest.
    std::fflush(nullptr);
    std::_Exit(status);
}

void awaitAtExit()
{
#if defined(__GLIBC__)
    // on_exit is told the status the program ends with, which the skip keeps
    on_exit([](int status, void *) { awaitTeardowns(status); }, nullptr);
#else
    std::atexit([] { awaitTeardowns(EXIT_SUCCESS); });
#endif
}

void tearDown(mpv_handle *core, mpv_render_context *render)
{
    mpv_render_context_free(render);
    if (core)
        mpv_terminate_destroy(core);
    Teardowns &state = teardowns();
    const std::lock_guard lock(state.mutex);
    --state.underWay;
    state.finished.notify_all();
}

} // namespace

void MpvTeardown::awaitAtProgramEnd()
{
    Teardowns &state = teardowns();
    const std::lock_guard lock(state.mutex);
    if (!state.awaitedAtExit) {
        state.awaitedAtExit = true;
        awaitAtExit();
    }
}

void MpvTeardown::start(mpv_handle *core, mpv_render_context *render)
{
    if (!core && !render)
        return;
    awaitAtProgramEnd();
    Teardowns &state = teardowns();
    {
        const std::lock_guard lock(state.mutex);
        ++state.underWay;
        state.lastStart = Clock::now();
    }
    // One thread each: a core that is stuck holds up no other. The software renderer has no
    // graphics context, so its context may be freed on any thread, before its core as it must.
    try {
        std::thread(tearDown, core, render).detach();
    } catch (const std::system_error &) {
        // no thread to be had: better the caller waits than the core plays on
        tearDown(core, render);
    }
}

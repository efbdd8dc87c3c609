#pragma once
// Ends libmpv cores off the caller's thread, so closing a player never waits on a stream that
// stalls (a server that stopped answering mid-request, a hung network share). At the
// program's end the teardowns still under way are waited for, but only for a short while.

struct mpv_handle;
struct mpv_render_context;

class MpvTeardown
{
public:
    // Frees the render context, then the core, on a thread of its own, and returns at once.
    // The caller uses neither again and has cleared their callbacks.
    static void start(mpv_handle *core, mpv_render_context *render);
    // Makes the program's end wait for the teardowns under way then (the first start does
    // it too). An end handler registered after this runs before that wait, so the cores it
    // lets go are waited for as well.
    static void awaitAtProgramEnd();
};

#pragma once
// One libmpv player core and its software render context, made and released together. The
// core plays nothing by itself: the owner loads files, reads events and renders frames.
// Releasing never waits for the core to end: that happens on a thread of its own.

struct mpv_handle;
struct mpv_render_context;

class MpvHandle
{
public:
    // A core set up for playing one stream inside a program: no configuration files, scripts,
    // key bindings or terminal of its own, nothing fetched besides the stream. Empty when
    // libmpv cannot start. The spare made ahead when there is one (SpareCore).
    static MpvHandle create();
    // Such a core made now, on any thread; the numeric locale must be "C" already.
    static MpvHandle makeFresh();

    MpvHandle() = default;
    MpvHandle(MpvHandle &&other) noexcept;
    MpvHandle &operator=(MpvHandle &&other) noexcept;
    ~MpvHandle();

    explicit operator bool() const { return m_core != nullptr && m_render != nullptr; }
    mpv_handle *core() const { return m_core; }
    mpv_render_context *render() const { return m_render; }

    // Lets go of the core: no callback runs after it returns, and the core ends playback and
    // its threads in the background (MpvTeardown), however long its stream holds it.
    void reset();

private:
    mpv_handle *m_core = nullptr;
    mpv_render_context *m_render = nullptr;
};

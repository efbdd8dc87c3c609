#pragma once
// One libmpv player core and its software render context, made and released together. The
// core plays nothing by itself: the owner loads files, reads events and renders frames.

#include <memory>

struct mpv_handle;
struct mpv_render_context;

class MpvHandle
{
public:
    // A core set up for playing one stream inside a program: no configuration files, scripts,
    // key bindings or terminal of its own, nothing fetched besides the stream. Empty when
    // libmpv cannot start.
    static MpvHandle create();

    MpvHandle() = default;
    MpvHandle(MpvHandle &&) noexcept = default;
    MpvHandle &operator=(MpvHandle &&) noexcept;
    ~MpvHandle();

    explicit operator bool() const { return m_core != nullptr && m_render != nullptr; }
    mpv_handle *core() const { return m_core.get(); }
    mpv_render_context *render() const { return m_render.get(); }

    // Ends playback and the core's threads; no callback runs after it returns.
    void reset();

private:
    struct CoreDeleter { void operator()(mpv_handle *core) const; };
    struct RenderDeleter { void operator()(mpv_render_context *render) const; };

    // the render context goes first: it must not outlive its core
    std::unique_ptr<mpv_handle, CoreDeleter> m_core;
    std::unique_ptr<mpv_render_context, RenderDeleter> m_render;
};

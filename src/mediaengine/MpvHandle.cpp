#include "mediaengine/MpvHandle.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <clocale>
#include <utility>

namespace {

// Options of a core that plays what it is given and nothing else.
constexpr std::pair<const char *, const char *> coreOptions[] = {
    {"config", "no"},
    {"load-scripts", "no"},
    {"osc", "no"},
    {"ytdl", "no"},
    {"terminal", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"input-terminal", "no"},
    {"load-auto-profiles", "no"},
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
    {"cover-art-auto", "no"},
    {"audio-display", "no"},
    {"load-unsafe-playlists", "no"},
    {"vo", "libmpv"},
    {"hwdec", "no"},
    // without a sound device the picture still plays
    {"audio-fallback-to-null", "yes"},
    {"audio-client-name", "vossfel"},
    // the last picture stays at the end, and the stream can be played again from there
    {"keep-open", "yes"},
    {"idle", "yes"},
    {"pause", "yes"},
    // a seek lands where it was asked, not on the keyframe before
    {"hr-seek", "yes"},
    {"cache", "yes"},
    {"network-timeout", "20"},
};

} // namespace

void MpvHandle::CoreDeleter::operator()(mpv_handle *core) const
{
    mpv_terminate_destroy(core);
}

void MpvHandle::RenderDeleter::operator()(mpv_render_context *render) const
{
    mpv_render_context_free(render);
}

MpvHandle::~MpvHandle()
{
    reset();
}

MpvHandle &MpvHandle::operator=(MpvHandle &&other) noexcept
{
    if (this != &other) {
        reset();
        m_render = std::move(other.m_render);
        m_core = std::move(other.m_core);
    }
    return *this;
}

void MpvHandle::reset()
{
    m_render.reset();
    m_core.reset();
}

MpvHandle MpvHandle::create()
{
    // libmpv reads numbers the C way and refuses to start under another numeric locale
    std::setlocale(LC_NUMERIC, "C");
    MpvHandle handle;
    handle.m_core.reset(mpv_create());
    if (!handle.m_core)
        return {};
    for (const auto &[name, value] : coreOptions)
        mpv_set_option_string(handle.core(), name, value);
    if (mpv_initialize(handle.core()) < 0)
        return {};

    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context *render = nullptr;
    if (mpv_render_context_create(&render, handle.core(), params) < 0)
        return {};
    handle.m_render.reset(render);
    return handle;
}

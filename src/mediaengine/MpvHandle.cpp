#include "mediaengine/MpvHandle.h"

#include "mediaengine/MpvTeardown.h"
#include "mediaengine/SpareCore.h"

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
    // the built-in statistics page and console: a Lua interpreter each, started with every core
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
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
    // The desktop's sound outputs only: SDL's and JACK's probes can stall for good on a
    // machine without them (seen: a core asleep in SDL's audio start), holding the picture.
    {"ao", "pipewire,pulse,alsa"},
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

MpvHandle::MpvHandle(MpvHandle &&other) noexcept
    : m_core(std::exchange(other.m_core, nullptr)), m_render(std::exchange(other.m_render, nullptr))
{
}

MpvHandle::~MpvHandle()
{
    reset();
}

MpvHandle &MpvHandle::operator=(MpvHandle &&other) noexcept
{
    if (this != &other) {
        reset();
        m_core = std::exchange(other.m_core, nullptr);
        m_render = std::exchange(other.m_render, nullptr);
    }
    return *this;
}

void MpvHandle::reset()
{
    // Both setters take the lock their callback runs under: once they return, no callback is
    // running or will run, so the owner may go while the core still ends.
    if (m_render)
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    if (m_core)
        mpv_set_wakeup_callback(m_core, nullptr, nullptr);
    MpvTeardown::start(std::exchange(m_core, nullptr), std::exchange(m_render, nullptr));
}

MpvHandle MpvHandle::create()
{
    if (MpvHandle spare = SpareCore::take())
        return spare;
    // libmpv reads numbers the C way and refuses to start under another numeric locale
    std::setlocale(LC_NUMERIC, "C");
    return makeFresh();
}

MpvHandle MpvHandle::makeFresh()
{
    MpvHandle handle;
    handle.m_core = mpv_create();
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
    if (mpv_render_context_create(&handle.m_render, handle.core(), params) < 0)
        return {};
    return handle;
}

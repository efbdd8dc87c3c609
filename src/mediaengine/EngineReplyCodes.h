#pragma once
// The codes libmpv's answers to the engine arrive with: a change of a property it watches, the
// reply to a load or to a question asked without waiting.

#include <mpv/client.h>

#include <QtGlobal>

namespace EngineReplyCodes {

// What the engine watches, by the code each change arrives with.
enum Watched : quint64 {
    TimePos = 1,
    Duration,
    Seekable,
    PausedForCache,
    EofReached,
    CacheState,
    VideoWidth,
    VideoHeight,
    FileSize,
    StoredWidth,
    StoredHeight,
    StoredPixelAspect,
};

struct WatchedProperty
{
    Watched code;
    const char *name;
    mpv_format format;
};

inline constexpr WatchedProperty watchedProperties[] = {
    {TimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {Duration, "duration", MPV_FORMAT_DOUBLE},
    {Seekable, "seekable", MPV_FORMAT_FLAG},
    {PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
    {EofReached, "eof-reached", MPV_FORMAT_FLAG},
    {CacheState, "demuxer-cache-state", MPV_FORMAT_NODE},
    {VideoWidth, "dwidth", MPV_FORMAT_INT64},
    {VideoHeight, "dheight", MPV_FORMAT_INT64},
    {FileSize, "file-size", MPV_FORMAT_INT64},
    // known before the first picture, unlike the display size above
    {StoredWidth, "width", MPV_FORMAT_INT64},
    {StoredHeight, "height", MPV_FORMAT_INT64},
    {StoredPixelAspect, "current-tracks/video/demux-par", MPV_FORMAT_DOUBLE},
};

// Replies to loading a source carry this plus the load's number.
inline constexpr quint64 LoadReply = quint64(1) << 32;
// Replies telling how far the stream was read at its end: this plus the load's number.
inline constexpr quint64 EndReply = quint64(2) << 32;

} // namespace EngineReplyCodes

// The engine's half that listens: libmpv's events and property changes, read on the engine's
// thread and turned into its state and signals.

#include "mediaengine/MediaEngine.h"

#include "mediaengine/EngineReplyCodes.h"
#include "mediaengine/StreamFailure.h"

#include <mpv/client.h>

#include <QElapsedTimer>
#include <QMetaObject>

#include <cmath>
#include <cstring>

using namespace EngineReplyCodes;

namespace {

double nodeNumber(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_INT64:
        return double(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    default:
        return 0.0;
    }
}

const mpv_node *mapEntry(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::strcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

} // namespace

void MediaEngine::drainEvents()
{
    m_eventsPosted = false;
    takeEvents(0);
}

void MediaEngine::takeEvents(int waitForShapeMs)
{
    if (!m_mpv)
        return;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = m_videoShape.size().isEmpty() ? waitForShapeMs - waited.elapsed() : 0;
        const mpv_event *event = mpv_wait_event(m_mpv.core(), left > 0 ? double(left) / 1000.0 : 0.0);
        if (event->event_id == MPV_EVENT_NONE) {
            if (left > 0)
                continue;
            return;
        }
        switch (event->event_id) {
        case MPV_EVENT_COMMAND_REPLY:
            if (event->reply_userdata == LoadReply + m_loadRequest && event->error >= 0)
                handleLoadReply(*static_cast<const mpv_node *>(event->data));
            break;
        case MPV_EVENT_GET_PROPERTY_REPLY:
            if (event->reply_userdata == EndReply + m_loadRequest && m_fileActive) {
                const auto &read = *static_cast<const mpv_event_property *>(event->data);
                streamEnded(event->error >= 0 && read.format == MPV_FORMAT_INT64 && read.data
                                ? qint64(*static_cast<const int64_t *>(read.data)) : -1);
            }
            break;
        case MPV_EVENT_START_FILE:
            m_lastStartedEntry = static_cast<const mpv_event_start_file *>(event->data)->playlist_entry_id;
            if (m_lastStartedEntry == m_currentEntry)
                m_fileActive = true;
            break;
        case MPV_EVENT_FILE_LOADED:
            if (m_fileActive)
                setStatus(LoadedMedia);
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (m_fileActive && m_status != EndOfMedia) {
                m_started = true;
                if (!m_pausedForCache)
                    setStatus(BufferedMedia);
            }
            break;
        case MPV_EVENT_END_FILE:
            handleEndFile(*static_cast<const mpv_event_end_file *>(event->data));
            break;
        case MPV_EVENT_PROPERTY_CHANGE:
            handleProperty(event->reply_userdata, *static_cast<const mpv_event_property *>(event->data));
            break;
        case MPV_EVENT_SHUTDOWN:
            return;
        default:
            break;
        }
        // a handler above may have torn the engine down (a listener deleting its parent)
        if (!m_mpv)
            return;
    }
}

void MediaEngine::handleLoadReply(const mpv_node &result)
{
    const mpv_node *entry = mapEntry(result, "playlist_entry_id");
    if (!entry || entry->format != MPV_FORMAT_INT64)
        return;
    m_currentEntry = entry->u.int64;
    // the player may have started it before the reply came
    if (m_lastStartedEntry == m_currentEntry)
        m_fileActive = true;
}

void MediaEngine::handleEndFile(const mpv_event_end_file &end)
{
    // an earlier source ended because this one replaced it, or a stop; neither is news
    if (end.playlist_entry_id != m_currentEntry)
        return;
    m_fileActive = false;
    if (end.reason == MPV_END_FILE_REASON_ERROR)
        fail(StreamFailure::fromEngineError(end.error, m_started));
}

void MediaEngine::streamEnded(qint64 bytesRead)
{
    if (m_status == InvalidMedia || m_status == EndOfMedia)
        return;
    // Short of both measures that are known; either alone can be wrong for a whole file: an
    // estimated duration (a VBR MP3), an index read from the file's end (an MP4's moov).
    const bool timeKnown = m_duration > 0;
    const bool bytesKnown = m_fileSize > 0 && bytesRead >= 0;
    const bool timeShort = m_position + qMax<qint64>(1000, m_duration / 50) < m_duration;
    const bool bytesShort = bytesRead + qMax<qint64>(4096, m_fileSize / 100) < m_fileSize;
    if ((timeKnown || bytesKnown) && (!timeKnown || timeShort) && (!bytesKnown || bytesShort))
        fail(StreamFailure::endedShort());
    else
        setStatus(EndOfMedia);
}

void MediaEngine::handleProperty(quint64 code, const mpv_event_property &property)
{
    // what an earlier source reports while the next one is loading is stale
    if (!m_fileActive)
        return;
    const bool present = property.format != MPV_FORMAT_NONE && property.data;
    const auto number = [&]() -> double {
        if (!present)
            return 0.0;
        switch (property.format) {
        case MPV_FORMAT_DOUBLE:
            return *static_cast<const double *>(property.data);
        case MPV_FORMAT_INT64:
            return double(*static_cast<const int64_t *>(property.data));
        default:
            return 0.0;
        }
    };
    const auto flag = [&] {
        return present && property.format == MPV_FORMAT_FLAG && *static_cast<const int *>(property.data) != 0;
    };

    switch (Watched(code)) {
    case TimePos:
        if (present && m_status != InvalidMedia)
            setPositionSeen(qint64(std::llround(qMax(0.0, number()) * 1000.0)));
        break;
    case Duration: {
        const qint64 duration = present ? qint64(std::llround(number() * 1000.0)) : 0;
        if (duration != m_duration) {
            m_duration = duration;
            emit durationChanged(duration);
        }
        break;
    }
    case Seekable:
        if (flag() != m_seekable) {
            m_seekable = flag();
            emit seekableChanged(m_seekable);
        }
        break;
    case PausedForCache:
        m_pausedForCache = flag();
        if (m_status == EndOfMedia || m_status == InvalidMedia)
            break;
        if (m_pausedForCache)
            setStatus(m_started ? StalledMedia : BufferingMedia);
        else if (m_started)
            setStatus(BufferedMedia);
        break;
    case EofReached:
        if (flag() && m_status != InvalidMedia && m_status != EndOfMedia) {
            m_paused = true;
            setState(StoppedState);
            // an interrupted read arrives as the end: how far the bytes reached tells them apart,
            // asked without waiting (the player may be busy on the network)
            if (m_fileSize > 0)
                mpv_get_property_async(m_mpv.core(), EndReply + m_loadRequest, "stream-pos", MPV_FORMAT_INT64);
            else
                streamEnded(-1);
        }
        break;
    case CacheState:
        if (present && property.format == MPV_FORMAT_NODE) {
            const auto &node = *static_cast<const mpv_node *>(property.data);
            // how far into the stream its packets reach, in seconds of media
            if (const mpv_node *end = mapEntry(node, "cache-end"))
                m_cacheEnd = qMax(0.0, nodeNumber(*end));
            for (const char *key : {"eof", "eof-cached"})
                if (const mpv_node *eof = mapEntry(node, key); eof && eof->format == MPV_FORMAT_FLAG)
                    m_streamComplete = m_streamComplete || eof->u.flag != 0;
        }
        break;
    case VideoWidth:
    case VideoHeight:
    case StoredWidth:
    case StoredHeight:
    case StoredPixelAspect: {
        const QSize before = m_videoShape.size();
        const int value = present ? int(number()) : 0;
        switch (Watched(code)) {
        case VideoWidth: m_videoShape.setDisplayWidth(value); break;
        case VideoHeight: m_videoShape.setDisplayHeight(value); break;
        case StoredWidth: m_videoShape.setStoredWidth(value); break;
        case StoredHeight: m_videoShape.setStoredHeight(value); break;
        default: m_videoShape.setPixelAspect(present ? number() : 0.0); break;
        }
        // a picture taken before the size was known, or drawn at one the display size
        // corrects, is drawn (again) at the size now known
        const QSize after = m_videoShape.size();
        if (!after.isEmpty() && after != before) {
            if (!before.isEmpty())
                m_picture.redrawAtNewSize();
            if (!m_renderPosted.exchange(true))
                QMetaObject::invokeMethod(this, &MediaEngine::renderFrame, Qt::QueuedConnection);
        }
        break;
    }
    case FileSize:
        m_fileSize = present ? qint64(number()) : 0;
        break;
    }
    if (m_streamComplete)
        m_shareRead = 1.0;
    else if (m_duration > 0)
        m_shareRead = qMax(m_shareRead, qBound(0.0, m_cacheEnd * 1000.0 / double(m_duration), 1.0));
}

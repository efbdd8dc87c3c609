#include "mediaengine/MediaEngine.h"

#include "mediaengine/StreamFailure.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QMetaObject>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// What the engine watches, by the reply code each change arrives with.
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
};

// Replies to loading a source carry this plus the load's number.
constexpr quint64 LoadReply = quint64(1) << 32;
// Replies telling how far the stream was read at its end: this plus the load's number.
constexpr quint64 EndReply = quint64(2) << 32;

// Pictures wider than this are drawn smaller: the screen shows no more, and drawing costs.
constexpr int widestPicture = 1920;

// A picture in memory as the software renderer wants it: 64-byte aligned rows of R, G, B, pad.
QImage alignedImage(QSize size)
{
    const qsizetype stride = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
    void *bits = std::aligned_alloc(64, size_t(stride * size.height()));
    if (!bits)
        return {};
    return QImage(static_cast<uchar *>(bits), size.width(), size.height(), stride,
                  QImage::Format_RGBX8888, [](void *p) { std::free(p); }, bits);
}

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

bool schemeAllowed(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == u"file" || scheme == u"http" || scheme == u"https";
}

} // namespace

MediaEngine::MediaEngine(QObject *parent) : QObject(parent), m_mpv(MpvHandle::create())
{
    if (!m_mpv)
        return;
    mpv_handle *core = m_mpv.core();
    mpv_observe_property(core, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(core, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(core, Seekable, "seekable", MPV_FORMAT_FLAG);
    mpv_observe_property(core, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(core, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(core, CacheState, "demuxer-cache-state", MPV_FORMAT_NODE);
    mpv_observe_property(core, VideoWidth, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(core, VideoHeight, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(core, FileSize, "file-size", MPV_FORMAT_INT64);

    mpv_set_wakeup_callback(core, [](void *self) {
        auto *engine = static_cast<MediaEngine *>(self);
        if (!engine->m_eventsPosted.exchange(true))
            QMetaObject::invokeMethod(engine, &MediaEngine::drainEvents, Qt::QueuedConnection);
    }, this);
    mpv_render_context_set_update_callback(m_mpv.render(), [](void *self) {
        auto *engine = static_cast<MediaEngine *>(self);
        if (!engine->m_renderPosted.exchange(true))
            QMetaObject::invokeMethod(engine, &MediaEngine::renderFrame, Qt::QueuedConnection);
    }, this);
    applyVolume();
}

MediaEngine::~MediaEngine()
{
    // no callback of the player's runs once its core is gone
    m_mpv.reset();
}

void MediaEngine::command(std::initializer_list<const char *> args, quint64 reply)
{
    if (!m_mpv)
        return;
    const char *argv[8] = {};
    size_t i = 0;
    for (const char *arg : args)
        if (i < std::size(argv) - 1)
            argv[i++] = arg;
    // the reply is not waited for: a busy stream never holds the caller
    mpv_command_async(m_mpv.core(), reply, argv);
}

void MediaEngine::setFlag(const char *name, bool value)
{
    if (!m_mpv)
        return;
    int flag = value ? 1 : 0;
    mpv_set_property_async(m_mpv.core(), 0, name, MPV_FORMAT_FLAG, &flag);
}

void MediaEngine::resetStream()
{
    m_started = false;
    m_pausedForCache = false;
    m_cacheEnd = 0.0;
    m_fileSize = 0;
    m_shareRead = 0.0;
    m_streamComplete = false;
    m_videoSize = {};
    m_framesShown = 0;
    m_error.clear();
    if (!m_frame.isNull()) {
        m_frame = {};
        emit frameChanged();
    }
    setPositionSeen(0);
    if (m_duration != 0) {
        m_duration = 0;
        emit durationChanged(0);
    }
    if (m_seekable) {
        m_seekable = false;
        emit seekableChanged(false);
    }
}

void MediaEngine::setSource(const QUrl &source)
{
    const bool changed = source != m_source;
    m_source = source;
    m_paused = true;
    setFlag("pause", true);
    setState(StoppedState);
    resetStream();
    if (changed)
        emit sourceChanged();

    // whatever the player says of an earlier source from now on is stale
    m_currentEntry = -1;
    m_fileActive = false;
    if (source.isEmpty()) {
        command({"stop"});
        setStatus(NoMedia);
        return;
    }
    if (!m_mpv) {
        fail(StreamFailure::engineMissing());
        return;
    }
    if (!schemeAllowed(source)) {
        command({"stop"});
        fail(StreamFailure::unsupportedAddress());
        return;
    }
    const QByteArray target = source.isLocalFile() ? source.toLocalFile().toUtf8()
                                                   : source.toEncoded(QUrl::FullyEncoded);
    setStatus(LoadingMedia);
    // the reply names the playlist entry that is this source: its events are told by it
    ++m_loadRequest;
    command({"loadfile", target.constData(), "replace"}, LoadReply + m_loadRequest);
}

void MediaEngine::play()
{
    if (m_source.isEmpty() || m_status == InvalidMedia)
        return;
    if (m_status == EndOfMedia) {
        command({"seek", "0", "absolute+exact"});
        setStatus(m_started ? BufferedMedia : LoadedMedia);
    }
    m_paused = false;
    setFlag("pause", false);
    setState(PlayingState);
}

void MediaEngine::pause()
{
    if (m_source.isEmpty() || m_status == InvalidMedia)
        return;
    m_paused = true;
    setFlag("pause", true);
    setState(PausedState);
}

void MediaEngine::stop()
{
    if (m_state == StoppedState)
        return;
    m_paused = true;
    setFlag("pause", true);
    if (m_status != InvalidMedia && m_status != NoMedia) {
        command({"seek", "0", "absolute+exact"});
        setPositionSeen(0);
    }
    setState(StoppedState);
}

void MediaEngine::setPosition(qint64 milliseconds)
{
    const QByteArray seconds = QByteArray::number(double(qMax<qint64>(0, milliseconds)) / 1000.0, 'f', 3);
    command({"seek", seconds.constData(), "absolute+exact"});
    if (m_status == EndOfMedia)
        setStatus(BufferedMedia);
}

void MediaEngine::setVolume(float volume)
{
    volume = qBound(0.0f, volume, 1.0f);
    if (qFuzzyCompare(volume, m_volume))
        return;
    m_volume = volume;
    applyVolume();
    emit volumeChanged();
}

void MediaEngine::applyVolume()
{
    if (!m_mpv)
        return;
    // libmpv's volume is cubic; what a listener hears follows the cube of it
    double level = std::cbrt(double(m_volume)) * 100.0;
    mpv_set_property_async(m_mpv.core(), 0, "volume", MPV_FORMAT_DOUBLE, &level);
}

void MediaEngine::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    setFlag("mute", muted);
    emit mutedChanged(muted);
}

double MediaEngine::secondsAhead() const
{
    const double position = double(m_position) / 1000.0;
    const double ahead = qMax(0.0, m_cacheEnd - position);
    // it can hold no more than what is left of the stream
    return m_duration > 0 ? qMin(ahead, qMax(0.0, double(m_duration) / 1000.0 - position)) : ahead;
}

void MediaEngine::setState(PlaybackState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit playbackStateChanged(state);
}

void MediaEngine::setStatus(MediaStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit mediaStatusChanged(status);
}

void MediaEngine::setPositionSeen(qint64 position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged(position);
}

void MediaEngine::fail(const QString &message)
{
    m_error = message;
    m_paused = true;
    setFlag("pause", true);
    setState(StoppedState);
    setStatus(InvalidMedia);
    emit errorOccurred(message);
}

void MediaEngine::drainEvents()
{
    m_eventsPosted = false;
    if (!m_mpv)
        return;
    for (;;) {
        const mpv_event *event = mpv_wait_event(m_mpv.core(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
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
        m_videoSize.setWidth(int(number()));
        break;
    case VideoHeight:
        m_videoSize.setHeight(int(number()));
        break;
    case FileSize:
        m_fileSize = present ? qint64(number()) : 0;
        break;
    }
    if (m_streamComplete)
        m_shareRead = 1.0;
    else if (m_duration > 0)
        m_shareRead = qMax(m_shareRead, qBound(0.0, m_cacheEnd * 1000.0 / double(m_duration), 1.0));
}

void MediaEngine::renderFrame()
{
    m_renderPosted = false;
    if (!m_mpv)
        return;
    const uint64_t flags = mpv_render_context_update(m_mpv.render());
    if (!(flags & MPV_RENDER_UPDATE_FRAME))
        return;
    QSize size = m_videoSize.isValid() && !m_videoSize.isEmpty() ? m_videoSize : QSize(320, 240);
    if (size.width() > widestPicture)
        size = QSize(widestPicture, qMax(1, int(qint64(size.height()) * widestPicture / size.width())));
    // a picture still held elsewhere (on screen, in a texture being made) is left alone
    if (m_back.size() != size || !m_back.isDetached())
        m_back = alignedImage(size);
    if (m_back.isNull())
        return;

    int target[2] = {size.width(), size.height()};
    char format[] = "rgb0";
    size_t stride = size_t(m_back.bytesPerLine());
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, target},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, m_back.bits()},
        // never wait on this thread for a picture's moment
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(m_mpv.render(), params) < 0)
        return;
    mpv_render_context_report_swap(m_mpv.render());
    // the renderer leaves the pad byte undefined; as RGBX it must read as opaque, or a grab of
    // the picture (a screen recorder, a remote desktop) sees it as transparent
    for (int y = 0; y < m_back.height(); ++y) {
        uchar *pixel = m_back.scanLine(y) + 3;
        for (int x = 0; x < m_back.width(); ++x, pixel += 4)
            *pixel = 0xff;
    }
    if (!m_fileActive)
        return;
    std::swap(m_frame, m_back);
    ++m_framesShown;
    emit frameChanged();
}

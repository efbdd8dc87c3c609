// The engine's half that acts: the libmpv session (its setup, the commands it is sent, what
// the engine says of it) and the pictures it draws.

#include "mediaengine/MediaEngine.h"

#include "mediaengine/EngineReplyCodes.h"
#include "mediaengine/SpareCore.h"
#include "mediaengine/StreamFailure.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QMetaObject>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace EngineReplyCodes;

namespace {

// How long the window thread waits, once a stream, for the size of a picture just taken.
constexpr int ShapeWaitMs = 5;

bool schemeAllowed(const QUrl &url)
{
    // QUrl keeps schemes in lower case, so a plain comparison is enough. An address without a
    // scheme is refused.
    const QString scheme = url.scheme();
    return scheme == u"file" || scheme == u"http" || scheme == u"https";
}

} // namespace

MediaEngine::MediaEngine(QObject *parent) : QObject(parent), m_mpv(MpvHandle::create())
{
    if (!m_mpv)
        return;
    mpv_handle *core = m_mpv.core();
    for (const WatchedProperty &watched : watchedProperties)
        mpv_observe_property(core, watched.code, watched.name, watched.format);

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
    const bool played = bool(m_mpv);
    // no callback of the player's runs once it is let go; the core ends in the background
    m_mpv.reset();
    // the next player, likely the same lesson again or the next one, starts from a ready core
    // (made already when this one showed a picture)
    if (played)
        SpareCore::prepare();
}

void MediaEngine::command(std::initializer_list<const char *> args, quint64 reply)
{
    if (!m_mpv)
        return;
    // Room for seven arguments and the null pointer that must end the list. libmpv copies the
    // strings, so callers may pass temporary buffers.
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
    // libmpv's flag format is an int; passing the address of a bool would make it read too many
    // bytes.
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
    m_videoShape = {};
    m_shapeAwaited = false;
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
    // Setting the same address again still reloads it; only sourceChanged is withheld.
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
    // Stays false until the new entry is known from its reply and has started, whichever comes
    // first.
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
    // A local file goes as a plain path, so a%20b.mp4 becomes "a b.mp4"; other addresses keep
    // their percent-encoding.
    const QByteArray target = source.isLocalFile() ? source.toLocalFile().toUtf8()
                                                   : source.toEncoded(QUrl::FullyEncoded);
    setStatus(LoadingMedia);
    // the reply names the playlist entry that is this source: its events are told by it
    ++m_loadRequest;
    // Each load has its own number, so a late reply to load 3 does not match once load 4 has been
    // sent.
    command({"loadfile", target.constData(), "replace"}, LoadReply + m_loadRequest);
}

void MediaEngine::play()
{
    if (m_source.isEmpty() || m_status == InvalidMedia)
        return;
    // At the end the player rests on the last picture, so it must go back to the start before it
    // is unpaused. The status has to leave EndOfMedia here, since drainEvents ignores a playback
    // restart while it stands.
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

// Keeps the source loaded and only pauses and rewinds it, so play() can start again without a new
// load. After the end of the media the state is already stopped, and the call changes nothing.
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
    milliseconds = qMax<qint64>(0, milliseconds);
    if (m_duration > 0)
        milliseconds = qMin(milliseconds, m_duration);
    const QByteArray seconds = QByteArray::number(double(milliseconds) / 1000.0, 'f', 3);
    command({"seek", seconds.constData(), "absolute+exact"});
    // the position reads where it was sent at once, not where it was until the core has
    // sought (a rebuilt movie asked for its time meanwhile said 0)
    if (m_mpv && !m_source.isEmpty() && m_status != InvalidMedia)
        setPositionSeen(milliseconds);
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
    // A volume of 0.125 has the cube root 0.5 and is sent as 50; 1 is sent as 100.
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

// With the position at 10 s and packets reaching 25 s, the answer is 15; if the duration is 18 s,
// it is capped at 8. An unknown duration is 0 and sets no cap.
double MediaEngine::secondsAhead() const
{
    const double position = double(m_position) / 1000.0;
    const double ahead = qMax(0.0, m_cacheEnd - position);
    // it can hold no more than what is left of the stream
    return m_duration > 0 ? qMin(ahead, qMax(0.0, double(m_duration) / 1000.0 - position)) : ahead;
}

// The field is set before the signal, so a listener that reads it back sees the new value, and a
// repeated value emits nothing. setStatus and setPositionSeen work the same way.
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
    // Set before the signals below, so a listener to the state or status already finds the text.
    // InvalidMedia then makes play() and pause() do nothing until another source is set.
    m_error = message;
    m_paused = true;
    setFlag("pause", true);
    setState(StoppedState);
    setStatus(InvalidMedia);
    emit errorOccurred(message);
}

void MediaEngine::renderFrame()
{
    m_renderPosted = false;
    if (!m_mpv)
        return;
    if (!m_picture.draw(m_mpv.render(), m_videoShape.size())) {
        // A first picture taken before the video's size was known: the core tells the size a
        // moment after, and waited for here, the picture is drawn now rather than after
        // whatever the window does next (showing itself, its first composition).
        if (!m_picture.isOwed() || !m_videoShape.size().isEmpty() || m_shapeAwaited)
            return;
        m_shapeAwaited = true;
        takeEvents(ShapeWaitMs);
        if (!m_mpv || m_videoShape.size().isEmpty() || !m_picture.draw(m_mpv.render(), m_videoShape.size()))
            return;
    }
    if (!m_fileActive)
        return;
    m_picture.swap(m_frame);
    // the next player's core is made once this one shows its lesson, out of its opening's way
    if (++m_framesShown == 1)
        SpareCore::prepare();
    emit frameChanged();
}

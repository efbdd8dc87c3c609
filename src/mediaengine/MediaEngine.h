#pragma once
// A media player on libmpv: plays one address (file://, http://, https://) with sound, draws
// each picture into memory, and reports as a media player does: state, status, position,
// duration, and how much of the stream it holds. A stream that ends before its length (its
// duration, the size its server announced) is a failure, not its end. Everything it says arrives on the thread
// that made it; nothing it does blocks that thread on the network.

#include "mediaengine/MpvHandle.h"
#include "mediaengine/SoftwarePicture.h"
#include "mediaengine/VideoShape.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>

class MediaEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qint64 position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool seekable READ isSeekable NOTIFY seekableChanged)
    Q_PROPERTY(float volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ isMuted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(PlaybackState playbackState READ playbackState NOTIFY playbackStateChanged)
    Q_PROPERTY(MediaStatus mediaStatus READ mediaStatus NOTIFY mediaStatusChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorOccurred)
    Q_PROPERTY(int framesShown READ framesShown NOTIFY frameChanged)

public:
    enum PlaybackState { StoppedState, PlayingState, PausedState };
    Q_ENUM(PlaybackState)
    enum MediaStatus {
        NoMedia,
        LoadingMedia,
        LoadedMedia,
        StalledMedia,
        BufferingMedia,
        BufferedMedia,
        EndOfMedia,
        InvalidMedia
    };
    Q_ENUM(MediaStatus)

    explicit MediaEngine(QObject *parent = nullptr);
    ~MediaEngine() override;

    // False when libmpv could not start; the engine then reports every source as invalid.
    bool isAvailable() const { return bool(m_mpv); }

    QUrl source() const { return m_source; }
    // Loads the address, paused until play(); an empty address stops and unloads.
    void setSource(const QUrl &source);

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();

    // Milliseconds.
    qint64 position() const { return m_position; }
    void setPosition(qint64 milliseconds);
    qint64 duration() const { return m_duration; }
    bool isSeekable() const { return m_seekable; }

    // 0 to 1, as heard (the player's own scale is not linear).
    float volume() const { return m_volume; }
    void setVolume(float volume);
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted);

    PlaybackState playbackState() const { return m_state; }
    MediaStatus mediaStatus() const { return m_status; }
    QString errorString() const { return m_error; }

    // Seconds of the stream held beyond the play position.
    Q_INVOKABLE double secondsAhead() const;
    // The share of the stream (0 to 1, by its duration) the player has read: how far its
    // packets reach, 1 once it has read the stream to its end. Never goes back while one
    // source plays.
    Q_INVOKABLE double shareRead() const { return m_shareRead; }
    // Whether the whole stream has been read.
    Q_INVOKABLE bool streamComplete() const { return m_streamComplete; }

    // The picture last drawn (null before the first); pictures drawn since the source was set.
    QImage frame() const { return m_frame; }
    int framesShown() const { return m_framesShown; }

signals:
    void sourceChanged();
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void seekableChanged(bool seekable);
    void volumeChanged();
    void mutedChanged(bool muted);
    void playbackStateChanged(MediaEngine::PlaybackState state);
    void mediaStatusChanged(MediaEngine::MediaStatus status);
    void errorOccurred(const QString &message);
    void frameChanged();

private:
    void drainEvents();
    // Takes the core's events; while the video's size is not known, waits for them up to the
    // milliseconds given.
    void takeEvents(int waitForShapeMs);
    void handleProperty(quint64 code, const struct mpv_event_property &property);
    void handleEndFile(const struct mpv_event_end_file &end);
    void handleLoadReply(const struct mpv_node &result);
    void streamEnded(qint64 bytesRead);
    void renderFrame();
    void setState(PlaybackState state);
    void setStatus(MediaStatus status);
    void setPositionSeen(qint64 position);
    void fail(const QString &message);
    void command(std::initializer_list<const char *> args, quint64 reply = 0);
    void setFlag(const char *name, bool value);
    void applyVolume();
    void resetStream();

    MpvHandle m_mpv;
    // set from the player's threads, cleared on ours: one queued wake-up at a time
    std::atomic<bool> m_eventsPosted{false};
    std::atomic<bool> m_renderPosted{false};

    QUrl m_source;
    // Events of an earlier source are told apart by the playlist entry: the one the last
    // load made (known from its reply), the last one the player started, and whether the
    // player is on the current source now.
    quint64 m_loadRequest = 0;
    qint64 m_currentEntry = -1;
    qint64 m_lastStartedEntry = -1;
    bool m_fileActive = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_seekable = false;
    float m_volume = 1.0f;
    bool m_muted = false;
    bool m_paused = true;
    bool m_pausedForCache = false;
    bool m_started = false;
    PlaybackState m_state = StoppedState;
    MediaStatus m_status = NoMedia;
    QString m_error;
    // seconds of media the read packets reach to
    double m_cacheEnd = 0.0;
    // bytes the stream has by its server's word (0: not known)
    qint64 m_fileSize = 0;
    double m_shareRead = 0.0;
    bool m_streamComplete = false;
    VideoShape m_videoShape;
    // the window thread waited for the size once this stream
    bool m_shapeAwaited = false;
    QImage m_frame;
    SoftwarePicture m_picture;
    int m_framesShown = 0;
};

#pragma once
// Makes the video paths ready ahead of the first lesson: once a listing has shown a video and
// the program has been idle a moment, a viewer window the teacher never sees opens a short
// silent clip of that kind (in the video control for an FLV, the media player for the others),
// shows it and goes again. What stays loaded (the control's library, Qt Quick and its render
// context, the engine's decoders and its sound output, the viewer's own pieces) makes the
// first lesson open as fast as a second one. A teacher who never meets a video pays nothing.

#include "base/Settings.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class Fo;
class QTemporaryDir;
class QWidget;

class VideoWarmer : public QObject
{
    Q_OBJECT
public:
    enum class State { Cold, Warming, Warm, Failed };
    Q_ENUM(State)
    enum class Path { VideoControl, MediaPlayer };
    Q_ENUM(Path)

    explicit VideoWarmer(QObject *parent = nullptr);
    ~VideoWarmer() override;

    // The path a name's video plays on, if it is a video ("第一课.flv", "第二课.mp4").
    static std::optional<Path> pathFor(const QString &name);
    static bool isVideoName(const QString &name) { return pathFor(name).has_value(); }

    // Names just shown to the teacher.
    void noticeNames(const QStringList &names);
    // How long the program must have been left alone before a path is made ready.
    void setIdleDelay(int milliseconds) { m_idle.setInterval(milliseconds); }
    bool isWaiting() const { return m_idle.isActive(); }
    State state(Path path = Path::VideoControl) const { return m_states[index(path)]; }

signals:
    // The path is ready (or could not be made: the viewer will say why when a video opens).
    void finished(VideoWarmer::Path path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // the control's events, reached by name
    void onControlProgress(float totalTime, float currentTime, float bufferLength);
    void onControlState(const QString &state);

private:
    static size_t index(Path path) { return size_t(path); }
    void startNext();
    void loadControl();
    void makeViewer();
    void showViewer();
    void played();
    void finish(State state);

    QTimer m_idle;
    std::array<State, 2> m_states{State::Cold, State::Cold};
    std::array<bool, 2> m_wanted{false, false};
    Path m_path = Path::VideoControl;
    // One step per turn of the event loop, so no step holds the window long.
    Settings m_clipSettings;
    std::unique_ptr<QTemporaryDir> m_clipFolder;
    std::unique_ptr<Fo> m_viewer;
    QWidget *m_painted = nullptr;
    // warm once the clip has moved on and its picture has reached the window
    bool m_hasPlayed = false;
    bool m_hasPainted = false;
    int m_run = 0;
};

#pragma once
// Makes the video control's path ready ahead of the first FLV: once a listing has shown one and
// the program has been idle a moment, the viewer's video place with its control is made in a
// window the teacher never sees, draws its movie once and goes again. Its library, Qt Quick's engine and the render
// context stay loaded, so the first lesson opens as fast as a second one. A teacher who never
// meets an FLV pays nothing.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class ReelpaneSlot;
class QWidget;

class VideoWarmer : public QObject
{
    Q_OBJECT
public:
    enum class State { Cold, Warming, Warm, Failed };

    explicit VideoWarmer(QObject *parent = nullptr);
    ~VideoWarmer() override;

    // A name the viewer plays in the video control ("第一课.flv").
    static bool isVideoName(const QString &name);

    // Names just shown to the teacher.
    void noticeNames(const QStringList &names);
    // How long the program must have been left alone before the control is made.
    void setIdleDelay(int milliseconds) { m_idle.setInterval(milliseconds); }
    bool isWaiting() const { return m_idle.isActive(); }
    State state() const { return m_state; }

signals:
    // The path is ready (or could not be made: the viewer will say why when a video opens).
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeControl();
    void showControl();
    void finish(State state);

    QTimer m_idle;
    // the hidden window the control draws in, one step at a time so no step holds the window
    std::unique_ptr<QWidget> m_stage;
    ReelpaneSlot *m_slot = nullptr;
    State m_state = State::Cold;
};

#pragma once
// The place of the video control in the viewer. The control is found by its ProgID
// "Reelkit.Reelpane" (the library beside the program is registered first when that fails),
// made through its class factory and driven only through its meta-object. A bar under it
// pauses, seeks, sets the volume and goes full screen (where it shows over the picture while
// the mouse moves); a stream that cannot be opened, or
// that shows nothing for a while, is said in the control's place.

#include "base/Outcome.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class ComponentNotice;
class FullScreenBar;
class QTimer;
class VideoControlBar;

class ReelpaneSlot : public QWidget
{
    Q_OBJECT
public:
    static inline const QString ProgId = QStringLiteral("Reelkit.Reelpane");
    // Seconds a playing stream may go without moving on before the viewer says so.
    static constexpr int StallSeconds = 15;

    // The control made by its ProgID, owned by parent; the library beside the program is
    // registered first when the ProgID is not (or no longer) found.
    static Outcome<QWidget *> createControl(QWidget *parent);

    explicit ReelpaneSlot(QWidget *parent = nullptr);
    ~ReelpaneSlot() override;

    // Makes the control with its bar if there is none yet; false (and said in its place) when
    // it cannot be made.
    bool prepare();
    // Prepares the control and calls its PlayMovie with the address.
    void PlayMovie(const QUrl &address);

    QWidget *control() const { return m_control; }
    VideoControlBar *bar() const { return m_bar; }
    QString noticeText() const;
    // How long a stream may stall before it is said (tests shorten it).
    void setStallLimit(int milliseconds);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    // the control's events, reached by name
    void onState(const QString &state);
    void onProgress(float totalTime, float currentTime, float bufferLength);
    void onPropertyChanged(const QString &name);
    void onPointerMoved();

private:
    void layoutChildren();
    void onStalled();

    QPointer<QWidget> m_control;
    VideoControlBar *m_bar = nullptr;
    // the bar over the control's full-screen window
    FullScreenBar *m_fullBar = nullptr;
    ComponentNotice *m_notice = nullptr;
    QTimer *m_watchdog = nullptr;
    QUrl m_address;
    float m_lastTime = -1.0f;
    bool m_moved = false;
};

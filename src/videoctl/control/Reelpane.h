#pragma once
// Reelpane: the video control. A host drives it by name through its meta-object (the members
// and events below, in their interface order) and hears about property changes through
// PropertyChanged. It decodes nothing itself: its player movie plays the stream.
//
// The container's ambient user mode is the dynamic property "UserMode" (false: design mode).

#include "NotificationHandler.h"
#include "PageOpener.h"
#include "PropertyBag.h"
#include "ReelMessenger.h"

#include <QPointF>
#include <QSize>
#include <QWidget>

#include <deque>
#include <memory>
#include <variant>

class Form1;
class Logo;
class PlayerView;
class QTimer;

class Reelpane : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "Reelkit.Reelpane")
    Q_PROPERTY(int TotalTime READ TotalTime)
    Q_PROPERTY(QString State READ State)
    Q_PROPERTY(float CurrentTime READ CurrentTime)
    Q_PROPERTY(int TotalBytes READ TotalBytes)
    Q_PROPERTY(int LoadedBytes READ LoadedBytes)
    Q_PROPERTY(QString Movie READ Movie)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int Volume READ Volume WRITE setVolume)
    Q_PROPERTY(float BufferTime READ BufferTime WRITE setBufferTime)
    Q_PROPERTY(bool Mute READ Mute WRITE setMute)
    Q_PROPERTY(bool FullScreen READ FullScreen WRITE setFullScreen)

public:
    explicit Reelpane(QWidget *parent = nullptr);
    ~Reelpane() override;

    Q_INVOKABLE void PlayMovie(const QString &FilePath);
    Q_INVOKABLE void PauseMovie();
    Q_INVOKABLE void StopMovie();
    Q_INVOKABLE void GotoTime(int Value);

    int TotalTime() const;
    QString State() const;
    float CurrentTime() const;
    int TotalBytes() const;
    int LoadedBytes() const;
    QString Movie() const;
    uint BackColor() const;
    void setBackColor(uint new_ColorTo);
    int Volume() const;
    void setVolume(int new_Volume);
    float BufferTime() const;
    void setBufferTime(float new_BufferTime);
    bool Mute() const;
    bool FullScreen() const;
    void setFullScreen(bool new_Full);
    void setMute(bool new_Mute);

    // The host saves and loads the control through these.
    Q_INVOKABLE void ReadProperties(PropertyBag *PropBag);
    Q_INVOKABLE void WriteProperties(PropertyBag *PropBag) const;

    // Builds the request text and hands it to the player; returns its reply.
    QString InvokePlayer(const QString &name, const QVariantList &arguments = {});
    const PlayerReadings &readings() const { return m_bridge.readings(); }
    Form1 *fullScreenWindow() const { return m_form1.get(); }

    void setMessenger(std::shared_ptr<ReelMessenger> messenger);
    void setPageOpener(std::shared_ptr<PageOpener> opener);

    // Controls alive in this process; the library may be unloaded only at zero.
    static int liveInstances();

signals:
    void Click();
    void DblClick();
    void MouseDown(short Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void PlayProgress(float TotalTime, float CurrentTime, float BufferLength);
    void ButterProgress(int TotalBytes, int LoadedBytes);
    void ReSize();
    void OnReadyStateChange(const QString &newState);
    void KeyDown(short KeyCode, short Shift);
    void KeyUp(short KeyCode, short Shift);
    void KeyPress(short KeyAscii);

    // The named property changed, so the host saves it.
    void PropertyChanged(const QString &PropertyName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void LoadPlayerMovie();
    void ApplyBackColor();
    void ApplyMute();
    void SendVolume(int v);
    void ToggleFullScreen();
    void enterFullScreen();
    void leaveFullScreen();
    void onFSCommand(const QString &command, const QString &args);
    void deliverEvents();
    void watchFullScreen();
    void layoutPlayer(QSize size);
    bool playerInFullScreen() const;
    bool onLogo(QPointF point) const;
    void trackPointer(QPointF point);
    QPointF toTwips(QPointF point) const;
    bool pictureMouseEvent(QMouseEvent *event);
    bool pictureKeyEvent(QKeyEvent *event);

    QWidget *m_picture1 = nullptr;
    QWidget *m_picture2 = nullptr;
    PlayerView *m_flash = nullptr;
    Logo *m_logo = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_timer2 = nullptr;
    std::unique_ptr<Form1> m_form1;
    std::shared_ptr<ReelMessenger> m_messenger;
    std::shared_ptr<PageOpener> m_pageOpener;

    NotificationHandler m_bridge;
    // Events of the movie's notifications wait here until the movie's call has returned: a
    // host's handler may rebuild the movie (full screen) or delete the control.
    using MovieEvent = std::variant<QString, ButterProgressArgs, PlayProgressArgs>;
    std::deque<MovieEvent> m_pendingEvents;
    bool m_deliveryPosted = false;
    QString m_movie;
    uint m_backColor = 0;
    int m_volume = 80;
    bool m_mute = false;
    bool m_fullScreen = false;
    QSize m_savedSize;
    bool m_clearOfLogo = false;
    bool m_pressedOnPicture = false;
};

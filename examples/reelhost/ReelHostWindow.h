#pragma once
// The example host's window: the control by its ProgID, a progress line fed by its events,
// and buttons that call its members by name.

#include <QMainWindow>

class QLabel;
class QProgressBar;

class ReelHostWindow : public QMainWindow
{
    Q_OBJECT

public:
    // control: made by the component factory, owned by this window from now on.
    explicit ReelHostWindow(QWidget *control);

    QWidget *control() const { return m_control; }
    void play(const QString &address);
    void togglePause();
    void seek(int seconds);
    void setFullScreenPlayer(bool on);

private slots:
    void onReadyState(const QString &state);
    void onPlayProgress(float totalTime, float currentTime, float bufferLength);
    void onButterProgress(int totalBytes, int loadedBytes);

private:
    QWidget *m_control;
    QLabel *m_state = nullptr;
    QLabel *m_time = nullptr;
    QProgressBar *m_progress = nullptr;
};

#pragma once
// Carries a bar over a full-screen picture: a frameless window along the bottom of the screen,
// shown while the mouse moves and hidden, the cursor with it, HideAfterMs after it stops.
// Outside full screen the bar lives where its owner puts it back.

#include <QPointer>
#include <QWidget>

#include <functional>

class QScreen;
class QTimer;

class FullScreenBar : public QObject
{
    Q_OBJECT
public:
    static constexpr int HideAfterMs = 2000;

    // putBack returns the bar to its place in home, where the owner lays it out.
    FullScreenBar(QWidget *bar, QWidget *home, std::function<void()> putBack);
    ~FullScreenBar() override;

    // The bar moves to the bottom of the screen, shown until the mouse rests.
    void enter(QScreen *screen);
    // The bar goes home and the cursor comes back.
    void leave();
    bool isActive() const { return m_active; }
    // The mouse moved over the full-screen picture.
    void pointerMoved();

    QWidget *window() const { return m_window; }

private:
    void rest();
    void showCursor();

    QPointer<QWidget> m_bar;
    QWidget *m_window = nullptr;
    QTimer *m_hide = nullptr;
    std::function<void()> m_putBack;
    bool m_active = false;
    bool m_cursorHidden = false;
};

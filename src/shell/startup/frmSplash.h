#pragma once
// The start-up window: framed, it writes the desktop launcher, then three
// timed steps; the third opens the main window and closes the splash.

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

class frmSplash : public QWidget
{
    Q_OBJECT

public:
    // showMainWindow creates, loads and shows the main window; it runs once,
    // inside the third step.
    explicit frmSplash(std::function<void()> showMainWindow, QWidget *parent = nullptr);

    qint16 counter() const { return m_counter; }

signals:
    // After each step's texts are set; step 3 comes before the splash closes.
    void stepShown(int counter);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void tick();
    int pixels(int twips) const;
    QLabel *addLabel(const char *name, const QString &text, QColor color, QRect twips);

    std::function<void()> m_showMainWindow;
    QLabel *Image2 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblMain = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblSm = nullptr;
    QTimer *Timer1 = nullptr;
    qint16 m_counter = 0;
};

#pragma once
// The full-screen host: a frameless top-level window that the player moves into.
// The full-screen keys only set it back to the normal state; the control's watch does the rest.

#include <QWidget>

class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

    // Maximised, as full screen shows it.
    void maximize();
    // Back to the normal state: what the full-screen keys do.
    void restore();
    // The normal state, or asked for it since the last maximize: a window system may still
    // report the maximised state it was asked for earlier.
    bool isRestored() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Closed by the window system: leaves full screen as the keys do.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_restoreAsked = false;

signals:
    void resized(const QSize &size);
};

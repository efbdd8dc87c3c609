#pragma once
// Keeps the windows a window owns (its children of type Qt::Window: the viewer, the lock,
// password and update windows) above it on X11. Qt tells the window manager only about
// dialogs and tools; a normal window with a parent is told here, once it is shown, so it keeps
// its task-bar entry yet never drops behind its owner.

#include <QObject>

class QWidget;

class OwnedWindows : public QObject
{
    Q_OBJECT
public:
    // Watches every window shown from now on while `owner` lives.
    explicit OwnedWindows(QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_owner;
};

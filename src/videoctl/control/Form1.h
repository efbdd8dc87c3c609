#pragma once
// The full-screen host: a frameless top-level window that the player moves into.
// The full-screen keys only set it back to the normal state; the control's watch does the rest.

#include <QWidget>

class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

signals:
    void resized(const QSize &size);
};

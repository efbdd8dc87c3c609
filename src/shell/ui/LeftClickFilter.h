#pragma once
// A click on a control that is no button: a left press and a left release on the
// same control. Other buttons, and a release dragged off the control, do nothing.

#include <QObject>

class QWidget;

class LeftClickFilter : public QObject
{
    Q_OBJECT
public:
    // Watches the control; the filter belongs to it and goes with it.
    static LeftClickFilter *install(QWidget *control);

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LeftClickFilter(QWidget *control);

    QWidget *m_control;
    bool m_pressed = false;
};

#pragma once
// What a component shows in its own place when it cannot show the file: a plain message
// over the whole component, as the control itself would.

#include <QLabel>

class ComponentNotice : public QLabel
{
    Q_OBJECT
public:
    explicit ComponentNotice(QWidget *parent);

    // Shows the text over the whole parent, above everything else in it.
    void showText(const QString &text);
};

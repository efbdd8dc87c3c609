/*
 * Covers the parent widget with a centred message, hidden until showText is called. It takes the
 * parent's size at that moment, so the owner must resize it afterwards.
 */
#include "viewer/ComponentNotice.h"

#include <QEvent>

using namespace Qt::StringLiterals;

ComponentNotice::ComponentNotice(QWidget *parent) : QLabel(parent)
{
    setObjectName(u"notice"_s);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    setStyleSheet(u"QLabel { background: #202020; color: #f0f0f0; padding: 16px; }"_s);
    hide();
}

void ComponentNotice::showText(const QString &text)
{
    setText(text);
    setGeometry(parentWidget()->rect());
    raise();
    show();
}

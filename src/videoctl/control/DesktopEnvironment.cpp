/*
 * Shows messages in a modal box over the given parent and hands pages to the desktop's default
 * handler.
 */
#include "DesktopEnvironment.h"

#include <QDesktopServices>
#include <QMessageBox>

void MessageBoxMessenger::information(const QString &text, const QString &title)
{
    QMessageBox::information(m_parent, title, text);
}

void DesktopPageOpener::open(const QUrl &page)
{
    QDesktopServices::openUrl(page);
}

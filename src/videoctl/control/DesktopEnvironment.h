#pragma once
// The real message box and browser behind ReelMessenger and PageOpener.

#include "PageOpener.h"
#include "ReelMessenger.h"

class QWidget;

class MessageBoxMessenger final : public ReelMessenger
{
public:
    explicit MessageBoxMessenger(QWidget *parent) : m_parent(parent) {}
    void information(const QString &text, const QString &title) override;

private:
    QWidget *m_parent;
};

class DesktopPageOpener final : public PageOpener
{
public:
    void open(const QUrl &page) override;
};

#pragma once
// How the control opens the logo's page in the browser; tests put in one that records.

#include <QUrl>

class PageOpener
{
public:
    virtual ~PageOpener() = default;
    virtual void open(const QUrl &page) = 0;
};

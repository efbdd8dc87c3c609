#pragma once
// How the control shows its one message; tests put in one that records.

#include <QString>

class ReelMessenger
{
public:
    virtual ~ReelMessenger() = default;
    virtual void information(const QString &text, const QString &title) = 0;
};

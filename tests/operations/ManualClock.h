#pragma once
// Test double of the clock: a fixed day and the times of day a test sets, read in
// turn (the last one stays once the list is used up).

#include "base/Clock.h"

#include <QList>

class ManualClock final : public Clock
{
public:
    QDate day = QDate(2026, 9, 1);
    QList<double> readings{36000.0};

    QDate today() const override { return day; }
    double secondsSinceMidnight() const override
    {
        const double now = readings.at(qMin(m_next, readings.size() - 1));
        ++m_next;
        return now;
    }

private:
    mutable qsizetype m_next = 0;
};

#pragma once
// Time as the program reads it, so tests can set it.

#include <QDate>
#include <QTime>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    // Seconds since midnight, with fractions.
    virtual double secondsSinceMidnight() const = 0;

    // Elapsed seconds between two readings of secondsSinceMidnight(), counted
    // through midnight (a span that crosses it is not negative).
    static double elapsed(double start, double end)
    {
        return end >= start ? end - start : end + 86400.0 - start;
    }
};

class SystemClock final : public Clock
{
public:
    QDate today() const override { return QDate::currentDate(); }
    double secondsSinceMidnight() const override
    {
        return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    }
};

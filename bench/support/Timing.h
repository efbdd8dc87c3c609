#pragma once
// What every benchmark reports: seconds from a timer, and the median of its rounds.

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

inline double secondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/*
 * Applies one notification to the stored readings, then compares byte count and play time with the
 * values seen last time to decide which progress events to report. The comparison runs after any
 * command, so a reading changed from outside through readings() is reported with the next
 * notification.
 */
#include "NotificationHandler.h"

#include "NumericText.h"

using namespace Qt::StringLiterals;

namespace {

// A value that does not fit leaves the previous reading in place.
void storeSingle(float &field, double value)
{
    if (const auto single = NumericText::toSingle(value))
        field = *single;
}

void storeInt32(std::int32_t &field, double value)
{
    if (const auto whole = NumericText::toInt32(value))
        field = *whole;
}

} // namespace

NotificationEvents NotificationHandler::handle(const QString &command, const QString &argument)
{
    NotificationEvents events;
    PlayerReadings &r = m_readings;
    if (command == u"State") {
        r.State = argument;
        events.readyState = argument;
    }

    // Text that is not numeric counts as 0, so "time" with "undefined" sets the play time back to
    // 0.
    const double value = NumericText::valueOf(argument);
    if (command == u"totaltime")
        storeSingle(r.TotalTime, value);
    else if (command == u"bufferlength")
        storeSingle(r.BufferLength, value);
    else if (command == u"time")
        storeSingle(r.CurrentTime, value);
    else if (command == u"bytestotal")
        storeInt32(r.TotalBytes, value);
    else if (command == u"bytesloaded")
        storeInt32(r.LoadedBytes, value);
    else if (command == u"buffertime")
        storeSingle(r.BufferTime, value);

    if (r.LoadedBytes != r.lastLoadedBytes)
        events.butterProgress = ButterProgressArgs{r.TotalBytes, r.LoadedBytes};
    // A new total time or buffer length alone raises nothing; it travels with the next change of
    // play time.
    if (r.CurrentTime != r.lastCurrentTime)
        events.playProgress = PlayProgressArgs{r.TotalTime, r.CurrentTime, r.BufferLength};
    r.lastLoadedBytes = r.LoadedBytes;
    r.lastCurrentTime = r.CurrentTime;
    return events;
}

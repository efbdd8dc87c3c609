#pragma once
// Turns the movie's notifications into readings and the control's progress events.

#include "PlayerReadings.h"

#include <QString>

#include <cstdint>
#include <optional>

struct ButterProgressArgs
{
    std::int32_t TotalBytes = 0;
    std::int32_t LoadedBytes = 0;
};

struct PlayProgressArgs
{
    float TotalTime = 0.0f;
    float CurrentTime = 0.0f;
    float BufferLength = 0.0f;
};

// The events one notification raises, in the order the control raises them.
struct NotificationEvents
{
    std::optional<QString> readyState;
    std::optional<ButterProgressArgs> butterProgress;
    std::optional<PlayProgressArgs> playProgress;
};

class NotificationHandler
{
public:
    NotificationEvents handle(const QString &command, const QString &argument);

    PlayerReadings &readings() { return m_readings; }
    const PlayerReadings &readings() const { return m_readings; }

private:
    PlayerReadings m_readings;
};

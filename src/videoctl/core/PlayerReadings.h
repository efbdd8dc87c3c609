#pragma once
// What the player movie's notifications report, one record per control.

#include <QString>

#include <cstdint>

struct PlayerReadings
{
    QString State;
    float TotalTime = 0.0f;
    float CurrentTime = 0.0f;
    float BufferLength = 0.0f;
    float BufferTime = 0.1f;
    std::int32_t TotalBytes = 0;
    std::int32_t LoadedBytes = 0;
    // what the last progress check saw, so events go out only on change
    std::int32_t lastLoadedBytes = 0;
    float lastCurrentTime = 0.0f;
};

#pragma once
// The control's persisted properties: names, defaults and order in the host's property bag.

#include "PropertyBag.h"

#include <QString>

#include <cstdint>

struct SavedProperties
{
    float CurrentTime = 0.0f;
    QString Movie;
    std::uint32_t BackColor = 0;
    int Volume = 80;
    bool Mute = false;
    std::int32_t LoadedBytes = 0;
    std::int32_t TotalBytes = 0;
    float BufferTime = 0.1f;
    QString State = QStringLiteral("Stop");
    bool FullScreen = false;

    // Writes each property that differs from its default, in the bag's order.
    void save(PropertyBag &bag) const;
    // Reads every name with its default; a value of the wrong kind keeps the default.
    static SavedProperties load(const PropertyBag &bag);
};

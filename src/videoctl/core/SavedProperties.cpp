/*
 * Saves the control's properties to a host's bag and loads them back through two typed helpers.
 * Both directions take their defaults from a default-constructed SavedProperties, so a property
 * left out on saving gets the same value on loading. A change to a default therefore also changes
 * what existing bags without that name load as.
 */
#include "SavedProperties.h"

#include "NumericText.h"

#include <cmath>
#include <limits>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

template <typename T>
T read(const PropertyBag &bag, const QString &name, const T &defaultValue)
{
    const QVariant value = bag.ReadProperty(name, QVariant::fromValue(defaultValue));
    if (!value.canConvert<T>())
        return defaultValue;
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        // a stored number that does not fit the field keeps the default rather than wrapping
        bool ok = false;
        const double number = value.toDouble(&ok);
        // For whole-number fields the bounds are whole too, so rounding a value inside them cannot
        // leave the range.
        if (!ok || !std::isfinite(number) || number < double(std::numeric_limits<T>::lowest())
            || number > double(std::numeric_limits<T>::max()))
            return defaultValue;
        // A stored 62.5 for Volume becomes 62, as ties go to the even neighbour.
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(number);
        else
            return static_cast<T>(NumericText::roundHalfEven(number));
    } else {
        return value.value<T>();
    }
}

template <typename T>
void write(PropertyBag &bag, const QString &name, const T &value, const T &defaultValue)
{
    // Volume 80 is not written, 81 is.
    if (value != defaultValue)
        bag.WriteProperty(name, QVariant::fromValue(value));
}

} // namespace

void SavedProperties::save(PropertyBag &bag) const
{
    const SavedProperties d;
    write(bag, u"CurrentTime"_s, CurrentTime, d.CurrentTime);
    write(bag, u"Movie"_s, Movie, d.Movie);
    write(bag, u"BackColor"_s, BackColor, d.BackColor);
    write(bag, u"Volume"_s, Volume, d.Volume);
    write(bag, u"Mute"_s, Mute, d.Mute);
    write(bag, u"LoadedBytes"_s, LoadedBytes, d.LoadedBytes);
    write(bag, u"TotalBytes"_s, TotalBytes, d.TotalBytes);
    write(bag, u"BufferTime"_s, BufferTime, d.BufferTime);
    write(bag, u"State"_s, State, d.State);
    write(bag, u"FullScreen"_s, FullScreen, d.FullScreen);
}

SavedProperties SavedProperties::load(const PropertyBag &bag)
{
    SavedProperties p;
    p.CurrentTime = read(bag, u"CurrentTime"_s, p.CurrentTime);
    p.Movie = read(bag, u"Movie"_s, p.Movie);
    p.BackColor = read(bag, u"BackColor"_s, p.BackColor);
    p.Volume = read(bag, u"Volume"_s, p.Volume);
    p.Mute = read(bag, u"Mute"_s, p.Mute);
    p.LoadedBytes = read(bag, u"LoadedBytes"_s, p.LoadedBytes);
    p.TotalBytes = read(bag, u"TotalBytes"_s, p.TotalBytes);
    p.BufferTime = read(bag, u"BufferTime"_s, p.BufferTime);
    p.State = read(bag, u"State"_s, p.State);
    p.FullScreen = read(bag, u"FullScreen"_s, p.FullScreen);
    return p;
}

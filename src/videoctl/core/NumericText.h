#pragma once
// The numeric rules of the player's readings: what counts as a number, and rounding.

#include <QString>

#include <cstdint>
#include <optional>

namespace NumericText {

// An optional sign, digits with an optional fraction, an optional exponent, blanks around.
bool isNumeric(const QString &text);

// The text's value; 0 for anything that is not numeric (NaN, Infinity, undefined, "").
// Too small for a double gives 0, too large an infinity (so it fits no field).
double valueOf(const QString &text);

// Nearest whole number, ties to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);

// The value as a single; nothing when it does not fit.
std::optional<float> toSingle(double value);

// The value rounded half-even into 32 bits; nothing when it does not fit.
std::optional<std::int32_t> toInt32(double value);

// The value rounded half-even into 32 bits, held at the nearest end of the range when it is
// beyond it; NaN gives 0.
std::int32_t toInt32Saturated(double value);

} // namespace NumericText

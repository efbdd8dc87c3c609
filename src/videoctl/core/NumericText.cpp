#include "NumericText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace NumericText {

bool isNumeric(const QString &text)
{
    static const QRegularExpression pattern(
        u"^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"_s);
    return pattern.match(text).hasMatch();
}

double valueOf(const QString &text)
{
    if (!isNumeric(text))
        return 0.0;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // toDouble refuses overflow ("1e999"); such a text must still not fit any field
    return ok ? value : std::numeric_limits<double>::infinity();
}

double roundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::optional<float> toSingle(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(value);
}

std::optional<std::int32_t> toInt32(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = roundHalfEven(value);
    if (rounded > double(std::numeric_limits<std::int32_t>::max())
        || rounded < double(std::numeric_limits<std::int32_t>::min()))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

} // namespace NumericText

/*
 * Decides what text counts as a number and turns it into a double, then narrows doubles to float
 * or 32-bit fields. One shared pattern does the parsing for both isNumeric and valueOf. The
 * narrowing functions check the range before they cast and return nothing for a value that does
 * not fit, so callers can keep what they had.
 */
#include "NumericText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression &numericPattern()
{
    // Group 1 is the sign, 2 the whole digits, 3 the fraction and 4 the exponent. All parts are
    // optional, so "" and "." match too; callers must also check that group 2 or 3 holds a digit.
    static const QRegularExpression pattern(
        u"^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?\\s*$"_s);
    return pattern;
}

// Decimal exponent of the leading significant digit ("123" 2, "0.05" -2, "1e-400" -400);
// nothing when every digit is 0.
std::optional<long long> leadingExponent(const QStringView whole, const QStringView fraction,
                                         const QStringView exponent)
{
    long long position = 0;
    bool found = false;
    for (qsizetype i = 0; i < whole.size() && !found; ++i) {
        if (whole.at(i) != u'0') {
            // In "123" the first digit has two more after it, giving 2.
            position = whole.size() - i - 1;
            found = true;
        }
    }
    for (qsizetype i = 0; i < fraction.size() && !found; ++i) {
        if (fraction.at(i) != u'0') {
            // In ".05" the 5 is at index 1, giving -2.
            position = -(i + 1);
            found = true;
        }
    }
    if (!found)
        return std::nullopt;
    // an exponent of any length: beyond a few thousand digits only its sign matters
    long long e = 0;
    bool negative = false;
    // The limit is tested before multiplying, so e stays below ten thousand million and cannot
    // overflow, however many digits follow.
    for (const QChar c : exponent) {
        if (c == u'-')
            negative = true;
        else if (c.isDigit() && e < 1'000'000'000LL)
            e = e * 10 + c.digitValue();
    }
    // "0.05e3" gives -2 + 3 = 1, as its value is 50.
    return position + (negative ? -e : e);
}

} // namespace

namespace NumericText {

bool isNumeric(const QString &text)
{
    const auto match = numericPattern().match(text);
    // at least one digit before or after the point
    return match.hasMatch() && (match.capturedLength(2) > 0 || match.capturedLength(3) > 0);
}

double valueOf(const QString &text)
{
    const auto match = numericPattern().match(text);
    if (!match.hasMatch() || (match.capturedLength(2) == 0 && match.capturedLength(3) == 0))
        return 0.0;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok)
        return value;
    // toDouble refuses what a double cannot hold: too small is 0, too large fits no field
    const auto magnitude = leadingExponent(match.capturedView(2), match.capturedView(3),
                                           match.capturedView(4));
    // No magnitude means all digits were 0, as in "0e999", which is 0 and not an overflow.
    if (!magnitude || *magnitude < 0)
        return 0.0;
    const bool negative = match.capturedView(1) == u"-";
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
}

double roundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1.0;
    // For -2.5 the floor is -3, which is odd, so the result is -2; for 2.5 the floor 2 is even and
    // stays.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::optional<float> toSingle(double value)
{
    // Converting a double outside the float range is undefined behaviour, so the test must come
    // before the cast.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(value);
}

std::optional<std::int32_t> toInt32(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Rounding comes before the range test: 2147483647.4 rounds down and fits, while 2147483647.5
    // goes to the even 2147483648 and is refused.
    const double rounded = roundHalfEven(value);
    if (rounded > double(std::numeric_limits<std::int32_t>::max())
        || rounded < double(std::numeric_limits<std::int32_t>::min()))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::int32_t toInt32Saturated(double value)
{
    if (std::isnan(value))
        return 0;
    if (const auto whole = toInt32(value))
        return *whole;
    // Infinities and values beyond the range arrive here, and the sign picks the end.
    return value > 0 ? std::numeric_limits<std::int32_t>::max()
                     : std::numeric_limits<std::int32_t>::min();
}

} // namespace NumericText

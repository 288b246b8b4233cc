/*
 * Converts between times, pixel columns and printed time text, working in 128-bit integers so that
 * products of 64-bit times do not overflow. VisibleRange turns a scroll position and a zoom into a
 * start and a span, which CursorColumn and ColumnToTime then take as their range. TimeToX works
 * from a TimeWindow instead, and its FirstTimeBeyond inverts the formula of its call operator, so
 * the two must change together. FormatTime hands its time to FormatTimeInUnitOf as its own
 * reference, and ParseTimescale supplies the unit and multiplier there.
 */
#include "waveform/time_axis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using Int128 = __int128;

constexpr int64_t kTimeMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kTimeMax = std::numeric_limits<int64_t>::max();

// The single-precision 0.0001 of the visible start, exactly: 13743895 / 2^37.
constexpr Int128 kTenThousandthNumerator = 13743895;
constexpr int kTenThousandthShift = 37;

int64_t SaturateTime(Int128 v)
{
    return static_cast<int64_t>(std::clamp<Int128>(v, kTimeMin, kTimeMax));
}

int ClampColumn(Int128 column)
{
    return static_cast<int>(std::clamp<Int128>(column, -kColumnLimit, kColumnLimit));
}

bool FitsInt64(Int128 v)
{
    return v >= kTimeMin && v <= kTimeMax;
}

// numerator / divisor truncated toward zero, in 64 bits where both fit: the
// mappings run for every column of every net drawn, and a 128-bit division
// costs several times a 64-bit one.
Int128 Divide(Int128 numerator, Int128 divisor)
{
    // The lowest int64_t divided by -1 overflows 64 bits, so that divisor takes the 128-bit path.
    if (FitsInt64(numerator) && FitsInt64(divisor) && divisor != -1)
        return static_cast<int64_t>(numerator) / static_cast<int64_t>(divisor);
    return numerator / divisor;
}

// Division rounding toward positive infinity, for a positive divisor.
Int128 CeilDiv(Int128 numerator, Int128 divisor)
{
    const Int128 q = Divide(numerator, divisor);
    // Truncation already rounds a negative quotient up, so only a positive remainder adds one: 7 /
    // 2 goes from 3 to 4, while -7 / 2 stays at -3.
    return numerator - q * divisor > 0 ? q + 1 : q;
}

int64_t StartOf(int64_t lastTime, double scrollPos)
{
    if (!std::isfinite(scrollPos))
        return 0;
    // Whole positions, the only ones the single-precision program knew, are exact.
    if (scrollPos == std::floor(scrollPos) && std::fabs(scrollPos) <= 4294967296.0) {
        // At most 2^63 * 2^32 * 2^24 = 2^119, so the product fits; dividing by the power of two
        // instead of shifting truncates negative products toward zero.
        const Int128 product = Int128{lastTime} * static_cast<int64_t>(scrollPos) * kTenThousandthNumerator;
        return SaturateTime(product / (Int128{1} << kTenThousandthShift));
    }
    const long double tenThousandth = 0.0001f;
    const long double start = std::trunc(static_cast<long double>(lastTime) * scrollPos * tenThousandth);
    // Casting an out-of-range floating value to int64_t is undefined, so both limits are tested
    // before the cast.
    if (start >= 9.2233720368547758e18L)
        return kTimeMax;
    if (start <= -9.2233720368547758e18L)
        return kTimeMin;
    return static_cast<int64_t>(start);
}

int64_t SpanOf(int64_t lastTime, float zoom)
{
    // Written as a negation so that NaN lands here together with zero and negative zooms.
    if (!(zoom > 0.0f))
        return lastTime;
    if (std::isinf(zoom))
        return 0;
    // zoom = mantissa * 2^exponent with a 24-bit whole mantissa: divide exactly.
    int exponent = 0;
    const float fraction = std::frexp(zoom, &exponent);
    // For zoom 2.5, frexp gives 0.625 and exponent 2, so the mantissa is 10485760 and the exponent
    // becomes -22; a last time of 1000 then yields 1000 * 2^22 / 10485760 = 400.
    const Int128 mantissa = static_cast<int64_t>(std::ldexp(fraction, 24));
    exponent -= 24;
    // Shifted by up to 100 bits the mantissa stays below 2^124; past that the zoom exceeds any
    // 64-bit time and the quotient is 0.
    if (exponent >= 0)
        return exponent > 100 ? 0 : SaturateTime(Int128{lastTime} / (mantissa << exponent));
    // 2^63 * 2^62 still fits in 128 bits; only zooms below 2^-39 go on to the floating-point
    // division.
    if (-exponent <= 62)
        return SaturateTime(Int128{lastTime} * (Int128{1} << -exponent) / mantissa);
    const long double span = std::trunc(static_cast<long double>(lastTime) / zoom);
    return span >= 0 ? (span >= 9.2233720368547758e18L ? kTimeMax : static_cast<int64_t>(span))
                     : (span <= -9.2233720368547758e18L ? kTimeMin : static_cast<int64_t>(span));
}

// Each unit is 1000 times the one before it; FormatTimeInUnitOf relies on this order when it adds
// steps to the index.
constexpr std::string_view kUnitTexts[] = {"fs", "ps", "ns", "us", "ms", "s"};
constexpr int kSeconds = 5;

// Base unit and multiplier of a timescale text such as "1ns", "10 ps" or "100fs".
// A text without a recognisable unit falls back to the first of "ms", "us", "ns"
// it contains, else picoseconds.
void ParseTimescale(std::string_view text, int& unit, int64_t& multiplier)
{
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    skipSpaces();
    multiplier = 0;
    const size_t digitsStart = i;
    // The cap keeps the multiplier below 10^7. A digit left unread after it clears haveNumber, so
    // "10000000ns" ends in the fallback.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && multiplier < 1000000)
        multiplier = multiplier * 10 + (text[i++] - '0');
    const bool haveNumber = i > digitsStart && multiplier > 0 &&
                            !(i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])));
    skipSpaces();
    std::string letters;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        letters.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++]))));
    skipSpaces();
    if (haveNumber && i == text.size()) {
        for (int u = 0; u <= kSeconds; ++u) {
            if (letters == kUnitTexts[u]) {
                unit = u;
                return;
            }
        }
    }
    // The fallback drops any number read: "10 ns x" counts as 1 ns.
    multiplier = 1;
    if (text.find("ms") != std::string_view::npos)
        unit = 4;
    else if (text.find("us") != std::string_view::npos)
        unit = 3;
    else if (text.find("ns") != std::string_view::npos)
        unit = 2;
    else
        unit = 1;
}

std::string Decimal(Int128 v)
{
    if (v == 0)
        return "0";
    const bool negative = v < 0;
    std::string digits;
    while (v != 0) {
        const int digit = static_cast<int>(v % 10);
        // Remainders of a negative value are negative or zero, so each digit is negated rather
        // than v, whose lowest value has no positive counterpart.
        digits.push_back(static_cast<char>('0' + (negative ? -digit : digit)));
        v /= 10;
    }
    if (negative)
        digits.push_back('-');
    return std::string(digits.rbegin(), digits.rend());
}

}  // namespace

TimeToX::TimeToX(const TimeWindow& window)
    : start_(window.startTime),
      span_(Int128{window.endTime} - window.startTime),
      width_(std::max(window.width, 0)),
      originX_(window.originX)
{
}

int TimeToX::operator()(int64_t t) const
{
    if (span_ <= 0) {
        if (t == start_)
            return ClampColumn(originX_);
        return t < start_ ? -kColumnLimit : kColumnLimit;
    }
    // originX + (t - start) * width / span + 1/2, truncated toward zero.
    const Int128 numerator = 2 * width_ * (t - start_) + (2 * originX_ + 1) * span_;
    // Both sides are doubled to keep the half whole. With start 0, span 1000, width 100 and origin
    // 10, time 25 gives (5000 + 21000) / 2000 = 13.
    return ClampColumn(Divide(numerator, 2 * span_));
}

std::optional<int64_t> TimeToX::FirstTimeBeyond(int column) const
{
    const Int128 target = Int128{column} + 1;  // the smallest column wanted
    if (target > kColumnLimit)
        return std::nullopt;
    if (target <= -kColumnLimit)
        return kTimeMin;
    // Earlier times sit at -kColumnLimit, below the target here, so the answer is the start itself
    // or the instant after it.
    if (span_ <= 0) {
        if (target <= ClampColumn(originX_))
            return static_cast<int64_t>(start_);
        if (start_ == kTimeMax)
            return std::nullopt;
        return static_cast<int64_t>(start_ + 1);
    }
    // Without width every time maps to one column, so either all times lie beyond `column` or none
    // does.
    if (width_ == 0)
        return target <= operator()(static_cast<int64_t>(start_)) ? std::optional<int64_t>(kTimeMin)
                                                                  : std::nullopt;
    // Unclamped, column(t) >= target exactly when the numerator of the mapping
    // reaches `needed` (truncation toward zero treats negative quotients apart).
    const Int128 denominator = 2 * span_;
    // A quotient truncates to 0 from just above -1, so targets of 0 or less are reached sooner:
    // with denominator 2000, target 0 needs only -1999.
    const Int128 needed = target >= 1 ? target * denominator : (target - 1) * denominator + 1;
    // Solves the mapping for the smallest t. In the window of start 0, span 1000, width 100 and
    // origin 10, column 12 needs 26000, and (26000 - 21000) / 200 = 25.
    const Int128 t = start_ + CeilDiv(needed - (2 * originX_ + 1) * span_, 2 * width_);
    if (t > kTimeMax)
        return std::nullopt;
    return t < kTimeMin ? kTimeMin : static_cast<int64_t>(t);
}

// When the sum would leave the 64-bit range, the span is shortened and the start kept, so
// VisibleSpan::end() can add them in int64_t.
VisibleSpan VisibleRange(int64_t lastTime, double scrollPos, float zoom)
{
    VisibleSpan range;
    range.start = StartOf(lastTime, scrollPos);
    const int64_t span = SpanOf(lastTime, zoom);
    // Keep start + span inside the 64-bit range.
    range.span = static_cast<int64_t>(SaturateTime(Int128{range.start} + span) - Int128{range.start});
    return range;
}

int CursorColumn(int64_t t, const VisibleSpan& range, int areaWidth)
{
    if (t < range.start || t > range.end())
        return -1;
    if (range.span <= 0 || areaWidth <= 0)
        return 0;
    // Adding the span rounds half up, so times just before the end can already give areaWidth: 995
    // of 1000 over 100 pixels gives 200000 / 2000 = 100.
    const Int128 numerator = 2 * Int128{areaWidth} * (Int128{t} - range.start) + range.span;
    return static_cast<int>(numerator / (2 * Int128{range.span}));
}

int64_t ColumnToTime(int x, const VisibleSpan& range, int areaWidth)
{
    if (areaWidth <= 0)
        return range.start;
    // x / W * span + 1/2, truncated toward zero.
    const Int128 offset = (2 * Int128{x} * range.span + areaWidth) / (2 * Int128{areaWidth});
    return SaturateTime(range.start + offset);
}

std::string FormatTime(int64_t t, std::string_view timescale)
{
    return FormatTimeInUnitOf(t, t, timescale);
}

std::string FormatTimeInUnitOf(int64_t t, int64_t reference, std::string_view timescale)
{
    int unit = 2;
    int64_t multiplier = 1;
    ParseTimescale(timescale, unit, multiplier);
    const Int128 value = Int128{t} * multiplier;
    const Int128 referenceValue = Int128{reference} * multiplier;
    const Int128 referenceMagnitude = referenceValue < 0 ? -referenceValue : referenceValue;
    if (referenceMagnitude < 1000)
        return Decimal(value) + std::string(kUnitTexts[unit]);

    // Up one unit per factor of 1000, at most three, never beyond seconds.
    int steps = 0;
    Int128 divisor = 1;
    while (steps < 3 && unit + steps < kSeconds && referenceMagnitude >= divisor * 1000) {
        divisor *= 1000;
        ++steps;
    }
    const Int128 magnitude = value < 0 ? -value : value;
    // A file already in seconds takes no step, leaving divisor / 1000 at 0, so the division must
    // be skipped; 5000 at "1s" reads "5000.000s". Otherwise digits past the third are cut, not
    // rounded.
    const int fraction = steps == 0 ? 0 : static_cast<int>((magnitude % divisor) / (divisor / 1000));
    char fractionText[16];
    std::snprintf(fractionText, sizeof fractionText, ".%03d", fraction);
    // The sign is written apart because the whole part may be 0: -500 ps against a reference of
    // 2000 ps reads "-0.500ns".
    return std::string(value < 0 ? "-" : "") + Decimal(magnitude / divisor) + fractionText +
           std::string(kUnitTexts[unit + steps]);
}

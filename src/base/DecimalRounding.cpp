/*
 * Rounds doubles on their decimal digits. RoundedDigits takes 15 significant digits from
 * std::to_chars, lays them out as a string with an implied point, asks RoundsUp about the cut and
 * carries through the text; Round parses that text back. RoundHalfEven stands apart and works on
 * the binary value.
 */
#include "base/DecimalRounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace pivaro::DecimalRounding {

namespace {

constexpr int kSignificantDigits = 15;

// Needs a digit at index `keep`, which the caller pads for. Only a 5 followed by nothing but zeros
// is a tie.
bool RoundsUp(const std::string& digits, std::size_t keep, Tie tie)
{
    const char next = digits[keep];
    if (next != '5')
        return next > '5';
    if (digits.find_first_not_of('0', keep + 1) != std::string::npos)
        return true;
    if (tie == Tie::AwayFromZero)
        return true;
    // With nothing kept, the digit counts as an even 0, so 0.5 to no decimals gives 0 under
    // ToEven.
    const int lastKept = keep > 0 ? digits[keep - 1] - '0' : 0;
    return lastKept % 2 == 1;
}

} // namespace

QString RoundedDigits(double value, int decimals, Tie tie)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        value = 0.0;

    // |value| with 15 significant digits, correctly rounded from the exact
    // binary value and free of the C locale: "d.dddddddddddddde+XX".
    char scientific[32];
    const auto end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                   std::chars_format::scientific, kSignificantDigits - 1)
                         .ptr;
    const char* e = std::find(scientific, end, 'e');
    int exponent = 0;
    // std::from_chars accepts a minus sign but no plus, so the plus is skipped.
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);

    std::string digits;
    digits.reserve(static_cast<std::size_t>(std::abs(exponent) + decimals + kSignificantDigits + 2));
    int pointPos = exponent + 1; // digits before the decimal point
    // Small values get their leading zeros back: 0.005 has exponent -3, so two zeros go in front
    // and the 5 lands at index 2, just past two decimals.
    if (pointPos < 0) {
        digits.append(static_cast<std::size_t>(-pointPos), '0');
        pointPos = 0;
    }
    digits += scientific[0];
    digits.append(scientific + 2, static_cast<std::size_t>(e - (scientific + 2)));
    const std::size_t keep = static_cast<std::size_t>(pointPos + decimals);
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');

    const bool up = RoundsUp(digits, keep, tie);
    digits.resize(keep);
    if (up) {
        std::size_t i = keep;
        // The carry turns trailing nines into zeros: 9.995 to two decimals keeps "999", which
        // becomes "000", then "1000". The integer part is measured afterwards, so the text reads
        // 10.00.
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i > 0)
            ++digits[i - 1];
        else
            digits.insert(digits.begin(), '1');
    }

    const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
    std::size_t first = 0;
    while (first + 1 < integerDigits && digits[first] == '0')
        ++first;
    std::string text;
    text.reserve(digits.size() + 3);
    // Negative zero gets no sign, but -0.001 to two decimals gives "-0.00".
    if (std::signbit(value) && value != 0.0)
        text += '-';
    if (integerDigits == 0)
        text += '0';
    else
        text.append(digits, first, integerDigits - first);
    if (decimals > 0) {
        text += '.';
        text.append(digits, integerDigits, std::string::npos);
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

double Round(double value, int decimals, Tie tie) { return RoundedDigits(value, decimals, tie).toDouble(); }

double RoundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

} // namespace pivaro::DecimalRounding

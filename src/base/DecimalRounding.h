#pragma once
#include <QString>

// Rounding to a number of decimals as a person reads the number: the decision
// is taken on its decimal form with 15 significant digits, not on the exact
// binary value, so 2.675 is a half (2.68 away from zero) although the double
// stored for it lies slightly below.
namespace pivaro::DecimalRounding {

enum class Tie { AwayFromZero, ToEven };

// The value rounded to `decimals` places (0 or more), as plain decimal text:
// '.' separator, exactly `decimals` digits after it (no point when 0), no
// grouping, no exponent, "-" in front of a negative value even when it rounds
// to zero. A value that is not finite counts as 0.
QString RoundedDigits(double value, int decimals, Tie tie);

// The same rounding as a number.
double Round(double value, int decimals, Tie tie);

// The nearest whole number of the binary value itself, halves to the even
// neighbour (2.5 -> 2, 3.5 -> 4), as the platform's integer conversions round.
double RoundHalfEven(double value);

} // namespace pivaro::DecimalRounding

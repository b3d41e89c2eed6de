/*
 * Checks rounding of a double to a given number of decimals, both as text through RoundedDigits
 * and as a number through Round. Ties go away from zero or to the even digit, as the caller
 * chooses. Most cases compare text, because it shows trailing zeros and the sign of a rounded
 * zero, which a comparison of doubles would hide.
 */
#include "base/DecimalRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using pivaro::DecimalRounding::Round;
using pivaro::DecimalRounding::RoundedDigits;
using pivaro::DecimalRounding::Tie;

namespace {

struct Case
{
    double value;
    // A count below zero is treated as zero: 7 with -3 decimals gives "7".
    int decimals;
    Tie tie;
    const char* expected;
};

// Names both the input and the tie rule, since several values appear once under each rule with
// different results.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.value << " to " << c.decimals << (c.tie == Tie::ToEven ? " (even)" : " (away)") << " -> " << c.expected;
}

class RoundedDigitsTest : public ::testing::TestWithParam<Case>
{};

TEST_P(RoundedDigitsTest, GivesTheDecimalText)
{
    const Case& c = GetParam();
    EXPECT_EQ(RoundedDigits(c.value, c.decimals, c.tie).toStdString(), c.expected);
}

// Short names for the tables: 0.125 to two decimals is "0.13" with Away but "0.12" with Even, as 2
// is the even digit.
constexpr Tie Away = Tie::AwayFromZero;
constexpr Tie Even = Tie::ToEven;

// Halves judged on the 15-digit decimal form: the binary values of 2.675 and
// 1.005 lie below the half, 0.125 and 28.125 are exact.
INSTANTIATE_TEST_SUITE_P(Halves, RoundedDigitsTest,
                         ::testing::Values(Case{2.675, 2, Away, "2.68"}, Case{1.005, 2, Away, "1.01"},
                                           Case{0.125, 2, Away, "0.13"}, Case{-2.675, 2, Away, "-2.68"},
                                           Case{0.5, 0, Away, "1"}, Case{2.5, 0, Away, "3"},
                                           Case{28.125, 2, Even, "28.12"}, Case{0.375, 2, Even, "0.38"},
                                           Case{0.125, 2, Even, "0.12"}, Case{1.005, 2, Even, "1.00"},
                                           Case{2.675, 2, Even, "2.68"}, Case{-28.125, 2, Even, "-28.12"},
                                           Case{0.5, 0, Even, "0"}, Case{1.5, 0, Even, "2"}, Case{2.5, 0, Even, "2"},
                                           Case{0.05, 1, Even, "0.0"}));

// Just off the half, and the 15-digit form of a sum that is a little off in binary.
INSTANTIATE_TEST_SUITE_P(NotHalves, RoundedDigitsTest,
                         ::testing::Values(Case{0.1249999, 2, Away, "0.12"}, Case{0.1250001, 2, Even, "0.13"},
                                           Case{0.1 + 0.2, 2, Away, "0.30"}, Case{0.3 * 3, 1, Even, "0.9"},
                                           Case{3.14159, 4, Away, "3.1416"}, Case{1234.567, 2, Away, "1234.57"},
                                           Case{123456789.125, 2, Even, "123456789.12"}));

// Rounding up runs through a row of nines and lengthens the whole part: 9.995 becomes "10.00". The
// number of decimals must stay as asked.
INSTANTIATE_TEST_SUITE_P(Carries, RoundedDigitsTest,
                         ::testing::Values(Case{9.995, 2, Away, "10.00"}, Case{99.995, 2, Away, "100.00"},
                                           Case{0.995, 2, Away, "1.00"}, Case{0.9996, 3, Even, "1.000"},
                                           Case{-9.5, 0, Away, "-10"}));

// The sign follows the value before rounding: -0.001 gives "-0.00", but a negative zero gives
// "0.00". Large values are written out in full, without an exponent.
INSTANTIATE_TEST_SUITE_P(Magnitudes, RoundedDigitsTest,
                         ::testing::Values(Case{0, 2, Away, "0.00"}, Case{-0.0, 2, Away, "0.00"},
                                           Case{12, 2, Away, "12.00"}, Case{12, 0, Away, "12"},
                                           Case{-0.001, 2, Away, "-0.00"}, Case{1e-20, 2, Away, "0.00"},
                                           Case{0.005, 2, Away, "0.01"}, Case{0.0049, 2, Away, "0.00"},
                                           Case{1e20, 0, Away, "100000000000000000000"},
                                           Case{1.5e20, 1, Away, "150000000000000000000.0"}, Case{7, -3, Away, "7"}));

// NaN and both infinities give a plain zero with the requested decimals, and minus infinity leaves
// no sign.
TEST(RoundedDigits, CountsAValueThatIsNotFiniteAsZero)
{
    EXPECT_EQ(RoundedDigits(std::numeric_limits<double>::quiet_NaN(), 2, Away), QStringLiteral("0.00"));
    EXPECT_EQ(RoundedDigits(std::numeric_limits<double>::infinity(), 2, Even), QStringLiteral("0.00"));
    EXPECT_EQ(RoundedDigits(-std::numeric_limits<double>::infinity(), 0, Away), QStringLiteral("0"));
}

TEST(Round, GivesTheNumberOfTheRoundedText)
{
    EXPECT_DOUBLE_EQ(Round(2.675, 2, Away), 2.68);
    EXPECT_DOUBLE_EQ(Round(28.125, 2, Even), 28.12);
    // -0.375 lies between -0.37 and -0.38, and the even last digit is 8.
    EXPECT_DOUBLE_EQ(Round(-0.375, 2, Even), -0.38);
    EXPECT_DOUBLE_EQ(Round(1e20, 2, Even), 1e20);
    // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign that the text form keeps for this value
    // is not tested here.
    EXPECT_EQ(Round(-0.001, 2, Away), 0.0);
    EXPECT_EQ(Round(std::numeric_limits<double>::quiet_NaN(), 2, Even), 0.0);
}

} // namespace

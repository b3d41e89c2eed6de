/*
 * Pins down how an Amount is made from text, from cents and from a double, how it adds and
 * subtracts, and how it is printed in French form. Values are compared as whole cents in a qint64,
 * so many edge cases sit at the ends of that type. A text that is refused or a value that does not
 * fit gives an amount whose InRange() is false, and the sums check that this state is kept.
 */
#include "base/Amount.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace pivaro {
namespace {

struct DecimalCase
{
    const char* text;
    // Also none for text that is not in the accepted form, such as "1,5" or "12.".
    std::optional<qint64> cents; // none: out of range
};

// GoogleTest finds this by argument type, so it must stay in the namespace of DecimalCase; a
// failed case is then named by its text.
void PrintTo(const DecimalCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AmountFromDecimalText : public ::testing::TestWithParam<DecimalCase>
{};

TEST_P(AmountFromDecimalText, ReadsWhatTheWriterWritesAndNothingElse)
{
    const DecimalCase& c = GetParam();
    const Amount amount = Amount::FromDecimalText(QByteArrayView(c.text));
    EXPECT_EQ(amount.InRange(), c.cents.has_value());
    if (c.cents) {
        EXPECT_EQ(amount.Cents(), *c.cents);
    }
}

// 92233720368547758.07 is the largest qint64 in cents, and one cent more is refused. A single
// decimal counts as tenths, so "-10.8" is -1080, while three decimals are refused, not rounded.
INSTANTIATE_TEST_SUITE_P(Texts, AmountFromDecimalText,
                         ::testing::Values(DecimalCase{"1196", 119600}, DecimalCase{"-10.8", -1080},
                                           DecimalCase{"0.05", 5}, DecimalCase{"-0", 0}, DecimalCase{"0", 0},
                                           DecimalCase{"92233720368547758.07", 9223372036854775807},
                                           DecimalCase{"92233720368547758.08", std::nullopt},
                                           DecimalCase{"1e300", std::nullopt}, DecimalCase{"1.234", std::nullopt},
                                           DecimalCase{"12.", std::nullopt}, DecimalCase{".5", std::nullopt},
                                           DecimalCase{"", std::nullopt}, DecimalCase{"-", std::nullopt},
                                           DecimalCase{"--1", std::nullopt}, DecimalCase{"1,5", std::nullopt},
                                           DecimalCase{" 1", std::nullopt}));

TEST(Amount, FrenchFormGroupsThousandsWithNoBreakSpaces)
{
    // The expected texts are typed with ordinary spaces, which are then all replaced, the one
    // before the euro sign included.
    const QChar nbsp(0x00A0);
    const struct
    {
        qint64 cents;
        QString text;
    } cases[] = {{119600, QStringLiteral("1 196,00 €").replace(QLatin1Char(' '), nbsp)},
                 {-1080, QStringLiteral("-10,80 €").replace(QLatin1Char(' '), nbsp)},
                 {5, QStringLiteral("0,05 €").replace(QLatin1Char(' '), nbsp)},
                 {0, QStringLiteral("0,00 €").replace(QLatin1Char(' '), nbsp)},
                 {100000, QStringLiteral("1 000,00 €").replace(QLatin1Char(' '), nbsp)},
                 {99999, QStringLiteral("999,99 €").replace(QLatin1Char(' '), nbsp)},
                 {std::numeric_limits<qint64>::min(),
                  QStringLiteral("-92 233 720 368 547 758,08 €").replace(QLatin1Char(' '), nbsp)}};
    // The smallest qint64 is among the cases because its absolute value does not fit the type:
    // negating it to print the digits would overflow.
    for (const auto& c : cases)
        EXPECT_EQ(Amount::FromCents(c.cents).French(), c.text) << c.cents;
}

TEST(Amount, ASumBeyondTheRangeStaysOutOfRange)
{
    Amount sum = Amount::FromCents(std::numeric_limits<qint64>::max() - 1);
    sum += Amount::FromCents(1);
    EXPECT_TRUE(sum.InRange());
    sum += Amount::FromCents(1);
    EXPECT_FALSE(sum.InRange());
    // Being out of range is lasting: taking 5 cents off does not bring the sum back, though the
    // true result would fit.
    sum += Amount::FromCents(-5);
    EXPECT_FALSE(sum.InRange());
    EXPECT_EQ(sum.French(), QString());

    EXPECT_FALSE((Amount::FromCents(std::numeric_limits<qint64>::min()) + Amount::FromCents(-1)).InRange());
    EXPECT_FALSE((Amount::FromDecimalText("x") + Amount::FromCents(1)).InRange());
    EXPECT_EQ((Amount::FromCents(-1080) + Amount::FromCents(119600)).Cents(), 118520);
}

// A statement's number as its PES file writes it: 2.675 reads as a half.
TEST(Amount, FromANumberToTheCentAsThePesFileWritesIt)
{
    EXPECT_EQ(Amount::FromNumber(99).Cents(), 9900);
    // The double nearest to 2.675 lies slightly below it, so rounding its exact value would give
    // 267; 268 is required, and the same away from zero for the negative.
    EXPECT_EQ(Amount::FromNumber(2.675).Cents(), 268);
    EXPECT_EQ(Amount::FromNumber(-2.675).Cents(), -268);
    EXPECT_EQ(Amount::FromNumber(0.1 + 0.2).Cents(), 30);
    EXPECT_EQ(Amount::FromNumber(-0.001).Cents(), 0);
    EXPECT_FALSE(Amount::FromNumber(1e300).InRange());
    EXPECT_FALSE(Amount::FromNumber(std::numeric_limits<double>::infinity()).InRange());
    EXPECT_FALSE(Amount::FromNumber(std::numeric_limits<double>::quiet_NaN()).InRange());
}

TEST(Amount, ADifferenceBeyondTheRangeStaysOutOfRange)
{
    EXPECT_EQ((Amount::FromCents(9900) - Amount::FromCents(6200)).Cents(), 3700);
    EXPECT_EQ((Amount::FromCents(-100) - Amount::FromCents(-300)).Cents(), 200);
    EXPECT_FALSE((Amount::FromCents(std::numeric_limits<qint64>::min()) - Amount::FromCents(1)).InRange());
    EXPECT_FALSE((Amount::FromCents(0) - Amount::FromCents(std::numeric_limits<qint64>::min())).InRange());
    // -1 minus the smallest value is exactly the largest one, so it must be accepted, although
    // negating the right operand by itself would overflow.
    EXPECT_TRUE((Amount::FromCents(-1) - Amount::FromCents(std::numeric_limits<qint64>::min())).InRange());
}

} // namespace
} // namespace pivaro

/*
 * Checks how LibUtils reads a number from text and takes one field from a list. The number tests
 * cover which texts give which value, which are refused and at what step, and whether the result
 * matches right-to-left arithmetic to the last bit. Errors are compared by number, French
 * description and source. The source holds the step, so renumbering the steps of StrToDbl changes
 * these tests too.
 */
#include "base/LibUtils.h"
#include "common/CasePrinter.h"
#include "common/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::Trace;

struct NumberCase
{
    const char* text;
    double expected;
};
// GoogleTest finds this overload through the namespace of NumberCase, so the two must stay
// together. Without it a case would be printed as raw bytes, including a pointer that can change
// from run to run.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << '\"';
    pivaro::testing::PrintCaseText(c.text, os);
    *os << '\"';
}

class StrToDblReads : public ::testing::TestWithParam<NumberCase>
{};

TEST_P(StrToDblReads, TheNumberWithADecimalComma)
{
    const NumberCase& c = GetParam();
    EXPECT_DOUBLE_EQ(LibUtils::StrToDbl(QString::fromUtf8(c.text), QStringLiteral(",")), c.expected) << c.text;
}

// Blanks are passed over wherever they stand: "1 234,56" is 1234.56 and "- 5" is -5. A text of
// blanks or a lone minus reads as 0, whereas the empty text is refused further down. Either side
// of the comma may be missing: "12," is 12 and ",5" is 0.5.
INSTANTIATE_TEST_SUITE_P(Texts, StrToDblReads,
                         ::testing::Values(NumberCase{"0", 0.0}, NumberCase{"12,34", 12.34},
                                           NumberCase{"1 234,56", 1234.56}, NumberCase{"-12,5", -12.5},
                                           NumberCase{"12,", 12.0}, NumberCase{",5", 0.5}, NumberCase{"   ", 0.0},
                                           NumberCase{"- 5", -5.0}, NumberCase{"-", 0.0}, NumberCase{"007,50", 7.5},
                                           NumberCase{" 19,6 ", 19.6}, NumberCase{"0,000001", 0.000001}));

TEST(StrToDbl, ComputesRightToLeftWithFloatingPowersInTheWrittenOrder)
{
    // 3 x 10^-1 is not the double nearest to 0.3: a reader that rounds
    // correctly (or divides by 10) gives other amounts than the statements' own tool.
    const double three = LibUtils::StrToDbl(QStringLiteral("0,3"), QStringLiteral(","));
    // EXPECT_EQ compares doubles exactly. EXPECT_DOUBLE_EQ allows a few units in the last place
    // and would accept both values.
    EXPECT_EQ(three, std::pow(10.0, -1) * 3.0);
    EXPECT_NE(three, 0.3);

    // 12,34: 4; 3 x 10 + 4; 10^-2 x 34; 2 x 10^0 + 0.34; 1 x 10^1 + 2.34.
    double r = 4.0 * std::pow(10.0, 0) + 0.0;
    r = 3.0 * std::pow(10.0, 1) + r;
    // The comma scales what has been summed so far by the number of digits read: two digits, 34,
    // become 0.34. The powers then start again at 10^0 for the whole part.
    r = std::pow(10.0, -2) * r;
    r = 2.0 * std::pow(10.0, 0) + r;
    r = 1.0 * std::pow(10.0, 1) + r;
    EXPECT_EQ(LibUtils::StrToDbl(QStringLiteral("12,34"), QStringLiteral(",")), r);
}

TEST(StrToDbl, UsesTheSeparatorItIsGiven)
{
    EXPECT_DOUBLE_EQ(LibUtils::StrToDbl(QStringLiteral("12.5"), QStringLiteral(".")), 12.5);
    // Once the dot is the separator, a comma is just a character that is not a digit, so it is
    // refused and not skipped as a grouping mark.
    EXPECT_EQ(CatchError([] { LibUtils::StrToDbl(QStringLiteral("12,5"), QStringLiteral(".")); }).Number,
              ErrorNumber::BadNumberFormat);
}

struct BadNumberCase
{
    const char* text;
    // Tells the refusals apart, as they share number and description: 60 for the empty text, 150
    // for a second separator, 230 for a character that has no place where it stands.
    int step;
};
void PrintTo(const BadNumberCase& c, std::ostream* os)
{
    *os << '\"';
    pivaro::testing::PrintCaseText(c.text, os);
    *os << '\"';
}

class StrToDblRefuses : public ::testing::TestWithParam<BadNumberCase>
{};

TEST_P(StrToDblRefuses, WithError516AtTheStepThatFoundIt)
{
    const BadNumberCase& c = GetParam();
    const PivaroError e = CatchError([&] { LibUtils::StrToDbl(QString::fromUtf8(c.text), QStringLiteral(",")); });
    EXPECT_EQ(e.Number, 516);
    EXPECT_EQ(e.Description, QStringLiteral("Mauvais format de nombre."));
    EXPECT_EQ(e.Source, QStringLiteral("LibUtils.StrToDbl (line %1)\r\nPivaro").arg(c.step)) << c.text;
}

// A minus counts only in front: "-12,5" is read above, while "5-" and "1-2" stop at step 230. A
// plus is refused even in front.
INSTANTIATE_TEST_SUITE_P(Texts, StrToDblRefuses,
                         ::testing::Values(BadNumberCase{"", 60}, BadNumberCase{"1.234,56", 230},
                                           BadNumberCase{"1,2,3", 150}, BadNumberCase{"5-", 230},
                                           BadNumberCase{"+5", 230}, BadNumberCase{"1-2", 230},
                                           BadNumberCase{"1\u00A0234,56", 230}, // a non-breaking space is not a blank
                                           BadNumberCase{"1\t2", 230}, BadNumberCase{"12 €", 230},
                                           BadNumberCase{"\u0661", 230}, // a digit of another script
                                           BadNumberCase{"1e5", 230}));

TEST(StrToDbl, ReportsAnOverflowForMoreDigitsThanADoubleHolds)
{
    // 400 digits: a power of ten beyond a double; 3 then 308 zeros: a sum beyond it.
    for (const QString& text : {QString(400, QLatin1Char('9')), QLatin1Char('3') + QString(308, QLatin1Char('0'))}) {
        SCOPED_TRACE(text.size());
        const PivaroError e = CatchError([&] { LibUtils::StrToDbl(text, QStringLiteral(",")); });
        EXPECT_EQ(e.Number, PlatformError::Overflow);
        EXPECT_EQ(e.Description, QStringLiteral("Dépassement de capacité"));
        EXPECT_EQ(e.Source, Trace({"LibUtils.StrToDbl (line 110)", "Pivaro"}));
    }
}

TEST(Field, GivesTheFieldsOfTheLine)
{
    // An empty field inside the list is a valid one and reads as an empty text; only an index
    // outside the list raises.
    const QStringList fields{QStringLiteral("a"), QString(), QStringLiteral("c")};
    EXPECT_EQ(LibUtils::Field(fields, 0), QStringLiteral("a"));
    EXPECT_EQ(LibUtils::Field(fields, 1), QString());
    EXPECT_EQ(LibUtils::Field(fields, 2), QStringLiteral("c"));
}

TEST(Field, FailsWithError9OutsideTheLine)
{
    const QStringList three{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The first index outside equals the size: with three fields 2 works and 3 fails. An empty
    // list has no valid index, not even 0.
    const struct
    {
        QStringList fields;
        qsizetype index;
    } cases[] = {{three, 3}, {three, -1}, {QStringList(), 0}, {three, 1000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const PivaroError e = CatchError([&] { LibUtils::Field(c.fields, c.index); });
        EXPECT_EQ(e.Number, 9);
        EXPECT_EQ(e.Description, QStringLiteral("L'indice n'appartient pas à la sélection"));
        // Field adds no entry of its own to the trace, so the source is the program's name alone,
        // without a step.
        EXPECT_EQ(e.Source, QStringLiteral("Pivaro"));
    }
}

} // namespace
} // namespace pivaro

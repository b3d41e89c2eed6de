/*
 * Checks the two ways of turning text into a date: CDate, which reads day, month and year with an
 * optional time, and FromYyyymmdd, which reads eight digits without separators. Each has a table
 * of accepted texts or values and one of refused texts, and a refusal must raise a type mismatch,
 * not give an invalid date.
 */
#include "base/LibDates.h"
#include "common/CasePrinter.h"
#include "common/ErrorExpectations.h"

#include <gtest/gtest.h>

namespace pivaro {
namespace {

using testing::CatchError;

// The text is followed by the expected parts; a text without a time is expected at midnight.
struct DateCase
{
    const char* text;
    int year, month, day, hour, minute, second;
};
void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << '\"';
    pivaro::testing::PrintCaseText(c.text, os);
    *os << '\"';
}

class CDateAccepts : public ::testing::TestWithParam<DateCase>
{};

TEST_P(CDateAccepts, ReadsDayMonthYear)
{
    const DateCase& c = GetParam();
    const QDateTime d = LibDates::CDate(QString::fromUtf8(c.text));
    EXPECT_EQ(d.date(), QDate(c.year, c.month, c.day)) << c.text;
    EXPECT_EQ(d.time(), QTime(c.hour, c.minute, c.second)) << c.text;
}

// A two-digit year up to 29 falls in the 2000s and from 30 in the 1900s: "01/02/29" is 2029,
// "01/02/30" is 1930. Year-first order is read with dashes, and spaces around the text are
// ignored.
INSTANTIATE_TEST_SUITE_P(
    RegionalForms, CDateAccepts,
    ::testing::Values(DateCase{"15/01/2024", 2024, 1, 15, 0, 0, 0}, DateCase{"5/1/2024", 2024, 1, 5, 0, 0, 0},
                      DateCase{"05-01-2024", 2024, 1, 5, 0, 0, 0}, DateCase{"05.01.2024", 2024, 1, 5, 0, 0, 0},
                      DateCase{"29/02/2024", 2024, 2, 29, 0, 0, 0}, DateCase{"01/02/29", 2029, 2, 1, 0, 0, 0},
                      DateCase{"01/02/30", 1930, 2, 1, 0, 0, 0}, DateCase{"31/12/99", 1999, 12, 31, 0, 0, 0},
                      DateCase{"01/02/00", 2000, 2, 1, 0, 0, 0}, DateCase{"15/01/2024 08:30", 2024, 1, 15, 8, 30, 0},
                      DateCase{"15/01/2024 8:30:45", 2024, 1, 15, 8, 30, 45},
                      DateCase{"2024-01-15", 2024, 1, 15, 0, 0, 0},
                      DateCase{"2024-1-5 23:59:59", 2024, 1, 5, 23, 59, 59},
                      DateCase{" 15/01/2024 ", 2024, 1, 15, 0, 0, 0}));

class CDateRefuses : public ::testing::TestWithParam<const char*>
{};

TEST_P(CDateRefuses, WithTypeMismatch)
{
    // The result is discarded, since the exception is what is tested.
    const PivaroError e = CatchError([this] { LibDates::CDate(QString::fromUtf8(GetParam())); });
    EXPECT_EQ(e.Number, PlatformError::TypeMismatch) << GetParam();
    EXPECT_EQ(e.Description, QStringLiteral("Incompatibilité de type"));
}

// Impossible days are refused, not carried into the next month: 31/02/2024 does not become 2
// March. Mixed separators, a three-digit year, an hour without minutes and 24:00 are refused too.
INSTANTIATE_TEST_SUITE_P(NotDates, CDateRefuses,
                         ::testing::Values("", "   ", "abc", "31/02/2024", "29/02/2023", "32/01/2024", "15/13/2024",
                                           "00/01/2024", "15/01/224", "15/01/2024x", "15/01-2024", "15 01 2024",
                                           "2024/01/15", "20240115", "15/01/2024 24:00", "15/01/2024 10:60",
                                           "15/01/2024 10", "+1/01/2024", "15/01/2024T10:00",
                                           // Arabic-Indic digits are digits for Unicode, not for a date
                                           "\xd9\xa1\xd9\xa5/01/2024"));

// Covers a leap day, and checks that the time is midnight.
TEST(FromYyyymmdd, TakesYearMonthAndLastTwoCharacters)
{
    EXPECT_EQ(LibDates::FromYyyymmdd(QStringLiteral("20240115")).date(), QDate(2024, 1, 15));
    EXPECT_EQ(LibDates::FromYyyymmdd(QStringLiteral("20240229")).date(), QDate(2024, 2, 29));
    EXPECT_EQ(LibDates::FromYyyymmdd(QStringLiteral("20240115")).time(), QTime(0, 0));
}

class FromYyyymmddRefuses : public ::testing::TestWithParam<const char*>
{};

TEST_P(FromYyyymmddRefuses, WithTypeMismatch)
{
    EXPECT_EQ(CatchError([this] { LibDates::FromYyyymmdd(QString::fromUtf8(GetParam())); }).Number,
              PlatformError::TypeMismatch)
        << GetParam();
}

// "2024O115" has a letter O in place of a zero. "202401-5" and "-0240115" have eight characters,
// but a sign where a digit belongs, which a plain number conversion could accept. "00000115" has
// the year zero, which QDate does not know.
INSTANTIATE_TEST_SUITE_P(BadTexts, FromYyyymmddRefuses,
                         ::testing::Values("", "0", "2024011", "2024O115", "2024 115", "202401-5", "20241315",
                                           "20240231", "20230229", "20240100", "00000115", "-0240115"));

} // namespace
} // namespace pivaro

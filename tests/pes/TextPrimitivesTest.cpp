/*
 * Fixes the exact characters that the producer's static helpers give for numbers, dates, escaped
 * text, single tags and UTF-8 bytes. Number formatting runs through one parameterised test fed by
 * two tables of value, pattern and expected text, and the other helpers are called directly. No
 * producer object is needed and no state passes from one case to the next.
 */
#include "common/ErrorExpectations.h"
#include "pes/PESXmlProducer.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <limits>

using pivaro::PESXmlProducer;
using pivaro::PivaroError;
using pivaro::testing::CatchError;

namespace {

struct NumCase
{
    double value;
    const char* pattern;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of NumCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const NumCase& c, std::ostream* os) { *os << c.value << " with " << c.pattern << " -> " << c.expected; }

// Empty because the case needs no set-up; it gets its data from GetParam.
class FormatNumFixTest : public ::testing::TestWithParam<NumCase>
{};

TEST_P(FormatNumFixTest, WritesTheNumberWithThePattern)
{
    const NumCase& c = GetParam();
    EXPECT_EQ(PESXmlProducer::FormatNumFix(c.value, QString::fromLatin1(c.pattern)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, FormatNumFixTest,
                         ::testing::Values(NumCase{12.5, "0.##", "12.5"}, NumCase{0.125, "0.##", "0.13"},
                                           NumCase{3.14159, "0.####", "3.1416"}, NumCase{2, "0.0", "2.0"},
                                           NumCase{1234.567, "0.##", "1234.57"}, NumCase{-0.5, "0.###", "-0.5"},
                                           NumCase{12, "0.##", "12"}, NumCase{12.001, "0.##", "12"},
                                           NumCase{-0.001, "0.##", "-0"}, NumCase{0, "0.##", "0"},
                                           NumCase{-7, "0.##", "-7"}, NumCase{0.12346, "0.####", "0.1235"},
                                           NumCase{1.5, "0.##", "1.5"}, NumCase{19.6, "0.##", "19.6"},
                                           NumCase{0.05, "0.###", "0.05"}, NumCase{0.04, "0.0", "0.0"},
                                           NumCase{0.05, "0.0", "0.1"}, NumCase{9.999, "0.##", "10"},
                                           NumCase{1e20, "0.##", "100000000000000000000"}, NumCase{-0.0, "0.##", "0"}));

// Halves as an accountant reads the number, not as the double stores it.
INSTANTIATE_TEST_SUITE_P(Halves, FormatNumFixTest,
                         ::testing::Values(NumCase{2.675, "0.##", "2.68"}, NumCase{1.005, "0.##", "1.01"},
                                           NumCase{-2.675, "0.##", "-2.68"}, NumCase{0.0005, "0.###", "0.001"},
                                           NumCase{28.125, "0.##", "28.13"}, NumCase{0.00005, "0.####", "0.0001"}));

TEST(FormatNumFix, WritesZeroForAValueThatIsNotANumber)
{
    EXPECT_EQ(PESXmlProducer::FormatNumFix(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("0.##")),
              QStringLiteral("0"));
    // The zero follows the pattern as well, hence 0.0 here and a plain 0 above.
    EXPECT_EQ(PESXmlProducer::FormatNumFix(-std::numeric_limits<double>::infinity(), QStringLiteral("0.0")),
              QStringLiteral("0.0"));
}

TEST(FormatNumFix, RefusesAPatternItDoesNotKnowWithItsName)
{
    // Near misses of the accepted patterns: no leading zero, a 0 after a #, a comma for the point,
    // two leading zeros, and no pattern at all.
    for (const char* pattern : {"", "#.##", "0.#0", "0,##", "00.##"}) {
        SCOPED_TRACE(pattern);
        const PivaroError e = CatchError([&] { PESXmlProducer::FormatNumFix(1, QString::fromLatin1(pattern)); });
        EXPECT_EQ(e.Number, 5);
        EXPECT_EQ(e.Source, QStringLiteral("PESXmlProducer.FormatNumFix (line 10)\r\nPivaro"));
    }
}

TEST(FormatInteger, WritesDigitsAndNothingForZero)
{
    // Unlike FormatNumFix, zero gives an empty text and not the digit.
    EXPECT_EQ(PESXmlProducer::FormatInteger(0), QString());
    EXPECT_EQ(PESXmlProducer::FormatInteger(7), QStringLiteral("7"));
    EXPECT_EQ(PESXmlProducer::FormatInteger(2024), QStringLiteral("2024"));
    EXPECT_EQ(PESXmlProducer::FormatInteger(123456), QStringLiteral("123456")); // beyond the pattern's "#" count
    EXPECT_EQ(PESXmlProducer::FormatInteger(-5), QStringLiteral("-5"));
}

TEST(FormatDate, WritesYearMonthDayAndTheZeroDateWhenNotSet)
{
    EXPECT_EQ(PESXmlProducer::FormatDate(QDateTime(QDate(2024, 3, 5), QTime(23, 59))), QStringLiteral("2024-03-05"));
    // A year below 1000 is padded to four digits.
    EXPECT_EQ(PESXmlProducer::FormatDate(QDateTime(QDate(999, 12, 1), QTime(0, 0))), QStringLiteral("0999-12-01"));
    // A date that is not set gives a fixed date, not an empty text.
    EXPECT_EQ(PESXmlProducer::FormatDate(QDateTime()), QStringLiteral("1899-12-30"));
}

struct EscapeCase
{
    QString text;
    QString expected;
};

TEST(EscapeXML, ReplacesTheFiveEntitiesAndNothingElse)
{
    // The second row shows that text already escaped is escaped again: its ampersand is replaced
    // like any other. Callers must therefore escape once only. Tab, line feed and carriage return
    // pass unchanged.
    const EscapeCase cases[] = {
        {QStringLiteral("Dupont & <Fils>"), QStringLiteral("Dupont &amp; &lt;Fils&gt;")},
        {QStringLiteral("déjà &lt;"), QStringLiteral("déjà &amp;lt;")},
        {QStringLiteral("l'\"as\""), QStringLiteral("l&apos;&quot;as&quot;")},
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd")},
        {QString(), QString()},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PESXmlProducer::EscapeXML(c.text), c.expected);
    }
}

TEST(EscapeXML, PutsABlankForWhatXmlForbids)
{
    // Control characters on both sides of the permitted tab, line feed and carriage return, two
    // values at the end of the 16-bit range, and the first and last of each kind of surrogate
    // half.
    const char16_t forbidden[] = {0x0000, 0x0001, 0x0008, 0x000B, 0x000C, 0x000E, 0x001F,
                                  0xFFFE, 0xFFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF};
    for (char16_t c : forbidden) {
        SCOPED_TRACE(int(c));
        // Added as a QChar, so that even the zero character becomes part of the string and does
        // not end it.
        const QString text = QStringLiteral("a") + QChar(c) + QStringLiteral("b");
        EXPECT_EQ(PESXmlProducer::EscapeXML(text), QStringLiteral("a b"));
    }
    // Two halves in the right order form one character and must come through untouched.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(PESXmlProducer::EscapeXML(pair + QStringLiteral("&")), pair + QStringLiteral("&amp;"));
    // A pair the wrong way round is two lone halves.
    const QString reversed = QString(pair.at(1)) + pair.at(0);
    // Each half gets its own blank, so the text keeps its length.
    EXPECT_EQ(PESXmlProducer::EscapeXML(reversed), QStringLiteral("  "));
}

TEST(BuildTagXML, WritesAnEmptyElementWithTheEscapedValue)
{
    // The tag builder escapes the value itself, so callers hand it plain text.
    EXPECT_EQ(PESXmlProducer::BuildTagXML(QStringLiteral("Nom"), QStringLiteral("V"), QStringLiteral("A&B")),
              QStringLiteral("<Nom V=\"A&amp;B\"/>"));
    // An empty value still writes the attribute; it is not left out.
    EXPECT_EQ(PESXmlProducer::BuildTagXML(QStringLiteral("Objet"), QStringLiteral("V"), QString()),
              QStringLiteral("<Objet V=\"\"/>"));
}

TEST(AToUTF8, EncodesWithoutByteOrderMark)
{
    const QByteArray bytes = PESXmlProducer::AToUTF8(QStringLiteral("Réglé"));
    // The second hexadecimal escape ends at the g only because g is no hexadecimal digit; a letter
    // from a to f there would be read into it.
    EXPECT_EQ(bytes, QByteArray("R\xC3\xA9gl\xC3\xA9"));
    // One character held as two UTF-16 units becomes a single sequence of four bytes.
    EXPECT_EQ(PESXmlProducer::AToUTF8(QString::fromUcs4(U"\U0001F600")), QByteArray("\xF0\x9F\x98\x80"));
    EXPECT_EQ(PESXmlProducer::AToUTF8(QString()), QByteArray());
}

} // namespace

/*
 * Checks how CommandParser turns a command line into named parameters. Parse reads one line of
 * text, ParseArguments a list of separate arguments, and ParseCommandLine goes one way or the
 * other according to IsRaw. A switch without a value holds its own name between hash marks, as
 * "#a#" for "/a", and a name given twice is an error whatever its letter case. The tables of cases
 * go through ExpectParams, which compares the whole set of parameters.
 */
#include "app/CommandParser.h"
#include "common/CasePrinter.h"
#include "common/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <utility>
#include <vector>

using namespace pivaro;
using pivaro::testing::CatchError;

namespace {

using Params = std::vector<std::pair<const char*, const char*>>;

struct ParseCase
{
    const char* commandLine;
    Params expected; // every parameter held, and nothing else
};
// GoogleTest finds this overload by the argument's type and uses it to show the case in its
// messages instead of the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '\"';
    pivaro::testing::PrintCaseText(c.commandLine, os);
    *os << '\"';
}

// The count catches parameters that should not be there. Presence is checked apart from the value
// because an absent name also reads as empty, so a parameter expected to be empty would otherwise
// pass when missing.
void ExpectParams(const CommandParser& parser, const Params& expected)
{
    EXPECT_EQ(parser.ParamCount(), static_cast<int>(expected.size()));
    for (const auto& [name, value] : expected) {
        EXPECT_TRUE(parser.isParamPresent(QString::fromUtf8(name))) << name;
        EXPECT_EQ(parser.Param(QString::fromUtf8(name)), QString::fromUtf8(value)) << name;
    }
}

class ParseTest : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(ParseTest, HoldsTheParametersOfEachSegment)
{
    CommandParser parser;
    parser.Parse(QString::fromUtf8(GetParam().commandLine));
    ExpectParams(parser, GetParam().expected);
}

// Text before the first slash is dropped, so "ignore /x" holds x alone. In "/a/c" no blank follows
// the a, which gives the marker "#a#", whereas "/a /c ..." gives it an empty value. Only the first
// "=" cuts: "/c=a=b" holds "a=b". Blanks around "=" and at the end go, but quotes stay in the
// value. A lone "/" is a parameter with an empty name, hence "##".
INSTANTIATE_TEST_SUITE_P(
    Examples, ParseTest,
    ::testing::Values(ParseCase{"", {}}, ParseCase{"    ", {}}, ParseCase{"/a", {{"a", "#a#"}}},
                      ParseCase{"  /A  ", {{"A", "#A#"}}},
                      // The blank before the next "/" stays in the segment: an empty value, not the marker.
                      ParseCase{"/a /c C:\\Releves", {{"a", ""}, {"c", "C:\\Releves"}}},
                      ParseCase{"/c C:\\Releves /a", {{"c", "C:\\Releves"}, {"a", "#a#"}}},
                      ParseCase{"/c", {{"c", "#c#"}}}, ParseCase{"/c=C:\\Releves", {{"c", "C:\\Releves"}}},
                      ParseCase{"/c = C:\\Releves ", {{"c", "C:\\Releves"}}},
                      ParseCase{"/c \"C:\\Mes releves\\\"", {{"c", "\"C:\\Mes releves\\\""}}},
                      // A forward slash always starts a segment, even inside a path.
                      ParseCase{"/c C:/in/amex", {{"c", "C:"}, {"in", "#in#"}, {"amex", "#amex#"}}},
                      // "=" is looked for before the blank.
                      ParseCase{"/c dossier=x", {{"c dossier", "x"}}}, ParseCase{"/c=a=b", {{"c", "a=b"}}},
                      ParseCase{"C:\\Releves", {}}, ParseCase{"ignore /x", {{"x", "#x#"}}},
                      ParseCase{"/a/c", {{"a", "#a#"}, {"c", "#c#"}}}, ParseCase{"/", {{"", "##"}}}));

struct FailCase
{
    const char* commandLine;
    int paramsBeforeFailure;
};
void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << '\"';
    pivaro::testing::PrintCaseText(c.commandLine, os);
    *os << '\"';
}

class ParseDuplicateTest : public ::testing::TestWithParam<FailCase>
{};

// The parameters read before the duplicate stay in the parser after the error, and those behind it
// are not read. The source is compared only up to the step number, which may therefore change
// freely.
TEST_P(ParseDuplicateTest, FailsWith457AndStopsAtTheDuplicate)
{
    CommandParser parser;
    const PivaroError e = CatchError([&] { parser.Parse(QString::fromUtf8(GetParam().commandLine)); });
    EXPECT_EQ(e.Number, PlatformError::DuplicateKey);
    EXPECT_TRUE(e.Source.startsWith(QStringLiteral("CommandParser.Parse (line "))) << e.Source.toStdString();
    EXPECT_EQ(parser.ParamCount(), GetParam().paramsBeforeFailure);
}

// In "/c x /a /C=y /b" the parser holds c and a when /C repeats c, so two remain and /b is not
// reached.
INSTANTIATE_TEST_SUITE_P(Examples, ParseDuplicateTest,
                         ::testing::Values(FailCase{"/a /a", 1}, FailCase{"/a /A", 1}, FailCase{"/c x /c y /b", 1},
                                           FailCase{"/c x /a /C=y /b", 2}));

// Asking for an unknown name is no error. The last check shows that a lookup ignores letter case:
// "C" finds what "/c" stored.
TEST(CommandParserTest, UnknownNameReadsEmptyAndAbsent)
{
    CommandParser parser;
    parser.Parse(QStringLiteral("/c x"));
    EXPECT_EQ(parser.Param(QStringLiteral("a")), QString());
    EXPECT_FALSE(parser.isParamPresent(QStringLiteral("a")));
    EXPECT_EQ(parser.Param(QStringLiteral("C")), QStringLiteral("x"));
}

struct ArgumentsCase
{
    std::vector<const char*> arguments;
    Params expected;
};
void PrintTo(const ArgumentsCase& c, std::ostream* os) { pivaro::testing::PrintCaseTexts(c.arguments, os); }

class ParseArgumentsTest : public ::testing::TestWithParam<ArgumentsCase>
{};

TEST_P(ParseArgumentsTest, MapsTheArgumentsToParameters)
{
    QStringList arguments;
    for (const char* a : GetParam().arguments)
        arguments.append(QString::fromUtf8(a));
    CommandParser parser;
    parser.ParseArguments(arguments);
    ExpectParams(parser, GetParam().expected);
}

// The marker keeps the case typed, so "-A" is found as a but holds "#A#". After "/c", "/a" opens a
// parameter of its own, while "-x" and a path become the value of c. An argument that belongs to
// no switch is dropped, as "dossier" alone or "reste" after "/c d". A path standing alone is read
// as a switch: "/srv/in" is named "srv/in".
INSTANTIATE_TEST_SUITE_P(
    Examples, ParseArgumentsTest,
    ::testing::Values(ArgumentsCase{{}, {}}, ArgumentsCase{{"/a"}, {{"a", "#a#"}}},
                      ArgumentsCase{{"-A"}, {{"a", "#A#"}}}, ArgumentsCase{{"/c"}, {{"c", "#c#"}}},
                      // A folder is one argument: slashes and blanks belong to it.
                      ArgumentsCase{{"/c", "/home/compta/Relevés carte"}, {{"c", "/home/compta/Relevés carte"}}},
                      ArgumentsCase{{"-C", "dossier"}, {{"c", "dossier"}}},
                      ArgumentsCase{{"-c=/srv/in/amex"}, {{"c", "/srv/in/amex"}}},
                      ArgumentsCase{{"/c=/srv/in amex"}, {{"c", "/srv/in amex"}}},
                      ArgumentsCase{{"/c", "/a"}, {{"c", "#c#"}, {"a", "#a#"}}},
                      ArgumentsCase{{"/a", "/c", "/srv/in"}, {{"a", "#a#"}, {"c", "/srv/in"}}},
                      ArgumentsCase{{"/c", "-x"}, {{"c", "-x"}}}, ArgumentsCase{{"/x"}, {{"x", "#x#"}}},
                      ArgumentsCase{{"-x"}, {{"x", "#x#"}}}, ArgumentsCase{{"/srv/in"}, {{"srv/in", "#srv/in#"}}},
                      ArgumentsCase{{"dossier"}, {}}, ArgumentsCase{{"/c", "d", "reste"}, {{"c", "d"}}}));

// A slash and a dash give the same name, and "-C=y" repeats "/c". In the last case the second "/c"
// counts as a duplicate, not as the value of the first.
TEST(CommandParserTest, ArgumentsGivenTwiceFailWith457)
{
    const std::vector<QStringList> cases = {
        {QStringLiteral("/a"), QStringLiteral("-a")},
        {QStringLiteral("/c"), QStringLiteral("x"), QStringLiteral("-C=y")},
        {QStringLiteral("/c"), QStringLiteral("/c")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        CommandParser parser;
        EXPECT_EQ(CatchError([&] { parser.ParseArguments(arguments); }).Number, PlatformError::DuplicateKey);
    }
}

// The cut falls right after the program's name, so the blanks that follow are kept. A quoted name
// ends at its closing quote, not at the blank in "Program Files". If that quote never comes, the
// name takes the whole line and nothing is left.
TEST(CommandParserTest, TextAfterProgramNameKeepsQuotes)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"pivaro.exe", ""},
        {"pivaro.exe /a", " /a"},
        {"\"C:\\Program Files\\Pivaro\\pivaro.exe\" /c \"C:\\Mes releves\\\"", " /c \"C:\\Mes releves\\\""},
        {"  C:\\pivaro\\pivaro.exe   /c=D:\\in", "   /c=D:\\in"},
        {"\"C:\\Pivaro\\pivaro.exe", ""},
    };
    for (const auto& [full, rest] : cases) {
        SCOPED_TRACE(full);
        EXPECT_EQ(CommandParser::TextAfterProgramName(QString::fromUtf8(full)), QString::fromUtf8(rest));
    }
}

// The one entry for both systems: Windows's raw line is cut after the
// program's name, where a slash begins a switch; elsewhere each argument is
// whole, so a folder with slashes stays one value.
TEST(CommandParserTest, CommandLineOfEitherSystemReadsItsOwnWay)
{
    Platform::CommandLine raw;
    raw.IsRaw = true;
    raw.Raw = QStringLiteral("\"C:\\Pivaro\\pivaro.exe\" /c C:\\Relevés");
    CommandParser fromRaw;
    fromRaw.ParseCommandLine(raw);
    EXPECT_EQ(CommandParser::TextOf(raw), QStringLiteral(" /c C:\\Relevés"));
    ExpectParams(fromRaw, {{"c", "C:\\Relevés"}});

    // IsRaw is left at its default, which makes the parser read the list of arguments.
    Platform::CommandLine arguments;
    arguments.Arguments = QStringList{QStringLiteral("/c"), QStringLiteral("/home/compta/relevés/2024")};
    CommandParser fromArguments;
    fromArguments.ParseCommandLine(arguments);
    // The text form is the arguments joined by a blank.
    EXPECT_EQ(CommandParser::TextOf(arguments), QStringLiteral("/c /home/compta/relevés/2024"));
    ExpectParams(fromArguments, {{"c", "/home/compta/relevés/2024"}});

    EXPECT_TRUE(CommandParser::TextOf(Platform::CommandLine()).isEmpty());
}

} // namespace

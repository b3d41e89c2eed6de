/*
 * The tests check whether the transactions of one invoice follow one another in a file, and that
 * the answer does not depend on how the file is cut. A case is a short string that See turns into
 * calls on a grouping. Seen in one go, the grouping is closed with Complete and then asked with
 * Grouped; seen in parts, there is one grouping per part and InvoiceGrouping::Apart judges them
 * together, in file order. The two answers have opposite senses, so one is negated before they are
 * compared.
 */
#include "builders/InvoiceGrouping.h"
#include "common/CasePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pivaro {
namespace {

// The transactions of a file, one character each: a letter is an invoice's
// number, "-" a transaction without one, "?" one whose number cannot be read,
// "." a record that belongs to no invoice.
void See(InvoiceGrouping& grouping, const std::string& transactions)
{
    // A "." makes no call at all. The view given to Keyed covers the loop's own character, so it
    // is valid only during that call.
    for (const char t : transactions) {
        if (t == '-')
            grouping.Keyless();
        else if (t == '?')
            grouping.Unknown();
        else if (t != '.')
            grouping.Keyed(QByteArrayView(&t, 1));
    }
}

bool GroupedInOneGo(const std::string& transactions)
{
    InvoiceGrouping grouping;
    See(grouping, transactions);
    // Comes after the last transaction and before the answer is read. The parts in the test below
    // go to Apart without this call.
    grouping.Complete();
    return grouping.Grouped();
}

struct GroupingCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::string transactions;
    bool grouped;
};
// GoogleTest finds this by the namespace of its argument, so it must stay beside the struct.
void PrintTo(const GroupingCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class InvoiceGroupingTest : public ::testing::TestWithParam<GroupingCase>
{};

// Cut in up to four parts anywhere, each part seen apart, the file groups
// as it does seen in one go.
TEST_P(InvoiceGroupingTest, PartsGroupAsTheWholeFile)
{
    const std::string& all = GetParam().transactions;
    ASSERT_EQ(GroupedInOneGo(all), GetParam().grouped);
    const std::size_t n = all.size();
    // The cuts satisfy a <= b <= c, and equal positions give empty parts, so cuts in fewer than
    // four parts are covered too. "ABA" has 20 cuts; a = 1, b = 1, c = 2 gives "A", "", "B", "A".
    for (std::size_t a = 0; a <= n; ++a) {
        for (std::size_t b = a; b <= n; ++b) {
            for (std::size_t c = b; c <= n; ++c) {
                const std::vector<std::string> cut = {all.substr(0, a), all.substr(a, b - a), all.substr(b, c - b),
                                                      all.substr(c)};
                // Sized at once because `parts` keeps pointers to its elements, which growth would
                // leave dangling.
                std::vector<InvoiceGrouping> seen(cut.size());
                std::vector<const InvoiceGrouping*> parts;
                for (std::size_t i = 0; i < cut.size(); ++i) {
                    See(seen[i], cut[i]);
                    parts.push_back(&seen[i]);
                }
                EXPECT_EQ(!InvoiceGrouping::Apart(parts), GetParam().grouped)
                    << cut[0] << "|" << cut[1] << "|" << cut[2] << "|" << cut[3];
            }
        }
    }
}

// A transaction without number splits an invoice ("A-A") but may stand between two ("A-B--C"), and
// one unreadable number is enough to refuse the file. In the last two cases a cut can leave ".."
// as a part of its own, across which the last invoice before it must be remembered.
INSTANTIATE_TEST_SUITE_P(Files, InvoiceGroupingTest,
                         ::testing::Values(GroupingCase{"Empty", "", true}, GroupingCase{"Grouped", "AABCCCD", true},
                                           GroupingCase{"NumberComesBack", "ABA", false},
                                           GroupingCase{"ComesBackLater", "AABBCCDDA", false},
                                           GroupingCase{"RecordsOfNoInvoiceBetween", "A..AB.B", true},
                                           GroupingCase{"WithoutNumberBetweenTwoOfAnInvoice", "A-A", false},
                                           GroupingCase{"WithoutNumberBetweenInvoices", "A-B--C", true},
                                           GroupingCase{"NumberUnreadable", "AB?C", false},
                                           GroupingCase{"LetterCaseIsTheSame", "aAbB", true},
                                           GroupingCase{"LetterCaseComesBack", "aBA", false},
                                           GroupingCase{"ComesBackAfterAPartOfNoInvoice", "AB..A", false},
                                           GroupingCase{"GoesOnAcrossAPartOfNoInvoice", "AA..AB", true}),
                         [](const ::testing::TestParamInfo<GroupingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace pivaro

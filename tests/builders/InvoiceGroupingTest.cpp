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
    grouping.Complete();
    return grouping.Grouped();
}

struct GroupingCase
{
    const char* name;
    std::string transactions;
    bool grouped;
};
void PrintTo(const GroupingCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class InvoiceGroupingTest : public ::testing::TestWithParam<GroupingCase>
{};

// Cut in two or three parts anywhere, each part seen apart then appended in
// order, the file groups as it does seen in one go.
TEST_P(InvoiceGroupingTest, PartsAppendedGroupAsTheWholeFile)
{
    const std::string& all = GetParam().transactions;
    ASSERT_EQ(GroupedInOneGo(all), GetParam().grouped);
    for (std::size_t first = 0; first <= all.size(); ++first) {
        for (std::size_t second = first; second <= all.size(); ++second) {
            InvoiceGrouping whole;
            for (const std::string& part :
                 {all.substr(0, first), all.substr(first, second - first), all.substr(second)}) {
                InvoiceGrouping seen;
                See(seen, part);
                whole.Append(seen);
            }
            whole.Complete();
            EXPECT_EQ(whole.Grouped(), GetParam().grouped)
                << all.substr(0, first) << "|" << all.substr(first, second - first) << "|" << all.substr(second);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, InvoiceGroupingTest,
                         ::testing::Values(GroupingCase{"Empty", "", true}, GroupingCase{"Grouped", "AABCCCD", true},
                                           GroupingCase{"NumberComesBack", "ABA", false},
                                           GroupingCase{"ComesBackLater", "AABBCCDDA", false},
                                           GroupingCase{"RecordsOfNoInvoiceBetween", "A..AB.B", true},
                                           GroupingCase{"WithoutNumberBetweenTwoOfAnInvoice", "A-A", false},
                                           GroupingCase{"WithoutNumberBetweenInvoices", "A-B--C", true},
                                           GroupingCase{"NumberUnreadable", "AB?C", false},
                                           GroupingCase{"LetterCaseIsTheSame", "aAbB", true},
                                           GroupingCase{"LetterCaseComesBack", "aBA", false}),
                         [](const ::testing::TestParamInfo<GroupingCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace pivaro

#pragma once
// What gtest prints for a table's case, in its listing and the test's name:
// one short line that is the same at every build (not the case's raw bytes).
#include <ostream>
#include <string_view>
#include <vector>

namespace pivaro::testing {

// `text` on one line: control characters written as escapes (\t, \r, \n, \xNN).
void PrintCaseText(std::string_view text, std::ostream* os);
// The texts between brackets, separated by commas.
void PrintCaseTexts(const std::vector<const char*>& texts, std::ostream* os);

} // namespace pivaro::testing

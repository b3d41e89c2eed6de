#pragma once
#include <vector>

namespace pivaro {

// One row of the ISO alpha-3 to INSEE correspondence; insee3 is -1 where the
// table gives no code (France).
struct CountryRow
{
    const char* alpha3;
    int insee3;
    const char* name; // French, UTF-8
};

const std::vector<CountryRow>& CountryTable();

} // namespace pivaro

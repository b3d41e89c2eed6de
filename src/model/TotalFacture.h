#pragma once
#include <memory>

namespace pivaro {

// Totals of an invoice.
class TotalFacture
{
public:
    double MontantHT = 0;
    double MontantTVA = 0;
    double MontantTTC = 0;
};

using TotalFacturePtr = std::shared_ptr<TotalFacture>;

} // namespace pivaro

#pragma once
#include <memory>

namespace pivaro {

// One VAT rate of an invoice.
class DetailTva
{
public:
    double TauxTVA = 0;
    double MtBaseHT = 0;
    double MtTVA = 0;
};

using DetailTvaPtr = std::shared_ptr<DetailTva>;

} // namespace pivaro

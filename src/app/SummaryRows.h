#pragma once
#include "log/SummaryPage.h"
#include "model/Facture.h"
#include "model/Tiers.h"
#include "pes/PesXmlElements.h"

#include <QString>
#include <unordered_map>
#include <utility>

namespace pivaro {

// What the summary page shows of each invoice that the PES writer has just written.
class SummaryRows
{
public:
    SummaryPage::Invoice Of(const Facture& facture, const PesXmlElements::WrittenTotals& totals);

private:
    // The invoices of a statement share a few CFIs: each one's text is made once.
    const QString& CfiTextOf(const TiersPtr& cfi);

    // Each CFI held with its text, so that its address names no other party.
    std::unordered_map<const Tiers*, std::pair<TiersPtr, QString>> cfiTexts_;
};

} // namespace pivaro

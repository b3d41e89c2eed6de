/*
 * Builds one summary row per written invoice from the invoice's parties and the totals given with
 * it. The display text of a CFI comes from a cache kept between calls, so one object should serve
 * a whole run of invoices.
 */
#include "app/SummaryRows.h"

namespace pivaro {

namespace {

// A CFI by its name, with its number when the name does not hold it.
QString CfiText(const Tiers& cfi)
{
    if (cfi.Siret.isEmpty() || cfi.Nom.contains(cfi.Siret))
        return cfi.Nom;
    return cfi.Nom + QStringLiteral(" (") + cfi.Siret + QLatin1Char(')');
}

} // namespace

SummaryPage::Invoice SummaryRows::Of(const Facture& facture, const PesXmlElements::WrittenTotals& totals)
{
    SummaryPage::Invoice row;
    row.DateEmission = facture.DateEmission.date();
    row.NumFacture = facture.NumFacture;
    for (const TiersPtr& tiers : facture.Tiers()) {
        if (!tiers)
            continue;
        // The first party of each type with a non-empty text wins; a nameless supplier leaves the
        // place to a later one.
        if (tiers->typTiers == TypTiersFournisseur && row.Fournisseur.isEmpty())
            row.Fournisseur = tiers->Nom;
        else if (tiers->typTiers == TypTiersCFI && row.Cfi.isEmpty())
            row.Cfi = CfiTextOf(tiers);
    }
    row.Lignes = facture.Lignes().size();
    row.Avoir = facture.Avoir;
    row.MtTotalHT = totals.MtTotalHT;
    row.MtTotalTVA = totals.MtTotalTVA;
    row.MtTotalTTC = totals.MtTotalTTC;
    return row;
}

const QString& SummaryRows::CfiTextOf(const TiersPtr& cfi)
{
    constexpr std::size_t kKept = 256;
    auto found = cfiTexts_.find(cfi.get());
    if (found == cfiTexts_.end()) {
        // Clearing ends every reference returned before, so a caller must copy the text before the
        // next call, as Of does.
        if (cfiTexts_.size() >= kKept)
            cfiTexts_.clear();
        found = cfiTexts_.emplace(cfi.get(), std::pair(cfi, CfiText(*cfi))).first;
    }
    return found->second.second;
}

} // namespace pivaro

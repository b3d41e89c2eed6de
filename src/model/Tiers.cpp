/*
 * Checks a party's required fields one after another and gathers a label for each missing one
 * instead of stopping at the first, so that the caller can name them all together.
 */
#include "model/Tiers.h"

#include "base/LibErrors.h"
#include "base/LibUtils.h"

namespace pivaro {

namespace {

// Blank: empty once the spaces at both ends are removed.
bool IsBlank(const QString& text) { return LibUtils::TrimBlanks(text).isEmpty(); }

} // namespace

bool Tiers::ControleInformationsRequises(QStringList& outInfosManquantes) const
{
    Step step("Tiers.ControleInformationsRequises");
    return WithTrace(step, [&] {
        // Emptied first: labels left from an earlier call would make a complete party fail.
        step = 10; outInfosManquantes = QStringList();
        step = 20;
        if (IsBlank(Nom))
            outInfosManquantes.append(QStringLiteral("Nom"));
        step = 30;
        // One filled line among the three is enough, but postcode and town are both needed;
        // whatever is missing, "Adresse" is added once.
        if ((IsBlank(adresse_.Adr1) && IsBlank(adresse_.Adr2) && IsBlank(adresse_.Adr3)) || IsBlank(adresse_.CP)
            || IsBlank(adresse_.Ville))
            outInfosManquantes.append(QStringLiteral("Adresse"));
        step = 40;
        // Any explicit country code skips both the Siret and the RCS checks.
        if (adresse_.CodePays == -1) {
            step = 50;
            if (IsBlank(Siret))
                outInfosManquantes.append(QStringLiteral("Siret"));
            step = 60;
            if (typTiers != TypTiersCFI && typTiers != TypTiersCollectivite && IsBlank(RCS))
                outInfosManquantes.append(QStringLiteral("Rcs"));
        }
        step = 70; return outInfosManquantes.isEmpty();
    });
}

} // namespace pivaro

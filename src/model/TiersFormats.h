#pragma once
#include "model/Adresse.h"

#include <QString>

namespace pivaro {

// The shape of a party's identifiers, as France gives them. Checked before a
// party is stored; a conversion takes them as they are.
class TiersFormats
{
public:
    // No country given, or France's INSEE code.
    static bool IsLocatedInFrance(const Adresse& adresse);
    // Five digits.
    static bool IsFrenchPostcode(const QString& cp);
    // Fourteen digits.
    static bool IsSiret(const QString& siret);
    // Nine digits: the company's number, the first nine of its SIRET.
    static bool IsSiren(const QString& siren);
    // The Luhn key of a fourteen-digit SIRET, or La Poste's own rule for its
    // establishments (digit sum a multiple of five). A wrong key is worth a
    // warning only: some SIRET are known to break the rule.
    static bool HasValidSiretKey(const QString& siret);

    static constexpr qint16 kCodePaysFrance = 100;
};

} // namespace pivaro

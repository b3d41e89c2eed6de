/*
 * Stateless tests of French party identifiers: each shape is an exact length of ASCII digits, and
 * the SIRET key is computed only once that shape holds.
 */
#include "model/TiersFormats.h"

namespace pivaro {

namespace {

// Compares against '0' to '9' rather than QChar::isDigit(), which also accepts other scripts'
// digits.
bool IsDigits(const QString& text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

bool TiersFormats::IsLocatedInFrance(const Adresse& adresse)
{
    return adresse.CodePays == -1 || adresse.CodePays == kCodePaysFrance;
}

bool TiersFormats::IsFrenchPostcode(const QString& cp) { return IsDigits(cp, 5); }

bool TiersFormats::IsSiret(const QString& siret) { return IsDigits(siret, 14); }

bool TiersFormats::IsSiren(const QString& siren) { return IsDigits(siren, 9); }

bool TiersFormats::HasValidSiretKey(const QString& siret)
{
    // The loop relies on this: digitValue() gives -1 for a non-digit, and the doubled places
    // assume an even length.
    if (!IsSiret(siret))
        return false;
    int luhn = 0;
    int digits = 0;
    for (qsizetype i = 0; i < siret.size(); ++i) {
        const int digit = siret.at(i).digitValue();
        digits += digit;
        // From the right, every second digit counts twice; fourteen digits put them at even places.
        const int counted = i % 2 == 0 ? digit * 2 : digit;
        // Taking 9 off adds the two digits of the double: 8 gives 16, counted 7.
        luhn += counted > 9 ? counted - 9 : counted;
    }
    // 356000000 followed by 00001 sums to 15 both ways: the Luhn test fails, the multiple of five
    // passes.
    return luhn % 10 == 0 || (siret.startsWith(QLatin1String("356000000")) && digits % 5 == 0);
}

} // namespace pivaro

/*
 * Checks the party record Tiers: its defaults, the list of required details that are missing, when
 * its address counts as empty, and the French postcode, SIRET and SIREN formats. The table tests
 * start from a complete party or an empty address and apply one small change per case, so a
 * failure points at that change. The change runs after the type is set and may replace the whole
 * party.
 */
#include "model/Tiers.h"
#include "model/TiersFormats.h"

#include <functional>
#include <gtest/gtest.h>

namespace pivaro {
namespace {

TEST(TiersDefaults, NewPartyIsUnstoredWithAnEmptyAddress)
{
    const Tiers t;
    EXPECT_EQ(t.InternalId, -1);
    EXPECT_EQ(t.typTiers, -1);
    EXPECT_EQ(t.CatTiers, QStringLiteral("01"));
    EXPECT_EQ(t.NatJur, QStringLiteral("00"));
    EXPECT_TRUE(t.DteMalade.isNull());
    EXPECT_TRUE(t.DteIdTiers.isNull());
    // -1 means that no country is set: the address still counts as empty, while 109 in the Members
    // cases below makes it not empty.
    EXPECT_EQ(t.Adresse().CodePays, -1);
    EXPECT_TRUE(t.Adresse().IsEmpty());
    // Unlike the address, the bank account does not exist until someone assigns one, so test the
    // pointer before using it.
    EXPECT_EQ(t.CptBancaire, nullptr);
}

// A party with everything that any type could require, located in France.
Tiers CompleteParty(qint32 type)
{
    Tiers t;
    t.typTiers = type;
    t.Nom = QStringLiteral("Fournitures Dupont");
    t.Siret = QStringLiteral("12345678900011");
    t.RCS = QStringLiteral("RCS Lyon B 123");
    // The country is left at -1, which counts as France, so the French rules for SIRET and RCS
    // apply until a case changes it.
    t.Adresse().Adr1 = QStringLiteral("1 rue de la Paix");
    t.Adresse().CP = QStringLiteral("69001");
    t.Adresse().Ville = QStringLiteral("Lyon");
    return t;
}

struct ControleCase
{
    const char* name;
    qint32 type;
    std::function<void(Tiers&)> change;
    // The labels expected, in the order Nom, Adresse, Siret, Rcs; an empty list also means that
    // the check must return true.
    QStringList missing;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ControleCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const ControleCase& c, std::ostream* os) { *os << c.name; }

class ControleInformationsRequises : public ::testing::TestWithParam<ControleCase>
{};

TEST_P(ControleInformationsRequises, ListsTheMissingLabelsInOrder)
{
    const ControleCase& c = GetParam();
    Tiers t = CompleteParty(c.type);
    c.change(t);
    // The stale entry proves that the call empties the list first, even when nothing is missing.
    QStringList missing{QStringLiteral("left over from a previous call")};

    EXPECT_EQ(t.ControleInformationsRequises(missing), c.missing.isEmpty());
    EXPECT_EQ(missing, c.missing);
}

// A real function that does nothing: an empty std::function would throw when the test calls it.
const auto kNothing = [](Tiers&) {};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControleInformationsRequises,
    ::testing::Values(
        ControleCase{"complete_supplier", TypTiersFournisseur, kNothing, {}},
        ControleCase{
            "new_party",
            -1,
            [](Tiers& t) { t = Tiers(); },
            {QStringLiteral("Nom"), QStringLiteral("Adresse"), QStringLiteral("Siret"), QStringLiteral("Rcs")}},
        ControleCase{"french_supplier_without_siret_nor_rcs",
                     TypTiersFournisseur,
                     [](Tiers& t) {
                         t.Siret.clear();
                         t.RCS.clear();
                     },
                     {QStringLiteral("Siret"), QStringLiteral("Rcs")}},
        ControleCase{"foreign_supplier_needs_neither",
                     TypTiersFournisseur,
                     [](Tiers& t) {
                         t.Siret.clear();
                         t.RCS.clear();
                         // With a country other than France, neither the SIRET nor the RCS is
                         // asked for.
                         t.Adresse().CodePays = 109;
                     },
                     {}},
        ControleCase{"cfi_needs_no_rcs", TypTiersCFI, [](Tiers& t) { t.RCS.clear(); }, {}},
        ControleCase{"public_body_needs_no_rcs", TypTiersCollectivite, [](Tiers& t) { t.RCS.clear(); }, {}},
        ControleCase{"issuer_needs_rcs",
                     TypTiersEmetteur,
                     [](Tiers& t) { t.RCS = QStringLiteral("  "); },
                     {QStringLiteral("Rcs")}},
        ControleCase{
            "cfi_still_needs_siret", TypTiersCFI, [](Tiers& t) { t.Siret.clear(); }, {QStringLiteral("Siret")}},
        ControleCase{"only_third_address_line",
                     TypTiersFournisseur,
                     [](Tiers& t) {
                         t.Adresse().Adr1.clear();
                         // The third line alone is enough for the address, as long as the postcode
                         // and town are there.
                         t.Adresse().Adr3 = QStringLiteral("BP 12");
                     },
                     {}},
        ControleCase{"address_lines_of_spaces",
                     TypTiersFournisseur,
                     [](Tiers& t) {
                         // Lines of blanks count as missing here, although a single blank in Adr1
                         // is enough for IsEmpty() to say that the address is not empty.
                         t.Adresse().Adr1 = QStringLiteral(" ");
                         t.Adresse().Adr2 = QStringLiteral("   ");
                     },
                     {QStringLiteral("Adresse")}},
        ControleCase{"no_postal_code",
                     TypTiersFournisseur,
                     [](Tiers& t) { t.Adresse().CP = QStringLiteral(" "); },
                     {QStringLiteral("Adresse")}},
        ControleCase{
            "no_town", TypTiersFournisseur, [](Tiers& t) { t.Adresse().Ville.clear(); }, {QStringLiteral("Adresse")}},
        ControleCase{"name_of_spaces",
                     TypTiersFournisseur,
                     [](Tiers& t) { t.Nom = QStringLiteral("    "); },
                     {QStringLiteral("Nom")}},
        ControleCase{"name_with_surrounding_spaces",
                     TypTiersFournisseur,
                     [](Tiers& t) { t.Nom = QStringLiteral("  Dupont "); },
                     {}}),
    [](const ::testing::TestParamInfo<ControleCase>& info) { return std::string(info.param.name); });

struct AdresseCase
{
    const char* name;
    std::function<void(Adresse&)> change;
};

void PrintTo(const AdresseCase& c, std::ostream* os) { *os << c.name; }

class AdresseIsEmpty : public ::testing::TestWithParam<AdresseCase>
{};

TEST_P(AdresseIsEmpty, AnySetMemberMakesItNotEmpty)
{
    Adresse a;
    // If the new address were not empty, the check after the change would prove nothing.
    ASSERT_TRUE(a.IsEmpty());
    GetParam().change(a);
    EXPECT_FALSE(a.IsEmpty());
}

// Each case sets one member and leaves the rest at their defaults, so a member that IsEmpty()
// overlooks fails under its own name. A new member of Adresse needs a case here.
INSTANTIATE_TEST_SUITE_P(
    Members, AdresseIsEmpty,
    ::testing::Values(AdresseCase{"Adr1_single_space", [](Adresse& a) { a.Adr1 = QStringLiteral(" "); }},
                      AdresseCase{"Adr2", [](Adresse& a) { a.Adr2 = QStringLiteral("x"); }},
                      AdresseCase{"Adr3", [](Adresse& a) { a.Adr3 = QStringLiteral("x"); }},
                      AdresseCase{"CP", [](Adresse& a) { a.CP = QStringLiteral("75001"); }},
                      AdresseCase{"Ville", [](Adresse& a) { a.Ville = QStringLiteral("Paris"); }},
                      AdresseCase{"DteAdr", [](Adresse& a) { a.DteAdr = QDateTime(QDate(2024, 1, 2), QTime(0, 0)); }},
                      AdresseCase{"CodePays", [](Adresse& a) { a.CodePays = 109; }},
                      AdresseCase{"CodeRes", [](Adresse& a) { a.CodeRes = true; }},
                      AdresseCase{"TypeAdresse", [](Adresse& a) { a.TypeAdresse = 1; }}),
    [](const ::testing::TestParamInfo<AdresseCase>& info) { return std::string(info.param.name); });

TEST(TiersFormats, PostcodesAndSiretOfFrance)
{
    // IsSiret looks only at the form, fourteen digits; HasValidSiretKey also checks the sum. For
    // 73282932000074, doubling every second digit from the right and adding the digits gives 50, a
    // multiple of ten; ending in 75 it gives 51 and fails. For La Poste, 35600000049837 has the
    // plain digit sum 45, a multiple of five, while ending in 38 it has 46.
    const struct
    {
        const char* text;
        // The default lets rows that are not about a SIREN leave out the last value.
        bool postcode, siret, siretKey, siren = false;
    } cases[] = {
        {"35000", true, false, false},
        {"3500", false, false, false},
        {"350000", false, false, false},
        {"3500A", false, false, false},
        {" 3500", false, false, false},
        {"٣٥٠٠٠", false, false, false}, // digits, but not those of a French postcode
        {"73282932000074", false, true, true},
        {"73282932000075", false, true, false},
        {"7328293200007", false, false, false},
        {"7328293200007A", false, false, false},
        {"35600000049837", false, true, true}, // La Poste: digit sum a multiple of five, Luhn wrong
        {"35600000049838", false, true, false},
        {"732829320", false, false, false, true},
        {"73282932", false, false, false, false},
        {"73282932A", false, false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Read as UTF-8 for the row of Arabic-Indic digits. QChar::isDigit accepts those, so a
        // format check built on it would fail that row.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TiersFormats::IsFrenchPostcode(text), c.postcode);
        EXPECT_EQ(TiersFormats::IsSiret(text), c.siret);
        EXPECT_EQ(TiersFormats::HasValidSiretKey(text), c.siretKey);
        EXPECT_EQ(TiersFormats::IsSiren(text), c.siren);
    }
}

TEST(TiersFormats, NoCountryOrFranceIsFrance)
{
    // A new address has no country, and that alone must count as France.
    Adresse a;
    EXPECT_TRUE(TiersFormats::IsLocatedInFrance(a));
    a.CodePays = TiersFormats::kCodePaysFrance;
    EXPECT_TRUE(TiersFormats::IsLocatedInFrance(a));
    a.CodePays = 109;
    EXPECT_FALSE(TiersFormats::IsLocatedInFrance(a));
}

} // namespace
} // namespace pivaro

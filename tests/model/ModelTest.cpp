/*
 * Checks the values of new model objects, the lists they hand out, the names of the document type
 * codes and the invoice list with its keys. Releve, Facture and LigneFacture hold shared pointers,
 * so one object can be reached from several owners. FactureList keeps its items in the order they
 * were added and also finds them by a key that ignores letter case; Add and Find must agree on
 * which keys are equal.
 */
#include "common/ErrorExpectations.h"
#include "model/Constantes.h"
#include "model/Releve.h"

#include <gtest/gtest.h>
#include <limits>

namespace pivaro {
namespace {

TEST(ModelDefaults, NewObjectsHoldTheNotSetValues)
{
    // The objects are const, so the list getters are also checked to be callable on an owner that
    // may not be changed.
    const Releve releve;
    EXPECT_EQ(releve.IdVer, 1);
    EXPECT_EQ(releve.Annee, 0);
    EXPECT_EQ(releve.NumSequence, -1);
    // 0 is a real type code, "FACTURE" in the table further down, so a type not yet set must be
    // -1.
    EXPECT_EQ(releve.TypeFact, -1);
    EXPECT_TRUE(releve.DateReleve.isNull());
    EXPECT_EQ(releve.Emeteur, nullptr);
    EXPECT_TRUE(releve.Tiers().isEmpty());
    EXPECT_EQ(releve.Factures().Count(), 0);

    const Facture facture;
    EXPECT_EQ(facture.TypeFact, -1);
    EXPECT_TRUE(facture.DateEmission.isNull());
    EXPECT_TRUE(facture.DateReglement.isNull());
    EXPECT_EQ(facture.Debiteur, nullptr);
    EXPECT_EQ(facture.TotalAPayer, nullptr);
    EXPECT_TRUE(facture.References().isEmpty());
    EXPECT_TRUE(facture.Tiers().isEmpty());
    EXPECT_TRUE(facture.Lignes().isEmpty());
    EXPECT_TRUE(facture.DetailsTVA().isEmpty());

    const LigneFacture ligne;
    EXPECT_FALSE(ligne.Periode);
    EXPECT_EQ(ligne.OrdreEdition, -1);
    EXPECT_EQ(ligne.Ordre, 0);
    EXPECT_EQ(ligne.TypeLigne, 0);
    EXPECT_TRUE(ligne.DateDebut.isNull());
    EXPECT_TRUE(ligne.DateFin.isNull());
    EXPECT_TRUE(ligne.Dates().isEmpty());
    EXPECT_TRUE(ligne.Commentaires().isEmpty());
    EXPECT_TRUE(ligne.Tiers().isEmpty());

    const ReferencePiece reference;
    EXPECT_EQ(reference.TypePiece, -1);
    EXPECT_EQ(reference.NumLigne, -1);
}

// Callers fill the owner's own lists; a getter that handed out a copy would lose every item.
TEST(ModelLists, ItemsAddedThroughTheGetterStayWithTheOwner)
{
    Releve releve;
    auto debiteur = std::make_shared<Tiers>();
    releve.Tiers().append(debiteur);

    auto facture = std::make_shared<Facture>();
    facture->Debiteur = debiteur;
    facture->References().append(std::make_shared<ReferencePiece>());
    auto ligne = std::make_shared<LigneFacture>();
    ligne->Dates().append(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    ligne->Commentaires().append(QStringLiteral("remarque"));
    facture->Lignes().append(ligne);
    releve.Factures().Add(facture, QStringLiteral("F1"));

    ASSERT_EQ(releve.Tiers().size(), 1);
    const FacturePtr found = releve.Factures().Find(QStringLiteral("F1"));
    // Compares pointers: the list must return the very object that was added. ASSERT stops the
    // test here, as the next lines would otherwise go through a null pointer.
    ASSERT_EQ(found, facture);
    EXPECT_EQ(found->References().size(), 1);
    ASSERT_EQ(found->Lignes().size(), 1);
    EXPECT_EQ(found->Lignes().first()->Dates().size(), 1);
    EXPECT_EQ(found->Lignes().first()->Commentaires(), QStringList{QStringLiteral("remarque")});

    // One debtor object for the statement and its invoices.
    debiteur->Nom = QStringLiteral("Commune");
    // The name was set through the test's own pointer after the invoice was added, and it shows
    // through the invoice because both point to one object.
    EXPECT_EQ(found->Debiteur->Nom, QStringLiteral("Commune"));
}

struct LibelleCase
{
    qint32 code;
    const char* libelle;
};

// GoogleTest finds this function through the namespace of LibelleCase, so it must stay in the same
// one. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const LibelleCase& c, std::ostream* os) { *os << c.code; }

class LibelleTypeFact : public ::testing::TestWithParam<LibelleCase>
{};

TEST_P(LibelleTypeFact, GivesTheNameOfTheCode)
{
    EXPECT_EQ(Constantes::GetLibelleTypeFact(GetParam().code), QString::fromUtf8(GetParam().libelle));
}

// Codes 0 to 7 have names. The neighbours -1 and 8 and both ends of qint32 must give an empty
// text, so a code out of range raises no error.
INSTANTIATE_TEST_SUITE_P(Codes, LibelleTypeFact,
                         ::testing::Values(LibelleCase{0, "FACTURE"}, LibelleCase{1, "COMMANDE"},
                                           LibelleCase{2, "AVOIR"}, LibelleCase{3, "DEVIS"},
                                           LibelleCase{4, "PRO FORMA"}, LibelleCase{5, "CARTE ACHAT"},
                                           LibelleCase{6, "AVIS ECHEANCE"}, LibelleCase{7, "QUITTANCE"},
                                           LibelleCase{-1, ""}, LibelleCase{8, ""},
                                           LibelleCase{std::numeric_limits<qint32>::min(), ""},
                                           LibelleCase{std::numeric_limits<qint32>::max(), ""}));

class FactureListTest : public ::testing::Test
{
protected:
    // Sets only the number on the invoice; the key under which it is found is passed to Add
    // separately.
    static FacturePtr NewFacture(const QString& numero)
    {
        auto f = std::make_shared<Facture>();
        f->NumFacture = numero;
        return f;
    }

    // Copies the list in the order of iteration, so that one comparison checks both the items and
    // their places.
    static std::vector<FacturePtr> Items(const FactureList& list) { return {list.begin(), list.end()}; }

    FactureList list;
};

TEST_F(FactureListTest, LookupIgnoresLetterCaseBeyondAscii)
{
    // Only letter case is ignored: "É" matches "é" but not "E", and the start of a key does not
    // match the whole.
    const FacturePtr f = NewFacture(QStringLiteral("Fac-Éé-ß"));
    list.Add(f, f->NumFacture);

    EXPECT_EQ(list.Find(QStringLiteral("fac-éé-ß")), f);
    EXPECT_EQ(list.Find(QStringLiteral("FAC-ÉÉ-ß")), f);
    EXPECT_EQ(list.Find(QStringLiteral("Fac-Ee-ß")), nullptr);
    EXPECT_EQ(list.Find(QStringLiteral("Fac-Éé")), nullptr);
}

// Short ASCII keys fold on a path of their own, longer ones as any other text.
TEST_F(FactureListTest, AsciiKeysOfAnyLengthFoldOnlyTheirLetters)
{
    // `found` answers two questions at once: whether Find returns the item, and whether Add
    // refuses the second key as a duplicate. The cases with 64 and 65 characters check that long
    // keys match in the other letter case, and that two keys of the same letter but of different
    // length do not.
    const struct
    {
        QString key;
        QString asked;
        bool found;
    } cases[] = {
        {QStringLiteral("Fac-01"), QStringLiteral("fAC-01"), true},
        {QStringLiteral("Fac-01"), QStringLiteral("Fac-01 "), false},
        // Each of these lies 0x20 from the other, as a letter from its other case.
        {QStringLiteral("@[\\]^"), QStringLiteral("`{|}~"), false},
        {QString(64, u'K'), QString(64, u'k'), true},
        {QString(65, u'K'), QString(65, u'k'), true},
        {QString(65, u'K'), QString(64, u'k'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.key + QStringLiteral(" / ") + c.asked).toStdString());
        FactureList keyed;
        const FacturePtr f = NewFacture(c.key);
        keyed.Add(f, c.key);
        keyed.Add(NewFacture(QStringLiteral("autre")),
                  QStringLiteral("autre")); // the last added is not the one asked for
        EXPECT_EQ(keyed.Find(c.asked), c.found ? f : nullptr);
        // A key that Find treats as equal must be refused by Add, and one that it does not find
        // must be accepted. No error counts as 0.
        const std::optional<PivaroError> e = testing::ErrorIfAny([&] { keyed.Add(NewFacture(c.asked), c.asked); });
        EXPECT_EQ(e ? e->Number : 0, c.found ? PlatformError::DuplicateKey : 0);
    }
}

TEST_F(FactureListTest, SecondItemUnderTheSameKeyFailsAndChangesNothing)
{
    const FacturePtr first = NewFacture(QStringLiteral("société-1"));
    list.Add(first, first->NumFacture);

    const PivaroError e =
        testing::CatchError([&] { list.Add(NewFacture(QStringLiteral("SOCIÉTÉ-1")), QStringLiteral("SOCIÉTÉ-1")); });
    EXPECT_EQ(e.Number, PlatformError::DuplicateKey);
    EXPECT_EQ(e.Description, QStringLiteral("Cette clé est déjà associée à un élément de cette collection"));
    // The refused item is in neither the sequence nor the index, and the key still leads to the
    // first invoice.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Find(QStringLiteral("société-1")), first);
}

// A statement holds tens of thousands of invoices, looked up in any order.
TEST_F(FactureListTest, EveryKeyOfALargeListIsFoundInAnyLetterCase)
{
    std::vector<FacturePtr> added;
    for (int i = 0; i < 5000; ++i) {
        // 100003 is prime and larger than 5000, so the remainders are all different and Add meets
        // no duplicate, while the keys arrive out of numeric order: 0, then 7919, and for i = 13
        // it is 102947 - 100003 = 2944.
        added.push_back(NewFacture(QStringLiteral("Fac-%1-É").arg(i * 7919 % 100003)));
        list.Add(added.back(), added.back()->NumFacture);
    }
    for (int i = 0; i < 5000; i += 3) {
        const FacturePtr& f = added[static_cast<std::size_t>(i)];
        SCOPED_TRACE(f->NumFacture.toStdString());
        EXPECT_EQ(list.Find(f->NumFacture.toUpper()), f);
        EXPECT_EQ(list.Find(f->NumFacture.toLower()), f);
        // One character too many must not match, even though the rest of the key is in the list.
        EXPECT_EQ(list.Find(f->NumFacture + QLatin1Char('x')), nullptr);
        EXPECT_EQ(list.Find(f->NumFacture), f);
    }
    // Equals the key "Fac-0-É" of the very first item, so duplicates are still noticed after
    // thousands of additions. The new invoice has an empty number, which shows that the key passed
    // to Add decides.
    EXPECT_EQ(testing::CatchError([&] { list.Add(NewFacture(QString()), QStringLiteral("FAC-0-é")); }).Number,
              PlatformError::DuplicateKey);
    EXPECT_EQ(list.Count(), 5000);
    // The order is that of the additions and not of the keys, and the refused invoice has left
    // nothing behind.
    EXPECT_EQ(Items(list), added);
}

TEST_F(FactureListTest, ItemsWithoutKeyKeepTheirPlaceAndAreReachedOnlyByIteration)
{
    const FacturePtr a = NewFacture(QStringLiteral("A"));
    const FacturePtr anonymous1 = NewFacture(QString());
    const FacturePtr b = NewFacture(QStringLiteral("B"));
    const FacturePtr anonymous2 = NewFacture(QString());
    list.Add(a, a->NumFacture);
    list.AddWithoutKey(anonymous1);
    list.Add(b, b->NumFacture);
    // A second item without a key must not clash with the first, which it would if both were
    // stored under an empty key.
    list.AddWithoutKey(anonymous2);

    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(Items(list), (std::vector<FacturePtr>{a, anonymous1, b, anonymous2}));
    // The empty text is no key here, so it finds neither of the two items without one.
    EXPECT_EQ(list.Find(QString()), nullptr);
    EXPECT_EQ(list.Find(QStringLiteral("b")), b);
}

} // namespace
} // namespace pivaro

/*
 * Checks the XML text that PesXmlElements builds for a statement and its parts, the errors it
 * raises for missing objects, and the record of texts it cuts. Most tests fill model objects,
 * build one element and compare the result down to the line ends. Building a whole statement also
 * runs the builders of the elements inside it, which the error chains and the table of limits rely
 * on. The last test works with a Writer, which remembers its cuts from one call to the next.
 */
#include "PesFixtures.h"
#include "common/ErrorExpectations.h"

#include "pes/PesXmlElements.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pivaro;
using pivaro::testing::BareFacture;
using pivaro::testing::CatchError;
using pivaro::testing::Day;
using pivaro::testing::NameOnly;

namespace {

class ElementBuilders : public ::testing::Test
{};

TEST_F(ElementBuilders, HeaderOfAnEmptyStatementHasTwoLines)
{
    // The year is written even when it is empty, while other fields with nothing set, such as the
    // number and the currency, leave no element.
    EXPECT_EQ(PesXmlElements::BuildReleveHeaderXML(Releve()), QStringLiteral("<IdVer V=\"1.0\"/>\n<Annee V=\"\"/>\n"));
}

TEST_F(ElementBuilders, StatementNumberEndsWithCrLfAndCurrencyWithNothing)
{
    Releve releve;
    releve.Numero = QStringLiteral("R1");
    releve.Devise = QStringLiteral("EUR");
    // The line ends are uneven on purpose of the expected text: CR LF after the number, nothing
    // after the currency. The closing tag therefore follows the currency on the same line, as the
    // next check shows.
    EXPECT_EQ(PesXmlElements::BuildReleveHeaderXML(releve),
              QStringLiteral("<IdVer V=\"1.0\"/>\n<Annee V=\"\"/>\n<NumeroReleve V=\"R1\"/>\r\n<Devise V=\"EUR\"/>"));
    EXPECT_TRUE(PesXmlElements::BuildReleveXML(releve, QStringLiteral("PESFacture"))
                    .endsWith(QStringLiteral("\n<Devise V=\"EUR\"/></PESFacture>")));
}

TEST_F(ElementBuilders, PartyWithOnlyANameKeepsItsIdentityGroup)
{
    EXPECT_EQ(PesXmlElements::BuildTiersXML(*NameOnly(QStringLiteral("Durand")), QStringLiteral("Tiers")),
              QStringLiteral("<Tiers>\n<InfoTiers><Nom V=\"Durand\"/>\n</InfoTiers>\n</Tiers>"));
    // A null name still gives a Nom element, with an empty value.
    EXPECT_EQ(PesXmlElements::BuildTiersXML(*NameOnly(QString()), QStringLiteral("Emetteur")),
              QStringLiteral("<Emetteur>\n<InfoTiers><Nom V=\"\"/>\n</InfoTiers>\n</Emetteur>"));
}

TEST_F(ElementBuilders, TruncationCountsUtf16UnitsBeforeEscaping)
{
    // The limit for Nom is 40: 38 letters and three "&" make 41, so the last "&" goes and the two
    // left are escaped afterwards. Cutting the escaped text instead would count "&amp;" as five
    // characters and could split it.
    Tiers tiers = *NameOnly(QString(38, QLatin1Char('a')) + QStringLiteral("&&&"));
    EXPECT_EQ(PesXmlElements::BuildTiersXML(tiers, QStringLiteral("Tiers")),
              QStringLiteral("<Tiers>\n<InfoTiers><Nom V=\"") + QString(38, QLatin1Char('a'))
                  + QStringLiteral("&amp;&amp;\"/>\n</InfoTiers>\n</Tiers>"));

    // A cut through a surrogate pair leaves half a character: a blank, so
    // that the UTF-8 stays valid.
    tiers.Nom = QString(39, QLatin1Char('b')) + QString::fromUcs4(U"\U0001F600");
    // 39 letters and the two units of the emoji make 41, so the cut at 40 keeps only the first
    // half of the pair, which must come out as a blank.
    const QString text = PesXmlElements::BuildTiersXML(tiers, QStringLiteral("Tiers"));
    EXPECT_TRUE(text.contains(QString(39, QLatin1Char('b')) + QStringLiteral(" \"/>"))) << text.toStdString();
    const QByteArray utf8 = PesXmlText::AToUTF8(text);
    // Half a pair cannot be written in UTF-8 and would not come back the same, so this round trip
    // shows that none is left.
    EXPECT_EQ(QString::fromUtf8(utf8), text);
}

TEST_F(ElementBuilders, ReferenceWithNothingSetIsItsTwoTags)
{
    EXPECT_EQ(PesXmlElements::BuildReferenceXML(ReferencePiece(), QStringLiteral("Reference")),
              QStringLiteral("<Reference>\n</Reference>"));
}

TEST_F(ElementBuilders, LineWithoutDatesOrOptionalValues)
{
    // A new line still writes its product code, label, amounts, rate and order, empty or 0; the
    // dates and the optional values leave no element at all.
    LigneFacture ligne;
    EXPECT_EQ(PesXmlElements::BuildLigneFactureXML(ligne, QStringLiteral("LigneFacture")),
              QStringLiteral("<LigneFacture>\n<CodeProduit V=\"\"/>\n<Libelle V=\"\"/>\n<MtHT V=\"0\"/>\n"
                             "<TauxTVA V=\"0\"/>\n<MtTVA V=\"0\"/>\n<MtTTC V=\"0\"/>\n<Ordre V=\"\"/>\n"
                             "</LigneFacture>"));
}

TEST_F(ElementBuilders, BaseAmountLineLeavesOutAZeroBase)
{
    LigneFacture ligne;
    // For this type of line the unit and quantity are left out although both are set below; MtBase
    // is missing because the base is zero.
    ligne.TypeLigne = 2;
    ligne.Unite = QStringLiteral("kg");
    ligne.Quantite = 4;
    const QString text = PesXmlElements::BuildLigneFactureXML(ligne, QStringLiteral("LigneFacture"));
    EXPECT_FALSE(text.contains(QStringLiteral("MtBase")));
    EXPECT_FALSE(text.contains(QStringLiteral("Unite")));
    EXPECT_FALSE(text.contains(QStringLiteral("Quantite")));
}

TEST_F(ElementBuilders, InvoiceWithoutTotalsFailsWithTheChainOfRoutines)
{
    Releve releve;
    // No total is set on this invoice, and that is what makes its builder fail.
    auto facture = std::make_shared<Facture>();
    releve.Factures().AddWithoutKey(facture);

    const PivaroError e = CatchError([&] { PesXmlElements::BuildReleveXML(releve, QStringLiteral("PESFacture")); });
    EXPECT_EQ(e.Number, 91);
    EXPECT_EQ(e.Description, QStringLiteral("Variable objet ou variable de bloc With non définie"));
    // The outermost routine comes first, with one line for each builder the error passed through.
    // The names say PESXmlProducer, not the C++ class; this text is part of what is checked.
    EXPECT_EQ(e.Source, QStringLiteral("PESXmlProducer.BuildReleveXML (line 30)\r\n"
                                       "PESXmlProducer.BuildFactureXML (line 160)\r\nPivaro"));
}

// Lists are filled by code of other parts; a hole in one is an error, not a crash.
TEST_F(ElementBuilders, MissingItemOfAListFailsInItsBuilder)
{
    auto ligne = std::make_shared<LigneFacture>();
    ligne->Tiers().append(nullptr);
    Facture facture;
    // Without a total the invoice would fail for that reason, as in the test above, and the null
    // party in the line would not be what is tested.
    facture.TotalAPayer = std::make_shared<TotalFacture>();
    facture.Lignes().append(ligne);

    const PivaroError e = CatchError([&] { PesXmlElements::BuildFactureXML(facture, QStringLiteral("FactureIndiv")); });
    EXPECT_EQ(e.Number, 91);
    EXPECT_EQ(e.Source, QStringLiteral("PESXmlProducer.BuildFactureXML (line 120)\r\n"
                                       "PESXmlProducer.BuildLigneFactureXML (line 120)\r\nPivaro"));

    Releve releve;
    // A hole in the statement's own list of parties fails in the header builder itself, so the
    // chain has a single routine before "Pivaro".
    releve.Tiers().append(nullptr);
    EXPECT_EQ(CatchError([&] { PesXmlElements::BuildReleveHeaderXML(releve); }).Source,
              QStringLiteral("PESXmlProducer.BuildReleveHeaderXML (line 80)\r\nPivaro"));
}

TEST_F(ElementBuilders, BankAccountKeyAndCountryCode)
{
    CompteBancaire compte;
    // The key is written as a plain number: 7 gives "7", not "07".
    compte.CleRib = 7;
    EXPECT_TRUE(PesXmlElements::BuildCompteBancaireXML(compte, QStringLiteral("CpteBancaire"))
                    .contains(QStringLiteral("\n<CleRib V=\"7\"/>\n")));
    Adresse adresse;
    // A country code of 0 keeps its element but leaves the value empty.
    adresse.CodePays = 0;
    EXPECT_TRUE(PesXmlElements::BuildAdresseXML(adresse, QStringLiteral("Adresse"))
                    .contains(QStringLiteral("\n<CodPays V=\"\"/>\n")));
}

// A statement whose every text that the writer cuts has a place: one invoice
// with a reference and a line, a debtor with an address and a bank account.
struct CutDocument
{
    CutDocument()
    {
        // The parts are held by shared pointers, so a field changed through facture, ligne,
        // reference or debiteur after construction shows up in the XML built from releve.
        facture->Lignes().append(ligne);
        facture->References().append(reference);
        // A new party has no bank account, and the accessors of the bank rows go straight through
        // this pointer.
        debiteur->CptBancaire = std::make_shared<CompteBancaire>();
        debiteur->Adresse().Adr1 = QStringLiteral("1 rue");
        facture->Debiteur = debiteur;
        releve.Factures().AddWithoutKey(facture);
    }
    Releve releve;
    FacturePtr facture = BareFacture();
    LigneFacturePtr ligne = std::make_shared<LigneFacture>();
    ReferencePiecePtr reference = std::make_shared<ReferencePiece>();
    TiersPtr debiteur = NameOnly(QStringLiteral("Durand"));
};

struct CutCase
{
    const char* element;
    int limit;
    // Returns a reference into the document, so that the test can overwrite the field. The lambdas
    // must spell out QString& as return type; by default they would return a copy.
    std::function<QString&(CutDocument&)> field;
};

TEST_F(ElementBuilders, EveryCutTextKeepsItsFirstCharactersUpToTheLimit)
{
    // Each row pairs an element name, which may differ from the member's name (NumeroImputation is
    // filled from Imputation), with the longest text it may hold. The Unite row relies on the
    // default TypeLigne, since type 2 writes no unit. A limit changed in the writer must be
    // changed here too.
    const CutCase cases[] = {
        {"NumeroReleve", 25, [](CutDocument& d) -> QString& { return d.releve.Numero; }},
        {"NumeroFacture", 50, [](CutDocument& d) -> QString& { return d.facture->NumFacture; }},
        {"NumeroContrat", 50, [](CutDocument& d) -> QString& { return d.facture->NumContrat; }},
        {"NumeroMarche", 50, [](CutDocument& d) -> QString& { return d.facture->NumMarche; }},
        {"NumeroEngagement", 50, [](CutDocument& d) -> QString& { return d.facture->NumEngagement; }},
        {"NumeroPiece", 50, [](CutDocument& d) -> QString& { return d.reference->NumeroPiece; }},
        {"Objet", 160, [](CutDocument& d) -> QString& { return d.facture->Objet; }},
        {"ModalitesReglement", 250, [](CutDocument& d) -> QString& { return d.facture->ModalitesReglement; }},
        {"TexteGenerateur", 160, [](CutDocument& d) -> QString& { return d.facture->TexteGenerateur; }},
        {"ConditionsGen", 250, [](CutDocument& d) -> QString& { return d.facture->ConditionsGen; }},
        {"CodeProduit", 24, [](CutDocument& d) -> QString& { return d.ligne->CodeProduit; }},
        {"CodeNature", 24, [](CutDocument& d) -> QString& { return d.ligne->CodeNature; }},
        {"CodeFonction", 24, [](CutDocument& d) -> QString& { return d.ligne->CodeFonction; }},
        {"NumeroImputation", 50, [](CutDocument& d) -> QString& { return d.ligne->Imputation; }},
        {"Libelle", 100, [](CutDocument& d) -> QString& { return d.ligne->Libelle; }},
        {"Unite", 38, [](CutDocument& d) -> QString& { return d.ligne->Unite; }},
        {"Commentaire", 100,
         [](CutDocument& d) -> QString& {
             // The line starts without comments, so one is added first to have something to refer
             // to.
             d.ligne->Commentaires().append(QString());
             return d.ligne->Commentaires().last();
         }},
        {"IdTiers", 30, [](CutDocument& d) -> QString& { return d.debiteur->IdTiers; }},
        {"RefTiers", 30, [](CutDocument& d) -> QString& { return d.debiteur->RefTiers; }},
        {"Civilite", 10, [](CutDocument& d) -> QString& { return d.debiteur->Civilite; }},
        {"Nom", 40, [](CutDocument& d) -> QString& { return d.debiteur->Nom; }},
        {"ComplNom", 40, [](CutDocument& d) -> QString& { return d.debiteur->ComplNom; }},
        {"Prenom", 38, [](CutDocument& d) -> QString& { return d.debiteur->Prenom; }},
        {"NumTVA", 24, [](CutDocument& d) -> QString& { return d.debiteur->NumTva; }},
        {"Service", 24, [](CutDocument& d) -> QString& { return d.debiteur->Service; }},
        {"Adr1", 38, [](CutDocument& d) -> QString& { return d.debiteur->Adresse().Adr1; }},
        {"Adr2", 38, [](CutDocument& d) -> QString& { return d.debiteur->Adresse().Adr2; }},
        {"Adr3", 38, [](CutDocument& d) -> QString& { return d.debiteur->Adresse().Adr3; }},
        {"CP", 5, [](CutDocument& d) -> QString& { return d.debiteur->Adresse().CP; }},
        {"Ville", 38, [](CutDocument& d) -> QString& { return d.debiteur->Adresse().Ville; }},
        {"IdPayInt", 4, [](CutDocument& d) -> QString& { return d.debiteur->CptBancaire->IdPays; }},
        {"IdBancInt", 11, [](CutDocument& d) -> QString& { return d.debiteur->CptBancaire->IdBanque; }},
        {"CodeEtab", 5, [](CutDocument& d) -> QString& { return d.debiteur->CptBancaire->CodeEtablissement; }},
        {"CodeGuic", 5, [](CutDocument& d) -> QString& { return d.debiteur->CptBancaire->CodeGuichet; }},
        {"IdCpte", 11, [](CutDocument& d) -> QString& { return d.debiteur->CptBancaire->IdCompte; }},
        {"LibBanc", 24, [](CutDocument& d) -> QString& { return d.debiteur->CptBancaire->LibelleBanque; }},
        {"TitCpte", 32, [](CutDocument& d) -> QString& { return d.debiteur->CptBancaire->Titulaire; }},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.element);
        // A new document for each row keeps the overlong text of one case out of the next.
        CutDocument document;
        const QString kept(c.limit, QLatin1Char('x'));
        c.field(document) = kept + QLatin1Char('Y'); // one character over the limit
        const QString xml = PesXmlElements::BuildReleveXML(document.releve, QStringLiteral("PESFacture"));
        // The closing quote right after the kept text shows that the cut is neither too early nor
        // too late: for CP, five "x" and nothing more.
        EXPECT_TRUE(xml.contains(QLatin1Char('<') + QString::fromLatin1(c.element) + QStringLiteral(" V=\"") + kept
                                 + QStringLiteral("\"/>")))
            << xml.toStdString();
        // This holds only while no other text or element name in the document has a capital "Y".
        EXPECT_FALSE(xml.contains(QLatin1Char('Y')));
    }
}

// The texts cut in a document: the warning counts them and names the earliest
// by the statement's line, whatever order the invoices were written in.
TEST(CutTexts, OneWarningNamesTheEarliestCut)
{
    XmlText out;
    PesXmlElements::Writer writer;
    // With nothing cut the warning is empty.
    EXPECT_EQ(writer.Cuts().Warning(QStringLiteral("r.csv")), QString());

    Releve releve;
    releve.Numero = QString(30, QLatin1Char('N'));
    // 30 characters against a limit of 25 is one cut. It belongs to no invoice, so the warning
    // names the header instead of a line, and uses the singular.
    writer.WriteReleveHeader(out, releve);
    EXPECT_EQ(writer.Cuts().Warning(QStringLiteral("r.csv")),
              QStringLiteral("Fichier r.csv : 1 texte coupé à la longueur que le format PES lui permet, le premier "
                             "dans l'en-tête du relevé (NumeroReleve : 30 caractères, 25 gardés)."));

    PesXmlElements::CutTexts cuts;
    cuts.Add(9, "Libelle", 150, 100);
    cuts.Add(4, "Nom", 45, 40);
    cuts.Add(7, "Ville", 50, 38);
    EXPECT_EQ(cuts.Warning(QStringLiteral("r.csv")),
              QStringLiteral("Fichier r.csv : 3 textes coupés à la longueur que le format PES leur permet, le premier "
                             "à la ligne 4 (Nom : 45 caractères, 40 gardés)."));
}

} // namespace

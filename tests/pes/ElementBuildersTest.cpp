#include "PesFixtures.h"
#include "common/ErrorExpectations.h"

#include "pes/PESXmlProducer.h"

#include <gtest/gtest.h>

using namespace pivaro;
using pivaro::testing::CatchError;
using pivaro::testing::Day;
using pivaro::testing::NameOnly;

namespace {

class ElementBuilders : public ::testing::Test
{
protected:
    PESXmlProducer producer;
};

TEST_F(ElementBuilders, HeaderOfAnEmptyStatementHasTwoLines)
{
    EXPECT_EQ(producer.BuildReleveHeaderXML(Releve()), QStringLiteral("<IdVer V=\"1.0\"/>\n<Annee V=\"\"/>\n"));
}

TEST_F(ElementBuilders, StatementNumberEndsWithCrLfAndCurrencyWithNothing)
{
    Releve releve;
    releve.Numero = QStringLiteral("R1");
    releve.Devise = QStringLiteral("EUR");
    EXPECT_EQ(producer.BuildReleveHeaderXML(releve),
              QStringLiteral("<IdVer V=\"1.0\"/>\n<Annee V=\"\"/>\n<NumeroReleve V=\"R1\"/>\r\n<Devise V=\"EUR\"/>"));
    EXPECT_TRUE(producer.BuildReleveXML(releve, QStringLiteral("PESFacture"))
                    .endsWith(QStringLiteral("\n<Devise V=\"EUR\"/></PESFacture>")));
}

TEST_F(ElementBuilders, PartyWithOnlyANameKeepsItsIdentityGroup)
{
    EXPECT_EQ(producer.BuildTiersXML(*NameOnly(QStringLiteral("Durand")), QStringLiteral("Tiers")),
              QStringLiteral("<Tiers>\n<InfoTiers><Nom V=\"Durand\"/>\n</InfoTiers>\n</Tiers>"));
    EXPECT_EQ(producer.BuildTiersXML(*NameOnly(QString()), QStringLiteral("Emetteur")),
              QStringLiteral("<Emetteur>\n<InfoTiers><Nom V=\"\"/>\n</InfoTiers>\n</Emetteur>"));
}

TEST_F(ElementBuilders, TruncationCountsUtf16UnitsBeforeEscaping)
{
    Tiers tiers = *NameOnly(QString(38, QLatin1Char('a')) + QStringLiteral("&&&"));
    EXPECT_EQ(producer.BuildTiersXML(tiers, QStringLiteral("Tiers")),
              QStringLiteral("<Tiers>\n<InfoTiers><Nom V=\"") + QString(38, QLatin1Char('a'))
                  + QStringLiteral("&amp;&amp;\"/>\n</InfoTiers>\n</Tiers>"));

    // A cut through a surrogate pair leaves half a character: a blank, so
    // that the UTF-8 stays valid.
    tiers.Nom = QString(39, QLatin1Char('b')) + QString::fromUcs4(U"\U0001F600");
    const QString text = producer.BuildTiersXML(tiers, QStringLiteral("Tiers"));
    EXPECT_TRUE(text.contains(QString(39, QLatin1Char('b')) + QStringLiteral(" \"/>"))) << text.toStdString();
    const QByteArray utf8 = PESXmlProducer::AToUTF8(text);
    EXPECT_EQ(QString::fromUtf8(utf8), text);
}

TEST_F(ElementBuilders, ReferenceWithNothingSetIsItsTwoTags)
{
    EXPECT_EQ(producer.BuildReferenceXML(ReferencePiece(), QStringLiteral("Reference")),
              QStringLiteral("<Reference>\n</Reference>"));
}

TEST_F(ElementBuilders, LineWithoutDatesOrOptionalValues)
{
    LigneFacture ligne;
    EXPECT_EQ(producer.BuildLigneFactureXML(ligne, QStringLiteral("LigneFacture")),
              QStringLiteral("<LigneFacture>\n<CodeProduit V=\"\"/>\n<Libelle V=\"\"/>\n<MtHT V=\"0\"/>\n"
                             "<TauxTVA V=\"0\"/>\n<MtTVA V=\"0\"/>\n<MtTTC V=\"0\"/>\n<Ordre V=\"\"/>\n"
                             "</LigneFacture>"));
}

TEST_F(ElementBuilders, BaseAmountLineLeavesOutAZeroBase)
{
    LigneFacture ligne;
    ligne.TypeLigne = 2;
    ligne.Unite = QStringLiteral("kg");
    ligne.Quantite = 4;
    const QString text = producer.BuildLigneFactureXML(ligne, QStringLiteral("LigneFacture"));
    EXPECT_FALSE(text.contains(QStringLiteral("MtBase")));
    EXPECT_FALSE(text.contains(QStringLiteral("Unite")));
    EXPECT_FALSE(text.contains(QStringLiteral("Quantite")));
}

TEST_F(ElementBuilders, InvoiceWithoutTotalsFailsWithTheChainOfRoutines)
{
    Releve releve;
    auto facture = std::make_shared<Facture>();
    releve.Factures().AddWithoutKey(facture);

    const PivaroError e = CatchError([&] { producer.BuildReleveXML(releve, QStringLiteral("PESFacture")); });
    EXPECT_EQ(e.Number, 91);
    EXPECT_EQ(e.Description, QStringLiteral("Variable objet ou variable de bloc With non définie"));
    EXPECT_EQ(e.Source, QStringLiteral("PESXmlProducer.BuildReleveXML (line 30)\r\n"
                                       "PESXmlProducer.BuildFactureXML (line 160)\r\nPivaro"));
}

// Lists are filled by code of other parts; a hole in one is an error, not a crash.
TEST_F(ElementBuilders, MissingItemOfAListFailsInItsBuilder)
{
    auto ligne = std::make_shared<LigneFacture>();
    ligne->Tiers().append(nullptr);
    Facture facture;
    facture.TotalAPayer = std::make_shared<TotalFacture>();
    facture.Lignes().append(ligne);

    const PivaroError e = CatchError([&] { producer.BuildFactureXML(facture, QStringLiteral("FactureIndiv")); });
    EXPECT_EQ(e.Number, 91);
    EXPECT_EQ(e.Source, QStringLiteral("PESXmlProducer.BuildFactureXML (line 120)\r\n"
                                       "PESXmlProducer.BuildLigneFactureXML (line 120)\r\nPivaro"));

    Releve releve;
    releve.Tiers().append(nullptr);
    EXPECT_EQ(CatchError([&] { producer.BuildReleveHeaderXML(releve); }).Source,
              QStringLiteral("PESXmlProducer.BuildReleveHeaderXML (line 80)\r\nPivaro"));
}

TEST_F(ElementBuilders, BankAccountKeyAndCountryCode)
{
    CompteBancaire compte;
    compte.CleRib = 7;
    EXPECT_TRUE(producer.BuildCompteBancaireXML(compte, QStringLiteral("CpteBancaire"))
                    .contains(QStringLiteral("\n<CleRib V=\"7\"/>\n")));
    Adresse adresse;
    adresse.CodePays = 0;
    EXPECT_TRUE(
        producer.BuildAdresseXML(adresse, QStringLiteral("Adresse")).contains(QStringLiteral("\n<CodPays V=\"\"/>\n")));
}

} // namespace

// A statement of each layout read by the parser, built by its builder and
// written by the PES producer, compared byte for byte with a file written by hand.
#include "builders/AmexReleveBuilder.h"
#include "builders/BnpReleveBuilder.h"
#include "common/BuilderTestSupport.h"
#include "common/XmlCheck.h"
#include "pes/PESXmlProducer.h"

namespace pivaro::testing {
namespace {

TiersPtr Party(qint32 type, const char* nom, const char* siret, const char* rcs, const char* adr1, const char* cp,
               const char* ville, qint16 codePays = -1)
{
    auto t = std::make_shared<Tiers>();
    t->typTiers = type;
    t->Nom = QString::fromUtf8(nom);
    t->Siret = QString::fromUtf8(siret);
    t->RCS = QString::fromUtf8(rcs);
    t->Adresse().Adr1 = QString::fromUtf8(adr1);
    t->Adresse().CP = QString::fromUtf8(cp);
    t->Adresse().Ville = QString::fromUtf8(ville);
    t->Adresse().CodePays = codePays;
    Connection::Shared().AddTiers(*t);
    return t;
}

class PesOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Party(TypTiersCollectivite, "Commune de Sainte-Aure", "21750001600019", "", "Place de l'Hôtel de Ville",
              "75004", "Paris");
        Party(TypTiersFournisseur, "Papeterie Martin & Fils", "44306184100047", "Paris B 443", "12 rue du Commerce",
              "75015", "Paris");
    }

    // Parses `lines` with `builder`, writes the PES file and compares it with the expected one.
    void ExpectPesFile(IReleveBuilder& builder, const QStringList& lines, const char* expectedName)
    {
        const QString csv = WriteFile(QDir(db.Folder()).filePath(QStringLiteral("releve.csv")), CsvBytes(lines));
        const ParseOutcome out = ParseWith(builder, csv, log);
        ASSERT_EQ(out.error, 0) << out.source.toStdString();
        EXPECT_TRUE(log.Lines().empty());

        const QString xml = QDir(db.Folder()).filePath(QStringLiteral("releve.xml"));
        PESXmlProducer producer;
        producer.BuildReleveFile(*out.releve, xml);
        ExpectValidPesFile(xml);

        QFile written(xml);
        QFile expected(QStringLiteral(PIVARO_TEST_DIR "/builders/fixtures/") + QLatin1String(expectedName));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << expectedName;
        const QByteArray actual = written.readAll();
        const QByteArray wanted = expected.readAll();
        EXPECT_EQ(actual.toStdString(), wanted.toStdString());
    }

    ReferenceDatabase db;
    RecordingLog log;
};

TEST_F(PesOutputTest, AmexStatement)
{
    Party(TypTiersEmetteur, "American Express Carte-France", "31330710100059", "B 313 307 101", "4 rue Louis Blériot",
          "92500", "Rueil-Malmaison");
    Party(TypTiersCFI, "Service des finances", "SF01", "", "2 rue de la Paix", "75004", "Paris");

    Line first(44);
    first.Set(1, "31/01/2024").Set(2, "AMX").Set(4, "M2024-01").Set(5, "ENG-77").Set(10, "CT0001SF01");
    first.Set(11, "Papeterie Martin & Fils").Set(12, "C-042").Set(13, "Marie/Curie").Set(14, "BC-1001");
    first.Set(15, "10/01/2024").Set(16, "FA-1").Set(19, "EUR").Set(20, "12/01/2024").Set(21, "150,50");
    first.Set(22, "30,10").Set(23, "180,60").Set(25, "PAP").Set(26, "10").Set(27, "ramette").Set(29, "4,5");
    first.Set(30, "20").Set(32, "45").Set(33, "9").Set(34, "54").Set(35, "Papier A4 <80g>").Set(38, "6064");
    first.Set(41, "44306184100047").Set(42, "12 rue du Commerce").Set(43, "Bâtiment \"B\"");
    // Same invoice: only its line is read.
    Line second = first;
    second.Set(15, "11/01/2024").Set(16, "fa-1").Set(25, "ENC").Set(26, "1").Set(27, "").Set(29, "105,5");
    second.Set(32, "105,5").Set(33, "21,1").Set(34, "126,6").Set(35, "Cartouches d'encre");
    Line credit = first;
    credit.Set(10, "CT0001").Set(13, "Dupont").Set(14, "").Set(15, "20/01/2024").Set(16, "AV-2").Set(17, "A");
    credit.Set(20, "20/01/2024").Set(21, "10").Set(22, "2").Set(23, "12").Set(26, "1").Set(27, "U");
    credit.Set(29, "10").Set(32, "10").Set(33, "2").Set(34, "12").Set(35, "Retour");

    AmexReleveBuilder builder;
    ExpectPesFile(builder,
                  {QStringLiteral("SEQUENCE_ID;DATE_RELEVE;NUMERO"), first.Text(), second.Text(), credit.Text()},
                  "amex-expected.xml");
}

TEST_F(PesOutputTest, BnpStatement)
{
    Party(TypTiersEmetteur, "BNP Paribas", "66204244900014", "B 662 042 449", "16 boulevard des Italiens", "75009",
          "Paris");
    Party(TypTiersFournisseur, "Hôtel Bellevue", "BE0123456789", "", "Rue Royale 1", "1000", "Bruxelles", 131);

    Line hotel(123);
    hotel.Set(0, "BNP-2024-02").Set(1, "20240229").Set(3, "Ville de Sainte-Aure").Set(15, "SRV-9");
    hotel.Set(16, "Direction des achats").Set(28, "CA-2024").Set(29, "FA").Set(30, "1").Set(34, "Jean Martin");
    hotel.Set(37, "4970-XXXX").Set(41, "Hôtel Bellevue").Set(42, "Bruxelles").Set(43, "BEL").Set(46, "20240210");
    hotel.Set(47, "100").Set(48, "USD").Set(49, "110").Set(50, "EUR").Set(53, "MP-12").Set(54, "EJ-5");
    hotel.Set(59, "10").Set(61, "H-77").Set(69, "10").Set(70, "5").Set(93, "Nuitée").Set(94, "HOT");
    hotel.Set(95, "2").Set(96, "x").Set(97, "10").Set(98, "40").Set(101, "50").Set(102, "5").Set(103, "55");
    hotel.Set(105, "5").Set(106, "2,5");
    // Same invoice in the statement's currency.
    Line breakfast = hotel;
    breakfast.Set(48, "EUR").Set(93, "Petit-déjeuner").Set(94, "PDJ").Set(95, "1").Set(96, "30").Set(98, "");
    breakfast.Set(101, "30").Set(102, "3").Set(103, "33").Set(105, "0").Set(106, "0");
    Line skipped = hotel;
    skipped.Set(29, "CC").Set(61, "CC-1");
    // A credit without invoice number, date or discount, for a supplier in France.
    Line credit = breakfast;
    credit.Set(29, "").Set(32, "CR").Set(41, "Papeterie Martin & Fils").Set(42, "").Set(43, "").Set(46, "0");
    credit.Set(49, "12").Set(59, "2").Set(61, "").Set(62, "RET-1").Set(69, "0").Set(70, "0");
    credit.Set(93, "Avoir ramettes").Set(94, "PAP").Set(95, "1").Set(96, "10").Set(97, "20").Set(101, "10");
    credit.Set(102, "2").Set(103, "12");

    BnpReleveBuilder builder;
    ExpectPesFile(builder,
                  {QStringLiteral("Numéro de fichier;Date de traitement"), hotel.Text(), breakfast.Text(),
                   skipped.Text(), credit.Text()},
                  "bnp-expected.xml");
}

} // namespace
} // namespace pivaro::testing

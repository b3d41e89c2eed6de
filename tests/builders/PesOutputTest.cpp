// A statement of each layout read by the parser, built by its builder and
// written by the PES producer, compared byte for byte with a file written by hand.
#include "builders/AmexReleveBuilder.h"
#include "builders/BnpReleveBuilder.h"
#include "common/BuilderTestSupport.h"
#include "common/CasePrinter.h"
#include "common/XmlCheck.h"
#include "pes/PESXmlProducer.h"

namespace pivaro::testing {
namespace {

// Creates a party and stores it through the shared connection, where the builders' lookups can
// find it. The texts are UTF-8 because names and addresses hold accents.
TiersPtr Party(qint32 type, const char* nom, const char* siret, const char* rcs, const char* adr1, const char* cp,
               const char* ville, qint16 codePays = -1)
{
    const TiersPtr t = NewTiers(type, QString::fromUtf8(nom));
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
    // The members are built before this runs, so `db` exists when the parties are added. The
    // authority and this supplier serve all the tests; a test adds its own issuer.
    void SetUp() override
    {
        Party(TypTiersCollectivite, "Commune de Sainte-Aure", "21750001600019", "", "Place de l'Hôtel de Ville",
              "75004", "Paris");
        Party(TypTiersFournisseur, "Papeterie Martin & Fils", "44306184100047", "Paris B 443", "12 rue du Commerce",
              "75015", "Paris");
    }

    // The PES file of the statement `firstLine` then `lines`, written once the
    // statement is built, or as its invoices complete (`streamed`).
    // `inParts`: read ahead in parts of a line or two, as a large file is.
    template <class Builder>
    QByteArray PesFileOf(const QString& firstLine, const QStringList& lines, bool streamed, bool inParts = false)
    {
        Builder builder;
        // The name is the same for all runs of a test, so a run's bytes must be read before the
        // next run writes its own.
        const QString xml = QDir(db.Folder()).filePath(QStringLiteral("releve.xml"));
        PESXmlProducer producer;
        // The file is begun and the producer made listener before the parse, because invoices are
        // written while the parse is going on.
        if (streamed) {
            producer.BeginReleveFile(xml);
            builder.SetFactureListener(&producer);
        }
        const ParseOutcome out =
            ParseStatement(builder, db, QStringLiteral("releve.csv"), firstLine, lines, log, [&](CsvParser& parser) {
                // One byte is less than any line, so even these few lines are cut into parts,
                // which a normal part size would not do.
                if (inParts) {
                    parser.PreReadThreads = 4;
                    parser.PreReadPartBytes = 1;
                }
            });
        // An ASSERT can't be used in a function that returns a value, hence this check and the
        // early return further down.
        EXPECT_EQ(out.error, 0) << out.source.toStdString();
        // The samples' figures need not add up: the warnings on them are no concern here.
        std::vector<std::string> logged = log.Lines();
        // Takes out the warnings on invoices only; any other message, of whatever level, fails the
        // check that follows.
        std::erase_if(logged, [](const std::string& line) { return line.starts_with("W Facture "); });
        EXPECT_EQ(logged, std::vector<std::string>());
        // The statement is dereferenced below. The empty result then makes the caller's comparison
        // fail as well.
        if (out.error != 0)
            return QByteArray();
        // Taken between the parse and the end of the file, so it tells how many invoices had not
        // been released while streaming. A run that is not streamed gives the full number.
        held = out.releve->Factures().Count();
        // A streamed file was begun before the parse and only has to be ended; otherwise the
        // producer writes the whole file from the finished statement.
        if (streamed)
            producer.EndReleveFile(*out.releve);
        else
            producer.BuildReleveFile(*out.releve, xml);
        ExpectValidPesFile(xml);
        return ReadFile(xml);
    }

    // Both ways of writing give the expected file.
    template <class Builder>
    void ExpectPesFile(const QString& firstLine, const QStringList& lines, const char* expectedName)
    {
        // The expected bytes come from a file kept with the tests, so a wanted change of the
        // output means changing that file by hand.
        const QByteArray wanted =
            ReadFile(QStringLiteral(PIVARO_TEST_DIR "/builders/fixtures/") + QLatin1String(expectedName));
        // Compared as std::string so that a failure shows readable text with its differing lines.
        EXPECT_EQ(PesFileOf<Builder>(firstLine, lines, false).toStdString(), wanted.toStdString());
        EXPECT_EQ(PesFileOf<Builder>(firstLine, lines, true).toStdString(), wanted.toStdString());
    }

    qsizetype held = 0; // invoices the statement still held after its last parse
    TemporaryDatabase db;
    RecordingLog log;
};

TEST_F(PesOutputTest, AmexStatement)
{
    using namespace AmexColumn;
    Party(TypTiersEmetteur, "American Express Carte-France", "31330710100059", "B 313 307 101", "4 rue Louis Blériot",
          "92500", "Rueil-Malmaison");
    // Its code SF01 is the end of the contract CT0001SF01 on the first transaction. The credit has
    // CT0001 alone, so both forms of the field are read.
    Party(TypTiersCFI, "Service des finances", "SF01", "", "2 rue de la Paix", "75004", "Paris");

    Line first(Count);
    // The supplier, the label and the second address line hold &, <, > and quotes, which must come
    // out valid in XML. The amounts use the decimal comma: 10 x 4,5 is 45, and 20 % of it is 9.
    first.Set({{DateReleve, "31/01/2024"},
               {Numero, "AMX"},
               {NumMarche, "M2024-01"},
               {NumEngagement, "ENG-77"},
               {ContratCFI, "CT0001SF01"},
               {Fournisseur, "Papeterie Martin & Fils"},
               {IdPorteur, "C-042"},
               {NomPorteur, "Marie/Curie"},
               {NumeroPiece, "BC-1001"},
               {DateTransaction, "10/01/2024"},
               {NumFacture, "FA-1"},
               {Devise, "EUR"},
               {DateEmission, "12/01/2024"},
               {TotalHT, "150,50"},
               {TotalTVA, "30,10"},
               {TotalTTC, "180,60"},
               {CodeProduit, "PAP"},
               {Quantite, "10"},
               {Unite, "ramette"},
               {MtUnitHT, "4,5"},
               {TauxTVA, "20"},
               {MontantHT, "45"},
               {MontantTVA, "9"},
               {MontantTTC, "54"},
               {Libelle, "Papier A4 <80g>"},
               {Imputation, "6064"},
               {Siret, "44306184100047"},
               {Adr1, "12 rue du Commerce"},
               {Adr2, "Bâtiment \"B\""}});
    // Same invoice: only its line is read.
    Line second = first;
    // The number differs from FA-1 by letter case alone and must join that invoice. The two lines
    // add up to its totals: 45 + 105,5 = 150,5 before tax, 9 + 21,1 = 30,1 of tax, and 54 + 126,6
    // = 180,6 in all.
    second.Set({{DateTransaction, "11/01/2024"},
                {NumFacture, "fa-1"},
                {CodeProduit, "ENC"},
                {Quantite, "1"},
                {Unite, ""},
                {MtUnitHT, "105,5"},
                {MontantHT, "105,5"},
                {MontantTVA, "21,1"},
                {MontantTTC, "126,6"},
                {Libelle, "Cartouches d'encre"}});
    Line credit = first;
    // Copied from `first`, so the fields not set here, such as supplier, SIRET and address, are
    // the same. Its own number makes it a second invoice, and its amounts are given as positive
    // figures beside the credit mark.
    credit.Set({{ContratCFI, "CT0001"},
                {NomPorteur, "Dupont"},
                {NumeroPiece, ""},
                {DateTransaction, "20/01/2024"},
                {NumFacture, "AV-2"},
                {Avoir, "A"},
                {DateEmission, "20/01/2024"},
                {TotalHT, "10"},
                {TotalTVA, "2"},
                {TotalTTC, "12"},
                {Quantite, "1"},
                {Unite, "U"},
                {MtUnitHT, "10"},
                {MontantHT, "10"},
                {MontantTVA, "2"},
                {MontantTTC, "12"},
                {Libelle, "Retour"}});

    // Three transactions, two invoices: the first two lines belong to FA-1.
    ExpectPesFile<AmexReleveBuilder>(QStringLiteral("SEQUENCE_ID;DATE_RELEVE;NUMERO"),
                                     {first.Text(), second.Text(), credit.Text()}, "amex-expected.xml");
}

TEST_F(PesOutputTest, BnpStatement)
{
    using namespace BnpColumn;
    Party(TypTiersEmetteur, "BNP Paribas", "66204244900014", "B 662 042 449", "16 boulevard des Italiens", "75009",
          "Paris");
    // The one party with a country code; the others keep the default of -1.
    Party(TypTiersFournisseur, "Hôtel Bellevue", "BE0123456789", "", "Rue Royale 1", "1000", "Bruxelles", 131);

    Line hotel(Count);
    // The unit price "x" is no number, and still the record must pass without an error. The totals
    // do not match the lines either: 55 here and 33 for the breakfast make 88, not 110.
    hotel.Set({{Numero, "BNP-2024-02"},
               {DateReleve, "20240229"},
               {Collectivite, "Ville de Sainte-Aure"},
               {IdTiers25, "SRV-9"},
               {NomTiers25, "Direction des achats"},
               {NumContrat, "CA-2024"},
               {TypeEnregistrement, "FA"},
               {IndicateurLigne, "1"},
               {NomPorteur, "Jean Martin"},
               {IdPorteur, "4970-XXXX"},
               {Fournisseur, "Hôtel Bellevue"},
               {Ville, "Bruxelles"},
               {Pays, "BEL"},
               {DateEmission, "20240210"},
               {DiviseurRemise, "100"},
               {DeviseTransaction, "USD"},
               {TotalTTC, "110"},
               {DeviseReleve, "EUR"},
               {NumMarche, "MP-12"},
               {NumEngagement, "EJ-5"},
               {TotalTVA, "10"},
               {NumFacture, "H-77"},
               {Remise, "10"},
               {TauxRemise, "5"},
               {Libelle, "Nuitée"},
               {CodeProduit, "HOT"},
               {Quantite, "2"},
               {MtUnitHT, "x"},
               {TauxTVA, "10"},
               {DiviseurRemiseLigne, "40"},
               {MontantHT, "50"},
               {MontantTVA, "5"},
               {MontantTTC, "55"},
               {RemiseLigne, "5"},
               {TauxRemiseLigne, "2,5"}});
    // Same invoice in the statement's currency.
    Line breakfast = hotel;
    // Keeps the number H-77 from the copy, so it becomes the second line of the hotel's invoice.
    // The line discount is zero and its divisor empty, where the hotel's line has both.
    breakfast.Set({{DeviseTransaction, "EUR"},
                   {Libelle, "Petit-déjeuner"},
                   {CodeProduit, "PDJ"},
                   {Quantite, "1"},
                   {MtUnitHT, "30"},
                   {DiviseurRemiseLigne, ""},
                   {MontantHT, "30"},
                   {MontantTVA, "3"},
                   {MontantTTC, "33"},
                   {RemiseLigne, "0"},
                   {TauxRemiseLigne, "0"}});
    Line skipped = hotel;
    // Has its own number and the hotel's amounts, so it would show up in the file as one more
    // invoice if it were not left out.
    skipped.Set({{TypeEnregistrement, "CC"}, {NumFacture, "CC-1"}});
    // A credit without invoice number, date or discount, for a supplier in France.
    Line credit = breakfast;
    // The record type is empty and the mark CR alone tells a credit. The document number RET-1 is
    // filled while the invoice number is not, and 10 + 2 = 12 agrees with the totals.
    credit.Set({{TypeEnregistrement, ""},
                {Avoir, "CR"},
                {Fournisseur, "Papeterie Martin & Fils"},
                {Ville, ""},
                {Pays, ""},
                {DateEmission, "0"},
                {TotalTTC, "12"},
                {TotalTVA, "2"},
                {NumFacture, ""},
                {NumeroPiece, "RET-1"},
                {Remise, "0"},
                {TauxRemise, "0"},
                {Libelle, "Avoir ramettes"},
                {CodeProduit, "PAP"},
                {Quantite, "1"},
                {MtUnitHT, "10"},
                {TauxTVA, "20"},
                {MontantHT, "10"},
                {MontantTVA, "2"},
                {MontantTTC, "12"}});

    // The hotel and breakfast records must stay next to each other, as they form one invoice; the
    // skipped record comes before the credit.
    ExpectPesFile<BnpReleveBuilder>(QStringLiteral("Numéro de fichier;Date de traitement"),
                                    {hotel.Text(), breakfast.Text(), skipped.Text(), credit.Text()},
                                    "bnp-expected.xml");
}

// The invoice numbers of a statement's transactions, in file order ("-" for a
// BNP record without number, "CC:" before a skipped record's number), and
// how many invoices the statement still holds when its invoices go out as
// they complete: one when each invoice's lines follow one another, all of
// them when the lines of one lie apart.
struct GroupingCase
{
    const char* name;
    // Chooses the builder, the first line and the function that makes the records.
    bool bnp;
    std::vector<const char*> numbers;
    // Expected in streamed runs only; the run that builds the whole statement first is not checked
    // against it.
    qsizetype held;
};
void PrintTo(const GroupingCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

// The base is already a GoogleTest fixture, so only the parameter interface is added:
// TestWithParam would bring in a second Test base.
class StreamedPesOutputTest : public PesOutputTest, public ::testing::WithParamInterface<GroupingCase>
{
protected:
    QStringList AmexLines()
    {
        using namespace AmexColumn;
        QStringList lines;
        for (const char* number : GetParam().numbers) {
            // The records differ in number and label only, so a difference in the output comes
            // from the grouping. The label repeats the number as written, which keeps "FÉ-1" and
            // "fé-1" visible as separate lines of one invoice.
            Line line(Count);
            line.Set({{DateReleve, "31/01/2024"},
                      {ContratCFI, "CT0001"},
                      {Fournisseur, "Papeterie Martin & Fils"},
                      {NomPorteur, "Marie/Curie"},
                      {DateTransaction, "10/01/2024"},
                      {NumFacture, number},
                      {DateEmission, "12/01/2024"},
                      {TotalHT, "1"},
                      {TotalTVA, "0"},
                      {TotalTTC, "1"},
                      {Quantite, "1"},
                      {MtUnitHT, "1"},
                      {TauxTVA, "0"},
                      {MontantHT, "1"},
                      {MontantTVA, "0"},
                      {MontantTTC, "1"},
                      {Libelle, number},
                      {Imputation, "6064"},
                      {Siret, "44306184100047"},
                      {Adr1, "12 rue du Commerce"}});
            lines.append(line.Text());
        }
        return lines;
    }

    QStringList BnpLines()
    {
        using namespace BnpColumn;
        QStringList lines;
        for (const char* given : GetParam().numbers) {
            const QString text = QString::fromUtf8(given);
            const bool skipped = text.startsWith(QStringLiteral("CC:"));
            // "CC:K" gives a CC record numbered K, "-" an FA record with an empty number, and "K"
            // an FA record numbered K. The prefix is three characters long, hence mid(3).
            const QString number = skipped ? text.mid(3) : text == QStringLiteral("-") ? QString() : text;
            Line line(Count);
            line.Set({{DateReleve, "20240229"},
                      {Collectivite, "Ville de Sainte-Aure"},
                      {TypeEnregistrement, skipped ? "CC" : "FA"},
                      {IndicateurLigne, "1"},
                      {Fournisseur, "Papeterie Martin & Fils"},
                      {DeviseTransaction, "EUR"},
                      {DeviseReleve, "EUR"},
                      {TotalTTC, "1"},
                      {TotalTVA, "0"},
                      {Remise, "0"},
                      {TauxRemise, "0"},
                      {Quantite, "1"},
                      {MtUnitHT, "1"},
                      {TauxTVA, "0"},
                      {MontantHT, "1"},
                      {MontantTVA, "0"},
                      {MontantTTC, "1"},
                      {RemiseLigne, "0"},
                      {TauxRemiseLigne, "0"}});
            line.Set(NumFacture, number);
            // The label keeps the text of the case, marks included, so a line in the output can be
            // traced back to its record.
            line.Set(Libelle, text);
            lines.append(line.Text());
        }
        return lines;
    }
};

TEST_P(StreamedPesOutputTest, SameBytesAsTheWholeStatementAndOnlyTheLastInvoiceHeldWhenGrouped)
{
    // One issuer serves both layouts here; the expected bytes come from the run on the whole
    // statement, not from a fixture.
    Party(TypTiersEmetteur, "Banque", "66204244900014", "B 662", "1 rue Royale", "75009", "Paris");
    QByteArray whole;
    // Runs the parse anew on the same records, with the invoices written as they complete. It also
    // sets `held`.
    const auto streamed = [&](bool inParts) {
        if (GetParam().bnp)
            return PesFileOf<BnpReleveBuilder>(QStringLiteral("Numéro de fichier"), BnpLines(), true, inParts);
        return PesFileOf<AmexReleveBuilder>(QStringLiteral("SEQUENCE_ID;DATE_RELEVE"), AmexLines(), true, inParts);
    };
    if (GetParam().bnp)
        whole = PesFileOf<BnpReleveBuilder>(QStringLiteral("Numéro de fichier"), BnpLines(), false);
    else
        whole = PesFileOf<AmexReleveBuilder>(QStringLiteral("SEQUENCE_ID;DATE_RELEVE"), AmexLines(), false);
    // Two failed runs would both give empty bytes and compare equal, so the reference must hold
    // something.
    EXPECT_FALSE(whole.isEmpty());
    // Reading in parts must neither change the bytes nor make the builder hold more invoices,
    // which it would if the parts were judged wrongly as lying apart.
    for (const bool inParts : {false, true}) {
        SCOPED_TRACE(inParts ? "read ahead in parts" : "read ahead in one go");
        EXPECT_EQ(streamed(inParts).toStdString(), whole.toStdString());
        // Must follow the streamed run directly, since any run of PesFileOf that succeeds
        // overwrites this count.
        EXPECT_EQ(held, GetParam().held);
    }
}

// Grouped files end with the last invoice alone held. "A", "B", "a" holds A and B, since "a" is A
// coming back; "K", "-", "K" holds K and the invoice of the record without number; "K", "L", "k",
// "M" holds three. The accented cases need É and é to count as the same letter, and a skipped
// record between two of K does not break the group.
INSTANTIATE_TEST_SUITE_P(
    Numbers, StreamedPesOutputTest,
    ::testing::Values(GroupingCase{"AmexGrouped", false, {"A", "A", "B", "C", "C", "C"}, 1},
                      GroupingCase{"AmexLetterCaseIsTheSameInvoice", false, {"Fé-1", "FÉ-1", "fé-1", "G"}, 1},
                      GroupingCase{"AmexNumberComesBack", false, {"A", "B", "a"}, 2},
                      GroupingCase{"AmexAccentedNumberComesBack", false, {"É", "F", "é"}, 2},
                      GroupingCase{"BnpGroupedWithSkippedRecordsBetween", true, {"K", "CC:K", "K", "L", "-", "-"}, 1},
                      GroupingCase{"BnpRecordsWithoutNumberBetweenTwoOfAnInvoice", true, {"K", "-", "K"}, 2},
                      GroupingCase{"BnpNumberComesBack", true, {"K", "L", "k", "M"}, 3}),
    [](const ::testing::TestParamInfo<GroupingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pivaro::testing

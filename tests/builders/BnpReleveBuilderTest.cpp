// The BNP layout: ignored line 1, skipped records, keyless invoices, records
// without line, credits, computed totals, discount conversion and yyyymmdd dates.
#include "builders/BnpReleveBuilder.h"
#include "common/BuilderTestSupport.h"

namespace pivaro::testing {
namespace {

// Gives each test a temporary database with the parties the sample record needs, and a log of what
// the parse reports. The tests vary columns of one sample record and check the statement, the log
// and what the database holds afterwards.
class BnpReleveBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.AddEmetteurEtCollectivite();
        AddPapeterieMartin(db);
    }

    // The sample record, of invoice `invoice`.
    static Line Record(const char* invoice = "K1") { return BnpLine().Set(BnpColumn::NumFacture, invoice); }

    // The builder lasts for one call, while the log and the database last for the whole test. The
    // content of `firstLine` must not matter, and one test passes a valid record there to prove
    // it.
    ParseOutcome Parse(const QStringList& lines, const QString& firstLine = kBnpHeader)
    {
        BnpReleveBuilder builder;
        return ParseStatement(builder, db, QStringLiteral("bnp.csv"), firstLine, lines, log);
    }
    // Lists the line numbers in the order the invoice holds its lines, so that one comparison
    // checks both how many lines there are and how they are numbered.
    static std::vector<int> Ordres(const Facture& f)
    {
        std::vector<int> ordres;
        for (const LigneFacturePtr& l : f.Lignes())
            ordres.push_back(l->Ordre);
        return ordres;
    }

    TemporaryDatabase db;
    RecordingLog log;
};

TEST_F(BnpReleveBuilderTest, LineTwoGivesTheHeaderAndRenamesThePublicBodyInMemory)
{
    // The sample record calls the public body Ville de Test, while the database has it as Commune
    // de Test.
    const ParseOutcome out = Parse({Record().Text()});

    ASSERT_EQ(out.error, 0) << out.source.toStdString();
    const Releve& r = *out.releve;
    EXPECT_EQ(r.Numero, QStringLiteral("FIC01"));
    EXPECT_EQ(r.DateReleve.date(), QDate(2024, 1, 31));
    EXPECT_EQ(r.Annee, 2024);
    EXPECT_EQ(r.NumSequence, 1);
    EXPECT_EQ(r.Devise, QStringLiteral("EUR"));
    ASSERT_EQ(r.Tiers().size(), 1);
    EXPECT_EQ(r.Tiers().at(0)->Nom, QStringLiteral("Ville de Test"));
    // This compares pointers: the debtor of the invoice has to be the very party held by the
    // statement, so the new name shows in both places.
    EXPECT_EQ(FirstFacture(out).Debiteur, r.Tiers().at(0));
    // Read again from the database, where the name must be unchanged.
    EXPECT_EQ(Connection::Shared().GetCollectivite()->Nom, QStringLiteral("Commune de Test"));
}

TEST_F(BnpReleveBuilderTest, InvoiceAndLineTakeTheirColumns)
{
    const ParseOutcome out = Parse({Record().Text()});

    const Facture& f = FirstFacture(out);
    EXPECT_EQ(f.NumFacture, QStringLiteral("K1"));
    EXPECT_EQ(f.TypeFact, TypeFactFacture);
    EXPECT_EQ(f.DateEmission.date(), QDate(2024, 1, 15));
    EXPECT_EQ(f.NumContrat, QStringLiteral("CONTRAT"));
    EXPECT_EQ(f.NumMarche, QStringLiteral("MARCHE"));
    EXPECT_EQ(f.NumEngagement, QStringLiteral("ENGAGE"));
    // The sample's invoice and line have different discounts, 2 and 1.5 here against 1 and 0.5 on
    // the line, so mixing up their columns would be noticed.
    EXPECT_DOUBLE_EQ(f.MtRemise, 2);
    EXPECT_DOUBLE_EQ(f.TauxRemise, 1.5);
    ASSERT_EQ(f.References().size(), 1);
    EXPECT_EQ(f.References().at(0)->TypePiece, TypeFactCommande);
    EXPECT_EQ(f.References().at(0)->NumeroPiece, QStringLiteral("CMD"));

    // Supplier, party 11, party 25.
    ASSERT_EQ(f.Tiers().size(), 3);
    // The party order is fixed, and other tests rely on the supplier being at place 0.
    EXPECT_EQ(f.Tiers().at(0)->typTiers, TypTiersFournisseur);
    EXPECT_EQ(f.Tiers().at(0)->IdTiers, QStringLiteral("33333333333333 P"));
    EXPECT_EQ(f.Tiers().at(1)->typTiers, TypTiersLigne);
    EXPECT_EQ(f.Tiers().at(1)->Nom, QStringLiteral("Porteur"));
    EXPECT_EQ(f.Tiers().at(1)->IdTiers, QStringLiteral("P37"));
    EXPECT_EQ(f.Tiers().at(2)->typTiers, TypTiersBnp);
    EXPECT_EQ(f.Tiers().at(2)->Nom, QStringLiteral("Service achats"));
    EXPECT_EQ(f.Tiers().at(2)->IdTiers, QStringLiteral("ID25"));

    ASSERT_EQ(f.Lignes().size(), 1);
    const LigneFacture& l = *f.Lignes().at(0);
    EXPECT_EQ(l.CodeProduit, QStringLiteral("PRD"));
    EXPECT_EQ(l.Libelle, QStringLiteral("Ramettes"));
    EXPECT_DOUBLE_EQ(l.Quantite, 2);
    EXPECT_DOUBLE_EQ(l.MtUnitHT, 50);
    EXPECT_DOUBLE_EQ(l.TauxTVA, 20);
    EXPECT_DOUBLE_EQ(l.MontantHT, 100);
    EXPECT_DOUBLE_EQ(l.MontantTVA, 20);
    EXPECT_DOUBLE_EQ(l.MontantTTC, 120);
    EXPECT_DOUBLE_EQ(l.MtRemise, 1);
    EXPECT_DOUBLE_EQ(l.TauxRemise, 0.5);
    // The line gets neither a date nor an imputation from this layout, whereas an AMEX line has
    // both.
    EXPECT_TRUE(l.Dates().isEmpty());
    EXPECT_TRUE(l.Imputation.isEmpty());
    EXPECT_EQ(l.Ordre, 1);
}

TEST_F(BnpReleveBuilderTest, LineOneIsNeverRead)
{
    const ParseOutcome out = Parse({Record("K2").Text()}, Record("K1").Text());

    ASSERT_EQ(out.releve->Factures().Count(), 1);
    EXPECT_EQ(FirstFacture(out).NumFacture, QStringLiteral("K2"));
}

TEST_F(BnpReleveBuilderTest, RecordsOfTypesAfCcAndAbAddNothing)
{
    // The type is compared with its case: AF, CC and AB are skipped, while "cc" is read like any
    // other type, as is FA. That leaves K4 and K5.
    const ParseOutcome out =
        Parse({Record("K1").Set(BnpColumn::TypeEnregistrement, "AF").Set(BnpColumn::Numero, "ENTETE").Text(),
               Record("K2").Set(BnpColumn::TypeEnregistrement, "CC").Text(),
               Record("K3").Set(BnpColumn::TypeEnregistrement, "AB").Text(),
               Record("K4").Set(BnpColumn::TypeEnregistrement, "cc").Text(),
               Record("K5").Set(BnpColumn::TypeEnregistrement, "FA").Text()});

    ASSERT_EQ(out.error, 0);
    // A skipped line 2 still gives the header.
    EXPECT_EQ(out.releve->Numero, QStringLiteral("ENTETE"));
    ASSERT_EQ(out.releve->Factures().Count(), 2);
    EXPECT_TRUE(out.releve->Factures().Find(QStringLiteral("K4")));
    EXPECT_TRUE(out.releve->Factures().Find(QStringLiteral("K5")));
}

TEST_F(BnpReleveBuilderTest, RecordsWithoutInvoiceNumberMakeAnInvoiceEach)
{
    // K and k name the same invoice and share it. An empty number matches nothing, not even
    // another empty number, so four records make three invoices with two, one and one lines.
    const ParseOutcome out = Parse({Record("K").Text(), Record("k").Text(), Record("").Text(), Record("").Text()});

    ASSERT_EQ(out.releve->Factures().Count(), 3);
    auto it = out.releve->Factures().begin();
    EXPECT_EQ((*it)->NumFacture, QStringLiteral("K"));
    EXPECT_EQ(Ordres(**it), (std::vector<int>{1, 2}));
    // The iterator is moved forward inside the check itself, so the order of these statements
    // matters.
    EXPECT_TRUE((*++it)->NumFacture.isEmpty());
    EXPECT_EQ(Ordres(**it), std::vector<int>{1});
    EXPECT_EQ(Ordres(**++it), std::vector<int>{1});
}

TEST_F(BnpReleveBuilderTest, RecordWithoutLineIndicatorStartsItsInvoiceWithoutLine)
{
    // The first K1 record opens the invoice without adding a line, so the line of the second one
    // is numbered 1 and not 2. Of the two K2 records, with an empty indicator and with 2, just one
    // adds a line.
    const ParseOutcome out = Parse({Record("K1").Set(BnpColumn::IndicateurLigne, "0").Text(), Record("K1").Text(),
                                    Record("K2").Set(BnpColumn::IndicateurLigne, "").Text(),
                                    Record("K2").Set(BnpColumn::IndicateurLigne, "2").Text()});

    ASSERT_EQ(out.releve->Factures().Count(), 2);
    auto it = out.releve->Factures().begin();
    EXPECT_EQ(Ordres(**it), std::vector<int>{1});
    EXPECT_EQ(Ordres(**++it), std::vector<int>{1});
}

TEST_F(BnpReleveBuilderTest, CrMarksACreditWithTheBnpSigns)
{
    struct Case
    {
        const char* mark;
        double sign;
    };
    // Only CR in capitals marks a credit; "cr" and "DB" leave the signs as they are.
    for (const Case c : {Case{"CR", -1}, Case{"", 1}, Case{"cr", 1}, Case{"DB", 1}}) {
        SCOPED_TRACE(c.mark);
        const ParseOutcome out = Parse({Record()
                                            .Set(BnpColumn::Avoir, c.mark)
                                            .Set(BnpColumn::TotalTTC, "100")
                                            .Set(BnpColumn::TotalTVA, "20")
                                            .Text()});
        const Facture& f = FirstFacture(out);
        EXPECT_EQ(f.TypeFact, TypeFactFacture);
        EXPECT_DOUBLE_EQ(f.TotalAPayer->MontantTVA, c.sign * 20);
        EXPECT_DOUBLE_EQ(f.TotalAPayer->MontantTTC, 100);
        // The total before tax is not read but worked out from the total with tax, which keeps its
        // sign, and the signed tax. An ordinary invoice gives 100 - 20 = 80, a credit 100 - (-20)
        // = 120.
        EXPECT_DOUBLE_EQ(f.TotalAPayer->MontantHT, 100 - c.sign * 20);
        const LigneFacture& l = *f.Lignes().at(0);
        EXPECT_DOUBLE_EQ(l.Quantite, c.sign * 2);
        // The tax rate takes the sign too, unlike in the AMEX layout, while the line's amount
        // before tax stays positive even for a credit.
        EXPECT_DOUBLE_EQ(l.TauxTVA, c.sign * 20);
        EXPECT_DOUBLE_EQ(l.MontantTVA, c.sign * 20);
        EXPECT_DOUBLE_EQ(l.MontantTTC, c.sign * 120);
        EXPECT_DOUBLE_EQ(l.MontantHT, 100);
    }
}

TEST_F(BnpReleveBuilderTest, EqualCurrenciesReadNoDivisor)
{
    // Neither "x" nor an empty text can be read as a number, so a parse without error proves that
    // the divisors were left alone.
    const ParseOutcome out =
        Parse({Record().Set(BnpColumn::DiviseurRemise, "x").Set(BnpColumn::DiviseurRemiseLigne, "").Text()});

    ASSERT_EQ(out.error, 0) << out.source.toStdString();
    // With equal currencies the discounts are taken as they stand in the record, and so is the
    // unit price.
    EXPECT_DOUBLE_EQ(FirstFacture(out).MtRemise, 2);
    EXPECT_DOUBLE_EQ(FirstFacture(out).Lignes().at(0)->MtRemise, 1);
    EXPECT_DOUBLE_EQ(FirstFacture(out).Lignes().at(0)->MtUnitHT, 50);
}

TEST_F(BnpReleveBuilderTest, OtherCurrencyConvertsTheDiscountsAndRoundsTiesToEven)
{
    // A transaction currency other than the statement's brings the divisors into use. The invoice
    // discount becomes 10 x 110 / 100 = 11, with the total with tax as the factor.
    Line r = Record();
    r.Set(BnpColumn::DeviseTransaction, "USD")
        .Set(BnpColumn::TotalTTC, "110")
        .Set(BnpColumn::Remise, "10")
        .Set(BnpColumn::DiviseurRemise, "100");
    // The line discount becomes 5 x 50 / 40 = 6.25. The unit price is then worked out from the
    // discount, the amount and the quantity, so its own column may hold "x" without harm.
    r.Set(BnpColumn::MontantHT, "50")
        .Set(BnpColumn::RemiseLigne, "5")
        .Set(BnpColumn::DiviseurRemiseLigne, "40")
        .Set(BnpColumn::Quantite, "2")
        .Set(BnpColumn::MtUnitHT, "x");
    const ParseOutcome out = Parse({r.Text()});

    ASSERT_EQ(out.error, 0) << out.source.toStdString();
    EXPECT_DOUBLE_EQ(FirstFacture(out).MtRemise, 11);
    const LigneFacture& l = *FirstFacture(out).Lignes().at(0);
    EXPECT_DOUBLE_EQ(l.MtRemise, 6.25);
    // (6.25 + 50) / 2 = 28.125, a tie.
    EXPECT_DOUBLE_EQ(l.MtUnitHT, 28.12);

    // A credit's negative quantity gives a negative unit price.
    const ParseOutcome credit = Parse({r.Set(BnpColumn::Avoir, "CR").Text()});
    // The same 56.25 is divided by -2, and the tie at -28.125 goes to the even digit again.
    EXPECT_DOUBLE_EQ(FirstFacture(credit).Lignes().at(0)->MtUnitHT, -28.12);
}

TEST_F(BnpReleveBuilderTest, IssueDateAndReferenceAreOptional)
{
    // Both "0" and an empty column mean that there is no issue date. Other text that is no date
    // stops the file, as a later test shows.
    for (const char* date : {"0", ""}) {
        SCOPED_TRACE(date);
        const ParseOutcome out =
            Parse({Record().Set(BnpColumn::DateEmission, date).Set(BnpColumn::NumeroPiece, "").Text()});
        ASSERT_EQ(out.error, 0);
        EXPECT_TRUE(FirstFacture(out).DateEmission.isNull());
        // An empty order number adds no reference at all, not a reference with an empty number.
        EXPECT_TRUE(FirstFacture(out).References().isEmpty());
    }
}

TEST_F(BnpReleveBuilderTest, NewSupplierTakesTownCountryAndSiret)
{
    struct Case
    {
        const char* pays;
        qint16 codePays;
    };
    // DEU and deu give the same code, so the country is looked up without regard to case. An
    // unknown or empty country gives -1.
    for (const Case c : {Case{"DEU", 109}, Case{"deu", 109}, Case{"XYZ", -1}, Case{"", -1}}) {
        SCOPED_TRACE(c.pays);
        // Each case needs its own database: after the first pass Lieferant would be a stored
        // supplier, and the later cases would no longer test how a new one is added.
        TemporaryDatabase fresh;
        fresh.AddEmetteurEtCollectivite();
        RecordingLog freshLog;
        const Line record = Record().Set({{BnpColumn::Fournisseur, "Lieferant"},
                                          {BnpColumn::Ville, "Berlin"},
                                          {BnpColumn::Pays, c.pays},
                                          {BnpColumn::Siret, "DE999"}});
        // Parse() always works on the fixture's database and log, so the builder is run directly
        // here.
        BnpReleveBuilder builder;
        ParseStatement(builder, fresh, QStringLiteral("b.csv"), QStringLiteral("x"), {record.Text()}, freshLog);

        // Read through the shared connection, which now has to lead to `fresh` and not to the
        // fixture's database.
        const TiersPtr added = Connection::Shared().GetFournisseur(QStringLiteral("Lieferant"));
        ASSERT_TRUE(added);
        EXPECT_EQ(added->Adresse().Ville, QStringLiteral("Berlin"));
        EXPECT_EQ(added->Adresse().CodePays, c.codePays);
        // The SIRET column is stored as it comes, even when it is not a number.
        EXPECT_EQ(added->Siret, QStringLiteral("DE999"));
        ASSERT_FALSE(freshLog.Lines().empty());
        EXPECT_EQ(freshLog.Lines().at(0), "E Fournisseur Lieferant manquant.");
    }
}

TEST_F(BnpReleveBuilderTest, StoredSupplierKeepsWhatTheRecordLeavesEmpty)
{
    // The supplier is complete as stored, so any message later on must come from what a record
    // changes. Its country code 109 is the one DEU gives in the test above.
    const TiersPtr stored = NewTiers(TypTiersFournisseur, QStringLiteral("Quincaillerie"));
    stored->Siret = QStringLiteral("55555555555555");
    stored->RCS = QStringLiteral("RCS");
    stored->Adresse().Adr1 = QStringLiteral("Zone B");
    stored->Adresse().CP = QStringLiteral("69001");
    stored->Adresse().Ville = QStringLiteral("Lyon");
    stored->Adresse().CodePays = 109;
    Connection::Shared().AddTiers(*stored);

    // The town, the country and the SIRET are left empty in the record, which must not wipe out
    // the stored values. The supplier stays complete and the parse ends without error.
    ParseOutcome out = Parse({Record()
                                  .Set(BnpColumn::Fournisseur, "Quincaillerie")
                                  .Set(BnpColumn::Ville, "")
                                  .Set(BnpColumn::Pays, "")
                                  .Set(BnpColumn::Siret, "")
                                  .Text()});
    TiersPtr f = FirstFacture(out).Tiers().at(0);
    EXPECT_EQ(f->Adresse().Ville, QStringLiteral("Lyon"));
    EXPECT_EQ(f->Adresse().CodePays, 109);
    EXPECT_EQ(f->Siret, QStringLiteral("55555555555555"));
    EXPECT_EQ(out.error, 0);

    // An unknown country puts the supplier in France, where SIRET and RCS are required.
    out = Parse({Record()
                     .Set(BnpColumn::Fournisseur, "Quincaillerie")
                     .Set(BnpColumn::Ville, "Villeurbanne")
                     .Set(BnpColumn::Pays, "ZZZ")
                     .Set(BnpColumn::Siret, "666")
                     .Text()});
    f = FirstFacture(out).Tiers().at(0);
    EXPECT_EQ(f->Adresse().Ville, QStringLiteral("Villeurbanne"));
    // A country that is given but unknown replaces the stored 109 with -1, whereas an empty one
    // leaves it in place.
    EXPECT_EQ(f->Adresse().CodePays, -1);
    EXPECT_EQ(f->Siret, QStringLiteral("666"));
    // The street is not among the changed columns and keeps its stored value beside the new town.
    EXPECT_EQ(f->Adresse().Adr1, QStringLiteral("Zone B"));
    // The identifier is built with the SIRET of the record, not with the stored one.
    EXPECT_EQ(f->IdTiers, QStringLiteral("666 R"));
    // The changes were made to the party in memory only, so the database still has the old town.
    EXPECT_EQ(Connection::Shared().GetFournisseur(QStringLiteral("Quincaillerie"))->Adresse().Ville,
              QStringLiteral("Lyon"));
}

// One value set in one column of the first record, with the message and the trace it must lead to.
struct FailureCase
{
    const char* what;
    int column;
    const char* value;
    const char* message;
    const char* trace; // the trace without its last line
};

TEST_F(BnpReleveBuilderTest, BadValueStopsTheFileAtItsRecord)
{
    // "20240230" has the right length but names no real day, and "2024011" is one digit short. The
    // depth of each trace shows where reading stopped: the statement date fails in the line
    // handler itself, the issue date inside ReadFacture, and an empty amount one level further
    // down, in the number conversion.
    const FailureCase cases[] = {
        {"statement date", BnpColumn::DateReleve, "2024AB31", "Incompatibilité de type (Ligne dans Csv: 2) (13)",
         "BnpReleveBuilder.myCsvParser__ReadLine (line 160)"},
        {"impossible statement date", BnpColumn::DateReleve, "20240230",
         "Incompatibilité de type (Ligne dans Csv: 2) (13)", "BnpReleveBuilder.myCsvParser__ReadLine (line 160)"},
        {"issue date", BnpColumn::DateEmission, "2024011", "Incompatibilité de type (Ligne dans Csv: 2) (13)",
         "BnpReleveBuilder.myCsvParser__ReadLine (line 340)\r\nBnpReleveBuilder.ReadFacture (line 60)"},
        {"empty total", BnpColumn::TotalTTC, "", "Mauvais format de nombre. (Ligne dans Csv: 2) (516)",
         "BnpReleveBuilder.myCsvParser__ReadLine (line 340)\r\nBnpReleveBuilder.ReadFacture (line 670)\r\n"
         "LibUtils.StrToDbl (line 60)"},
        {"empty line discount", BnpColumn::RemiseLigne, "", "Mauvais format de nombre. (Ligne dans Csv: 2) (516)",
         "BnpReleveBuilder.myCsvParser__ReadLine (line 460)\r\nBnpReleveBuilder.ReadLigneFacture (line 180)\r\n"
         "LibUtils.StrToDbl (line 60)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        log.entries.clear();
        const ParseOutcome out = Parse({Record("K1").Set(c.column, c.value).Text(), Record("K2").Text()});
        EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{std::string("E ") + c.message, "E L'analyse a été interrompue."}));
        ASSERT_FALSE(log.entries.empty());
        // The whole trace is compared, with the closing entry added here because it is the same in
        // each case.
        EXPECT_EQ(log.entries[0].source, QString::fromUtf8(c.trace) + QStringLiteral("\r\nPivaro"));
        EXPECT_FALSE(out.releve->Factures().Find(QStringLiteral("K2")));
    }
}

TEST_F(BnpReleveBuilderTest, ZeroDivisorInAConversionFailsWithDivisionByZero)
{
    struct Case
    {
        const char* what;
        int column;
        const char* value;
        const char* trace;
    };
    // Three divisions can fail: one by each divisor, and one by the quantity when the unit price
    // is worked out. The numbers in the last two traces show that the line discount is converted
    // before the unit price.
    const Case cases[] = {
        {"invoice divisor", BnpColumn::DiviseurRemise, "0", "BnpReleveBuilder.ReadFacture (line 720)"},
        {"line divisor", BnpColumn::DiviseurRemiseLigne, "0", "BnpReleveBuilder.ReadLigneFacture (line 230)"},
        {"zero quantity", BnpColumn::Quantite, "0", "BnpReleveBuilder.ReadLigneFacture (line 240)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.entries.clear();
        // The currency is changed because with equal currencies a divisor is not even read.
        const ParseOutcome out =
            Parse({Record().Set(BnpColumn::DeviseTransaction, "USD").Set(c.column, c.value).Text()});
        EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.Lines()[0], "E Division par zéro (Ligne dans Csv: 2) (11)");
        // Only the routine and the step inside it are looked for, as these tell the three
        // divisions apart.
        EXPECT_TRUE(log.entries[0].source.contains(QLatin1String(c.trace))) << log.entries[0].source.toStdString();
    }
}

TEST_F(BnpReleveBuilderTest, LineTwoNeedsTheStatementCurrencyColumn)
{
    QStringList fields = Record().Text().split(QLatin1Char(';')).mid(0, 50);
    const ParseOutcome out = Parse({fields.join(QLatin1Char(';'))});

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    ASSERT_FALSE(log.entries.empty());
    // The message compares the 50 fields found with the 107 of the full format, and does not name
    // the column that was needed.
    EXPECT_EQ(log.Lines()[0], "E La ligne 2 compte 50 champs ; le format BNP en demande 107. (9)");
    // No inner routine appears in the trace: the header is read by the line handler itself, before
    // any invoice is started.
    EXPECT_EQ(log.entries[0].source, QStringLiteral("BnpReleveBuilder.myCsvParser__ReadLine (line 200)\r\nPivaro"));
}

// The trace names the step that reads column 3: the rename of a stored public body.
TEST_F(BnpReleveBuilderTest, LineTwoWithoutThePublicBodysNameFailsAtTheRename)
{
    // Only columns 0 to 2 exist. The step in the trace, 110, differs from the 160 of a bad
    // statement date and the 200 of a missing currency, so it shows which header field was being
    // read.
    const ParseOutcome out = Parse({QStringLiteral("F1;20240301;X")});

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.Lines()[0], "E La ligne 2 compte 3 champs ; le format BNP en demande 107. (9)");
    EXPECT_EQ(log.entries[0].source, QStringLiteral("BnpReleveBuilder.myCsvParser__ReadLine (line 110)\r\nPivaro"));
}

} // namespace
} // namespace pivaro::testing

// The AMEX layout: header map, statement header, grouping, CFIs, supplier
// fields of long lines, the party of type 11, credits and the line failures.
#include "builders/AmexReleveBuilder.h"
#include "common/BuilderTestSupport.h"

namespace pivaro::testing {
namespace {

// Gives each test its own temporary database, filled with the parties the sample transaction
// needs, and a log that records what the parse reports. The tests change single columns of that
// sample, parse it, then look at the statement, the log and the database.
class AmexReleveBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With these parties stored, the sample transaction parses without error. A supplier that
        // is not in the database makes the parse fail, as the tests that use a new name show.
        db.AddEmetteurEtCollectivite();
        AddPapeterieMartin(db);
    }

    // The sample transaction, of invoice `invoice`.
    static Line Transaction(const char* invoice = "F1") { return AmexLine().Set(AmexColumn::NumFacture, invoice); }

    ParseOutcome Parse(const QStringList& lines, const QString& header = kAmexHeader)
    {
        AmexReleveBuilder builder;
        return ParseStatement(builder, db, QStringLiteral("amex.csv"), header, lines, log);
    }

    // The tests read back through Connection::Shared() what a parse has stored, so the shared
    // connection must lead to this database while they run.
    TemporaryDatabase db;
    // Gathers the entries of every parse in a test. Loops that look at the first entry or compare
    // the whole log therefore clear it on each pass.
    RecordingLog log;
};

TEST_F(AmexReleveBuilderTest, HeaderOnlyGivesAStatementWithoutInvoices)
{
    const ParseOutcome out = Parse({});

    EXPECT_EQ(out.error, 0);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(out.releve->Factures().Count(), 0);
    EXPECT_TRUE(out.releve->DateReleve.isNull());
    EXPECT_TRUE(out.releve->Numero.isEmpty());
    EXPECT_TRUE(out.releve->Devise.isEmpty());
    EXPECT_EQ(out.releve->NumSequence, -1);
}

TEST_F(AmexReleveBuilderTest, RepeatedHeaderFailsTheFileAtLineOne)
{
    // The last two headings differ only in case, so the duplicate is found only if headings are
    // compared without regard to case. The transaction after them must give no invoice.
    const ParseOutcome out = Parse({Transaction().Text()}, QStringLiteral("SEQUENCE_ID;Montant;MONTANT"));

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    // The failure itself is logged first, with the file line and the error number added to its
    // message. A second entry then says that the analysis was interrupted.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "E Cette clé est déjà associée à un élément de cette collection (Ligne dans Csv: 1) (457)",
                  "E L'analyse a été interrompue."}));
    // Ends the test when nothing was logged, since the next check indexes the first entry.
    ASSERT_FALSE(log.entries.empty());
    // A trace starts with the line handler, goes on with the routine it had called and closes with
    // Pivaro, each on a line of its own. The numbers are part of the expected text.
    EXPECT_EQ(log.entries[0].source, QStringLiteral("AmexReleveBuilder.myCsvParser__ReadLine (line 30)\r\n"
                                                    "AmexReleveBuilder.ReadColumnsHeaders (line 50)\r\nPivaro"));
    EXPECT_EQ(out.releve->Factures().Count(), 0);
}

TEST_F(AmexReleveBuilderTest, LineTwoGivesTheStatementHeader)
{
    // The column joins a contract number and a CFI number. The statement number must end with
    // CTR001 alone, so C42 has to be cut off first. C42 is not in the database and gets reported,
    // which is why the outcome's error is not checked here.
    const ParseOutcome out = Parse({Transaction().Set(AmexColumn::ContratCFI, "CTR001C42").Text()});

    const Releve& r = *out.releve;
    EXPECT_EQ(r.DateReleve.date(), QDate(2024, 1, 15));
    EXPECT_EQ(r.Annee, 2024);
    EXPECT_EQ(r.NumSequence, 1);
    EXPECT_EQ(r.Numero, QStringLiteral("REL20240115CTR001"));
    EXPECT_EQ(r.Devise, QStringLiteral("EUR"));
    EXPECT_EQ(r.IdVer, 1);
    // The statement has a type of its own, while the invoices inside it get TypeFactFacture.
    EXPECT_EQ(r.TypeFact, TypeFactCarteAchat);
}

TEST_F(AmexReleveBuilderTest, InvoiceAndLineTakeTheirColumns)
{
    // Nothing follows the contract number, so no CFI is looked up and the parse can end without
    // error.
    const ParseOutcome out = Parse({Transaction().Set(AmexColumn::ContratCFI, "CTR001").Text()});

    ASSERT_EQ(out.error, 0) << out.source.toStdString();
    const Facture& f = FirstFacture(out);
    EXPECT_EQ(f.NumFacture, QStringLiteral("F1"));
    EXPECT_EQ(f.TypeFact, TypeFactFacture);
    EXPECT_EQ(f.DateEmission.date(), QDate(2024, 1, 12));
    EXPECT_EQ(f.NumContrat, QStringLiteral("CTR001"));
    EXPECT_EQ(f.NumMarche, QStringLiteral("MARCHE"));
    EXPECT_EQ(f.NumEngagement, QStringLiteral("ENGAGE"));
    ASSERT_TRUE(f.Debiteur);
    EXPECT_EQ(f.Debiteur->Nom, QStringLiteral("Commune de Test"));
    ASSERT_EQ(f.References().size(), 1);
    EXPECT_EQ(f.References().at(0)->TypePiece, TypeFactCommande);
    EXPECT_EQ(f.References().at(0)->NumeroPiece, QStringLiteral("CMD1"));
    ASSERT_TRUE(f.TotalAPayer);
    // The sample's amounts agree with one another: 2 units at 50 make 100, 19.6 % of that is 19.6,
    // and the two add up to 119.6.
    EXPECT_DOUBLE_EQ(f.TotalAPayer->MontantHT, 100);
    EXPECT_DOUBLE_EQ(f.TotalAPayer->MontantTVA, 19.6);
    EXPECT_DOUBLE_EQ(f.TotalAPayer->MontantTTC, 119.6);
    EXPECT_DOUBLE_EQ(f.MtRemise, 0);
    EXPECT_TRUE(f.DetailsTVA().isEmpty());

    ASSERT_EQ(f.Lignes().size(), 1);
    const LigneFacture& l = *f.Lignes().at(0);
    ASSERT_EQ(l.Dates().size(), 1);
    // The transaction date becomes the only date of the line, so no period is expected beside it.
    EXPECT_EQ(l.Dates().at(0).date(), QDate(2024, 1, 10));
    EXPECT_FALSE(l.Periode);
    EXPECT_EQ(l.Imputation, QStringLiteral("6064"));
    EXPECT_EQ(l.CodeProduit, QStringLiteral("PRD"));
    EXPECT_EQ(l.Libelle, QStringLiteral("Ramettes"));
    EXPECT_EQ(l.Unite, QStringLiteral("U"));
    EXPECT_DOUBLE_EQ(l.Quantite, 2);
    EXPECT_DOUBLE_EQ(l.MtUnitHT, 50);
    EXPECT_DOUBLE_EQ(l.TauxTVA, 19.6);
    EXPECT_DOUBLE_EQ(l.MontantHT, 100);
    EXPECT_DOUBLE_EQ(l.MontantTVA, 19.6);
    EXPECT_DOUBLE_EQ(l.MontantTTC, 119.6);
    EXPECT_EQ(l.Ordre, 1);
}

TEST_F(AmexReleveBuilderTest, TransactionsAreGroupedByInvoiceNumberIgnoringCase)
{
    // The invoice columns of a later transaction are not read, even when bad.
    Line later = Transaction("x");
    // These values would leave a mark if they were read: a text in place of the date stops the
    // file with a type error, and an unknown supplier is added to the database.
    later.Set(AmexColumn::Fournisseur, "Autre fournisseur")
        .Set(AmexColumn::DateEmission, "pas une date")
        .Set(AmexColumn::TotalHT, "abc")
        .Set(AmexColumn::NumeroPiece, "CMD9")
        .Set(AmexColumn::Siret, "");
    // The lower case x has to join the invoice opened by X. The three transactions thus make two
    // invoices, X with two lines and Y with one.
    const ParseOutcome out =
        Parse({Transaction("X").Text(), later.Set(AmexColumn::Quantite, "3").Text(), Transaction("Y").Text()});

    ASSERT_EQ(out.error, 0) << out.source.toStdString();
    ASSERT_EQ(out.releve->Factures().Count(), 2);
    auto it = out.releve->Factures().begin();
    const Facture& x = **it;
    // The iterator moves before it is read, which gives the second invoice. The check relies on
    // invoices being kept in the order of their first transaction.
    const Facture& y = **++it;
    EXPECT_EQ(x.NumFacture, QStringLiteral("X"));
    ASSERT_EQ(x.Lignes().size(), 2);
    EXPECT_EQ(x.Lignes().at(0)->Ordre, 1);
    // Lines are numbered from 1 within their own invoice, so Y starts again at 1.
    EXPECT_EQ(x.Lignes().at(1)->Ordre, 2);
    EXPECT_DOUBLE_EQ(x.Lignes().at(1)->Quantite, 3);
    EXPECT_EQ(x.References().at(0)->NumeroPiece, QStringLiteral("CMD1"));
    EXPECT_EQ(y.NumFacture, QStringLiteral("Y"));
    ASSERT_EQ(y.Lignes().size(), 1);
    EXPECT_EQ(y.Lignes().at(0)->Ordre, 1);
    // Reading the supplier column of the later transaction would have stored this name, so its
    // absence proves that the column was skipped.
    EXPECT_FALSE(Connection::Shared().GetFournisseur(QStringLiteral("Autre fournisseur")));
}

TEST_F(AmexReleveBuilderTest, CapitalAMarksACredit)
{
    for (const char* mark : {"A", "a", "", "AV"}) {
        SCOPED_TRACE(mark);
        log.entries.clear();
        const ParseOutcome out = Parse({Transaction().Set(AmexColumn::Avoir, mark).Text()});
        // Only a capital A on its own turns the sign. The lower case letter, the empty column and
        // AV all leave the amounts positive. With A, the total before tax becomes -100 and the
        // quantity -2.
        const double sign = QLatin1String(mark) == QLatin1String("A") ? -1 : 1;
        const Facture& f = FirstFacture(out);
        // A credit keeps the type of an ordinary invoice. Only the signs of its amounts and
        // quantity tell it apart.
        EXPECT_EQ(f.TypeFact, TypeFactFacture);
        EXPECT_DOUBLE_EQ(f.TotalAPayer->MontantHT, sign * 100);
        EXPECT_DOUBLE_EQ(f.TotalAPayer->MontantTVA, sign * 19.6);
        EXPECT_DOUBLE_EQ(f.TotalAPayer->MontantTTC, sign * 119.6);
        const LigneFacture& l = *f.Lignes().at(0);
        EXPECT_DOUBLE_EQ(l.Quantite, sign * 2);
        EXPECT_DOUBLE_EQ(l.MontantHT, sign * 100);
        EXPECT_DOUBLE_EQ(l.MontantTVA, sign * 19.6);
        EXPECT_DOUBLE_EQ(l.MontantTTC, sign * 119.6);
        // Never signed.
        EXPECT_DOUBLE_EQ(l.MtUnitHT, 50);
        EXPECT_DOUBLE_EQ(l.TauxTVA, 19.6);
    }
}

TEST_F(AmexReleveBuilderTest, CardHolderNameIsFirstNameSlashLastName)
{
    struct Case
    {
        const char* column13;
        const char* prenom;
        const char* nom;
    };
    // The text is cut at each slash: the first part is the first name, the second the last name,
    // and a third part is dropped, so Jean/Dupont/Junior gives Jean and Dupont. Without a slash
    // the whole text is the last name.
    const Case cases[] = {{"Jean/Dupont", "Jean", "Dupont"}, {"Jean/Dupont/Junior", "Jean", "Dupont"},
                          {"Dupont", "", "Dupont"},          {"", "", ""},
                          {"/Dupont", "", "Dupont"},         {"Jean/", "Jean", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column13);
        const ParseOutcome out = Parse({Transaction().Set(AmexColumn::NomPorteur, c.column13).Text()});
        // The reference leads into the statement held by `out`, which must stay alive as long as
        // the parties are used.
        const QList<TiersPtr>& parties = FirstFacture(out).Tiers();
        ASSERT_EQ(parties.size(), 2); // supplier, card holder
        const Tiers& holder = *parties.at(1);
        EXPECT_EQ(holder.typTiers, TypTiersLigne);
        EXPECT_EQ(holder.IdTiers, QStringLiteral("P001"));
        EXPECT_EQ(holder.Prenom, QString::fromUtf8(c.prenom));
        EXPECT_EQ(holder.Nom, QString::fromUtf8(c.nom));
    }
}

TEST_F(AmexReleveBuilderTest, NoCfiForAShortContractOrThePublicBodysName)
{
    // Three reasons for having no CFI: the column is just the contract number, it is shorter than
    // that, or what follows the contract number is the name of the public body.
    for (const char* column10 : {"CTR001", "CTR", "CTR001Commune de Test"}) {
        SCOPED_TRACE(column10);
        const ParseOutcome out = Parse({Transaction().Set(AmexColumn::ContratCFI, column10).Text()});
        EXPECT_EQ(out.error, 0);
        const QList<TiersPtr>& parties = FirstFacture(out).Tiers();
        ASSERT_EQ(parties.size(), 2);
        EXPECT_EQ(parties.at(0)->typTiers, TypTiersFournisseur);
        EXPECT_EQ(parties.at(1)->typTiers, TypTiersLigne);
    }
    // Checked once after the loop, which is enough because the three parses share one database.
    EXPECT_TRUE(Connection::Shared().GetCFIs().isEmpty());
}

TEST_F(AmexReleveBuilderTest, StoredCompleteCfiComesFirstWithItsNumberAsIdentifier)
{
    // The CFI is stored as C42 and the statement asks for c42, so the lookup has to ignore case.
    // The invoice is then expected to show C42.
    db.Add(TypTiersCFI, QStringLiteral("Service finances"), QStringLiteral("C42"), QString());
    const ParseOutcome out = Parse({Transaction().Set(AmexColumn::ContratCFI, "CTR001c42").Text()});

    EXPECT_EQ(out.error, 0);
    EXPECT_TRUE(log.Lines().empty());
    const QList<TiersPtr>& parties = FirstFacture(out).Tiers();
    ASSERT_EQ(parties.size(), 3);
    // The order of the parties is part of the result: CFI, supplier, card holder. Without a CFI
    // the other two move up by one place, as other tests here rely on.
    EXPECT_EQ(parties.at(0)->typTiers, TypTiersCFI);
    EXPECT_EQ(parties.at(0)->Nom, QStringLiteral("Service finances"));
    EXPECT_EQ(parties.at(0)->IdTiers, QStringLiteral("C42"));
    EXPECT_EQ(parties.at(1)->typTiers, TypTiersFournisseur);
    EXPECT_EQ(parties.at(2)->typTiers, TypTiersLigne);
}

TEST_F(AmexReleveBuilderTest, MissingCfiIsAddedAndReportedOnce)
{
    // Both invoices name the same unknown CFI. The first one has it added to the database, so the
    // second must find it there and report nothing more.
    const ParseOutcome out = Parse({Transaction("F1").Set(AmexColumn::ContratCFI, "CTR001C42").Text(),
                                    Transaction("F2").Set(AmexColumn::ContratCFI, "CTR001C42").Text()});

    // Adding the CFI does not make the parse succeed, because its address still has to be
    // completed by hand.
    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "E CFI n°C42 manquant.", "W => Le CFI a été ajouté au référentiel.",
                               "E Les données concernant le CFI n°C42 sont incomplètes. Veuillez compléter les "
                               "informations suivantes le concernant : Adresse."}));
    const TiersPtr stored = Connection::Shared().GetCFIParNum(QStringLiteral("C42"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Nom, QStringLiteral("CFI n° C42"));
    EXPECT_EQ(Connection::Shared().GetCFIs().size(), 1);
    for (const FacturePtr& f : out.releve->Factures()) {
        EXPECT_EQ(f->Tiers().at(0)->typTiers, TypTiersCFI);
        // A CFI that was only just added has no identifier on the invoice, whereas a stored
        // complete one shows its number.
        EXPECT_TRUE(f->Tiers().at(0)->IdTiers.isEmpty());
    }
}

TEST_F(AmexReleveBuilderTest, NewCfiWhoseNameIsTakenStopsTheFile)
{
    // Number C2 is unknown, but the name a new CFI would get from it, "CFI n° C2", already belongs
    // to C1. The lookup by number finds nothing and adding the party then fails.
    db.Add(TypTiersCFI, QStringLiteral("CFI n° C2"), QStringLiteral("C1"), QString());
    const ParseOutcome out =
        Parse({Transaction("F1").Set(AmexColumn::ContratCFI, "CTR001C2").Text(), Transaction("F2").Text()});

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    const std::vector<std::string> lines = log.Lines();
    // Ends the test if the count is wrong, since the checks below index the entries.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "E CFI n°C2 manquant.");
    // Only the end of this message is compared: the file line and the error number that are added
    // to it.
    EXPECT_TRUE(log.entries[1].message.endsWith(QStringLiteral(" (Ligne dans Csv: 2) (3022)"))) << lines[1];
    EXPECT_TRUE(log.entries[1].source.startsWith(QStringLiteral("AmexReleveBuilder.myCsvParser__ReadLine (line 260)\r\n"
                                                                "AmexReleveBuilder.ReadFacture (line 210)\r\n")))
        << log.entries[1].source.toStdString();
    EXPECT_EQ(lines[2], "E L'analyse a été interrompue.");
    // The invoice being read when the file stopped is not kept, and F2 on the next line is not
    // reached.
    EXPECT_EQ(out.releve->Factures().Count(), 0);
}

TEST_F(AmexReleveBuilderTest, OnlyLinesOfMoreThanFortyFieldsGiveTheSuppliersSiretAndAddress)
{
    // Each stored value differs from the sample's, the town aside, so every check below can tell
    // whether a field came from the database or from the line.
    const TiersPtr stored = NewTiers(TypTiersFournisseur, QStringLiteral("Quincaillerie"));
    stored->Siret = QStringLiteral("55555555555555");
    stored->RCS = QStringLiteral("RCS");
    stored->Adresse().Adr1 = QStringLiteral("Adr1 base");
    stored->Adresse().Adr2 = QStringLiteral("Adr2 base");
    stored->Adresse().Adr3 = QStringLiteral("Adr3 base");
    stored->Adresse().CP = QStringLiteral("69001");
    stored->Adresse().Ville = QStringLiteral("Lyon");
    Connection::Shared().AddTiers(*stored);

    Line shortLine(40);
    {
        // Keeps the first 40 fields of the sample, the greatest length that still does not count
        // as a long line.
        const QStringList fields = Transaction().Text().split(QLatin1Char(';')).mid(0, 40);
        for (int i = 0; i < 40; ++i)
            shortLine.Set(i, fields.at(i));
    }
    shortLine.Set(AmexColumn::Fournisseur, "Quincaillerie");
    ParseOutcome out = Parse({shortLine.Text()});
    ASSERT_EQ(out.error, 0) << out.source.toStdString();
    TiersPtr f = FirstFacture(out).Tiers().at(0);
    // At exactly 40 fields the supplier keeps its stored SIRET and address.
    EXPECT_EQ(f->Siret, QStringLiteral("55555555555555"));
    EXPECT_EQ(f->Adresse().Adr1, QStringLiteral("Adr1 base"));
    EXPECT_EQ(f->Adresse().Adr3, QStringLiteral("Adr3 base"));

    out = Parse({Transaction().Set(AmexColumn::Fournisseur, "Quincaillerie").Text()});
    ASSERT_EQ(out.error, 0);
    f = FirstFacture(out).Tiers().at(0);
    EXPECT_EQ(f->Siret, QStringLiteral("44444444444444"));
    EXPECT_EQ(f->Adresse().Adr1, QStringLiteral("1 rue A"));
    EXPECT_EQ(f->Adresse().Adr2, QStringLiteral("Bat B"));
    // The third address line is emptied and not kept, as it would otherwise follow an address it
    // does not belong to. The town is not taken from the line and stays as stored.
    EXPECT_TRUE(f->Adresse().Adr3.isEmpty());
    EXPECT_EQ(f->Adresse().Ville, QStringLiteral("Lyon"));
    // The identifier follows the SIRET of the line, not the stored one.
    EXPECT_EQ(f->IdTiers, QStringLiteral("44444444444444 R"));
    // In memory only.
    EXPECT_EQ(Connection::Shared().GetFournisseur(QStringLiteral("Quincaillerie"))->Siret,
              QStringLiteral("55555555555555"));

    // A new supplier from a long line.
    out = Parse({Transaction().Set(AmexColumn::Fournisseur, "Nouveau").Text()});
    const TiersPtr added = Connection::Shared().GetFournisseur(QStringLiteral("Nouveau"));
    ASSERT_TRUE(added);
    // A supplier that did not exist yet is written to the database with the values of the line,
    // unlike a known supplier, whose row is left as it was.
    EXPECT_EQ(added->Siret, QStringLiteral("44444444444444"));
    EXPECT_EQ(added->Adresse().Adr1, QStringLiteral("1 rue A"));
    EXPECT_EQ(added->Adresse().Adr2, QStringLiteral("Bat B"));
}

// The party to complete carries the SIRET the statement gave: the company directory is searched for it.
TEST_F(AmexReleveBuilderTest, IncompleteSupplierToCompleteCarriesTheStatementsSiret)
{
    // Parse() cannot serve here: its builder is gone when it returns, and the parties to complete
    // are asked of the builder after the parse.
    AmexReleveBuilder builder;
    const ParseOutcome out = ParseStatement(builder, db, QStringLiteral("amex.csv"), kAmexHeader,
                                            {Transaction().Set(AmexColumn::Fournisseur, "Nouveau").Text()}, log);
    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    const PartiesToComplete parties = builder.PartiesACompleter();
    ASSERT_EQ(parties.size(), 1);
    EXPECT_EQ(parties.first().typTiers, TypTiersFournisseur);
    EXPECT_EQ(parties.first().Nom, QStringLiteral("Nouveau"));
    EXPECT_EQ(parties.first().Siret, QStringLiteral("44444444444444"));
    // The same party whatever SIRET a statement gave: one link to follow, not two.
    PartyToComplete other = parties.first();
    other.Siret = QStringLiteral("55555555555555");
    EXPECT_EQ(other, parties.first());
}

// One value set in one column of the middle transaction, with the message and the trace entry it
// must lead to.
struct FailureCase
{
    const char* what;
    int column;
    const char* value;
    // Written without the "E " that the log's text form puts before an error; the loop adds it.
    const char* message;
    const char* innerTrace; // the builder routine under the line handler
};

TEST_F(AmexReleveBuilderTest, BadValueStopsTheFileAtItsLine)
{
    // 1234.56 fails because the decimal sign is a comma here, and an empty amount is an error, not
    // a zero. 31/02/2024 looks like a date but names no real day.
    const FailureCase cases[] = {
        {"amount with a point", AmexColumn::MontantHT, "1234.56", "Mauvais format de nombre. (Ligne dans Csv: 3) (516)",
         "AmexReleveBuilder.ReadLigneFacture (line 100)"},
        {"empty amount", AmexColumn::MtUnitHT, "", "Mauvais format de nombre. (Ligne dans Csv: 3) (516)",
         "AmexReleveBuilder.ReadLigneFacture (line 80)"},
        {"transaction date", AmexColumn::DateTransaction, "31/02/2024",
         "Incompatibilité de type (Ligne dans Csv: 3) (13)", "AmexReleveBuilder.ReadLigneFacture (line 30)"},
        {"invoice date", AmexColumn::DateEmission, "hier", "Incompatibilité de type (Ligne dans Csv: 3) (13)",
         "AmexReleveBuilder.ReadFacture (line 50)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        log.entries.clear();
        const ParseOutcome out = Parse(
            {Transaction("F1").Text(), Transaction("F2").Set(c.column, c.value).Text(), Transaction("F3").Text()});
        EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{std::string("E ") + c.message, "E L'analyse a été interrompue."}));
        ASSERT_FALSE(log.entries.empty());
        // The line breaks around the routine make the check match a whole entry of the trace, with
        // the line handler before it and at least one entry after it.
        EXPECT_TRUE(log.entries[0].source.contains(QStringLiteral("\r\n") + QLatin1String(c.innerTrace)
                                                   + QStringLiteral("\r\n")))
            << log.entries[0].source.toStdString();
        // The line after is not read.
        EXPECT_FALSE(out.releve->Factures().Find(QStringLiteral("F3")));
    }
}

TEST_F(AmexReleveBuilderTest, AmountsMayHoldBlanks)
{
    // The blank between the thousands is dropped and the comma is read as the decimal sign, so "1
    // 234,56" gives 1234.56.
    const ParseOutcome out = Parse({Transaction().Set(AmexColumn::MontantHT, "1 234,56").Text()});
    EXPECT_DOUBLE_EQ(FirstFacture(out).Lignes().at(0)->MontantHT, 1234.56);
}

// A new supplier's SIRET and address come from columns 41 to 43: a line that
// has more than 40 fields but no column 43 fails where they are copied.
TEST_F(AmexReleveBuilderTest, NewSupplierOnALineWithoutColumn43FailsWhereItsAddressIsCopied)
{
    // Keeps fields 0 to 41. With 42 fields the line counts as long, so the supplier's details are
    // looked for in it. The supplier must be unknown, because this is the path that copies the
    // address for a new party.
    QStringList fields =
        Transaction().Set(AmexColumn::Fournisseur, "Fournisseur inconnu").Text().split(QLatin1Char(';')).mid(0, 42);
    const ParseOutcome out = Parse({fields.join(QLatin1Char(';'))});

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    ASSERT_FALSE(log.entries.empty());
    // The message gives the line's own field count and that of the full format, not the column
    // that was missing.
    EXPECT_EQ(log.entries[0].message,
              QStringLiteral("La ligne 2 compte 42 champs ; le format AMEX en demande 44. (9)"));
    EXPECT_TRUE(log.entries[0].source.startsWith(QStringLiteral(
        "AmexReleveBuilder.myCsvParser__ReadLine (line 260)\r\nAmexReleveBuilder.ReadFacture (line 450)")))
        << log.entries[0].source.toStdString();
}

} // namespace
} // namespace pivaro::testing

// What both builders share: the start of a statement, the resolution and
// reporting of suppliers, and the failure handling of their line handler.
// Every test runs on the AMEX and on the BNP layout.
#include "builders/AmexReleveBuilder.h"
#include "builders/BnpReleveBuilder.h"
#include "common/BuilderTestSupport.h"
#include "common/SqliteTool.h"

#include <functional>
#include <ostream>

namespace pivaro::testing {
namespace {

// The parameter of the suite: what the two builders do differently, so that one test body serves
// both. kAmex and kBnp fill it by position, so a field added or moved here must be added or moved
// in both.
struct Layout
{
    const char* name;
    std::function<IReleveBuilderPtr()> make;
    QString header;
    std::function<Line()> transaction; // a valid transaction of supplier "Papeterie Martin", invoice "F1"
    int supplierColumn;
    int invoiceColumn;
    QString collectiviteCreee; // name of the public body that line 2 adds
    // True for BNP: a public body stored as "Commune" is expected as the debtor "Ville de Test".
    // With AMEX it keeps its stored name.
    bool line2Renomme;         // line 2 gives its name to a stored public body
    int incrementStep;         // step of the line counter in the line handler
    const char* format;        // the layout's name in messages
    int transactionFields;     // the fields a line of a transaction is read from
};

// gtest finds this overload by the type's namespace and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

// The sample lines, with the SIRET of the stored supplier (and the town of the BNP one).
Line AmexTransaction() { return AmexLine().Set(AmexColumn::Siret, "33333333333333"); }

Line BnpTransaction()
{
    return BnpLine()
        .Set(BnpColumn::NumFacture, "F1")
        .Set(BnpColumn::Ville, "Paris")
        .Set(BnpColumn::Siret, "33333333333333");
}

const Layout kAmex{"Amex",
                   [] { return std::make_shared<AmexReleveBuilder>(); },
                   kAmexHeader,
                   AmexTransaction,
                   AmexColumn::Fournisseur,
                   AmexColumn::NumFacture,
                   QStringLiteral("Ma collectivité"),
                   false,
                   320,
                   "AMEX",
                   39};
const Layout kBnp{"Bnp",
                  [] { return std::make_shared<BnpReleveBuilder>(); },
                  kBnpHeader,
                  BnpTransaction,
                  BnpColumn::Fournisseur,
                  BnpColumn::NumFacture,
                  QStringLiteral("Ville de Test"),
                  true,
                  450,
                  "BNP",
                  107};

// gtest builds a new fixture for each test and each layout, so no stored party or report line
// passes from one test to the next.
class ReleveBuilderTest : public ::testing::TestWithParam<Layout>
{
protected:
    const Layout& L() const { return GetParam(); }
    // Gives "AmexReleveBuilder" or "BnpReleveBuilder", the text with which the source of a raised
    // error begins.
    QString ClassName() const { return QString::fromLatin1(L().name) + QStringLiteral("ReleveBuilder"); }

    // Parses the header line then `lines` with a new builder.
    ParseOutcome Parse(const QStringList& lines, const QString& name = QStringLiteral("releve.csv"))
    {
        // L().make() gives each call its own builder, so nothing a builder remembers survives
        // between two calls. The log does: a test that parses twice clears it first or allows for
        // the earlier lines. A test that needs one builder for two files calls ParseStatement
        // itself.
        return ParseStatement(*L().make(), db, name, L().header, lines, log);
    }
    static TiersPtr Supplier(const Facture& f)
    {
        // An invoice's parties are of several types, so the type decides. Null means that no
        // supplier was attached, which the test of empty names relies on.
        for (const TiersPtr& t : f.Tiers())
            if (t->typTiers == TypTiersFournisseur)
                return t;
        return nullptr;
    }
    Line Transaction(const char* invoice, const char* supplier = "Papeterie Martin") const
    {
        // Only the invoice and the supplier's name change. The SIRET stays that of the sample
        // line, even under another supplier name.
        Line l = L().transaction();
        l.Set(L().invoiceColumn, invoice).Set(L().supplierColumn, supplier);
        return l;
    }

    // Holds no party until the test adds some.
    TemporaryDatabase db;
    RecordingLog log;
};

TEST_P(ReleveBuilderTest, CompletePartiesGetTheirIdentifiers)
{
    db.AddEmetteurEtCollectivite();
    AddPapeterieMartin(db);
    const ParseOutcome out = Parse({Transaction("F1").Text()});

    // On failure the error's source is printed, which tells where the builder raised it.
    ASSERT_EQ(out.error, 0) << out.source.toStdString();
    EXPECT_TRUE(log.Lines().empty());
    const Releve& r = *out.releve;
    EXPECT_EQ(r.TypeFact, TypeFactCarteAchat);
    ASSERT_TRUE(r.Emeteur);
    EXPECT_EQ(r.Emeteur->Nom, QStringLiteral("Banque Emettrice"));
    // The first character of the RCS only.
    EXPECT_EQ(r.Emeteur->IdTiers, QStringLiteral("11111111111111 B"));
    // The issuer is held in Emeteur alone, so the public body is the only party here.
    ASSERT_EQ(r.Tiers().size(), 1);
    EXPECT_EQ(r.Tiers().at(0)->typTiers, TypTiersCollectivite);
    EXPECT_EQ(r.Tiers().at(0)->IdTiers, QStringLiteral("22222222222222"));

    ASSERT_EQ(r.Factures().Count(), 1);
    const Facture& f = **r.Factures().begin();
    // Compares pointers: the debtor must be the very object in the statement's parties, not an
    // equal copy.
    EXPECT_EQ(f.Debiteur, r.Tiers().at(0));
    const TiersPtr supplier = Supplier(f);
    ASSERT_TRUE(supplier);
    // SIRET, a space, then the first character of the RCS: "Paris B 333" gives "P".
    EXPECT_EQ(supplier->IdTiers, QStringLiteral("33333333333333 P"));
}

TEST_P(ReleveBuilderTest, EmptyDatabaseReportsEveryMissingPartyAndReadsEveryLine)
{
    // Three lines of the same supplier, so that a message repeated per line would show in the log.
    const ParseOutcome out = Parse({Transaction("F1").Text(), Transaction("F2").Text(), Transaction("F3").Text()});

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    // The whole list is compared, so order and number count: the issuer and the public body come
    // first, then the supplier, each reported once for three lines. The leading letter is the
    // level of the entry.
    const std::vector<std::string> expected{
        "E L'émetteur de la carte achat n'est pas paramétré.",
        "E La collectivité n'est pas paramétrée.",
        "W => La collectivité a été ajoutée au référentiel. Veuillez compléter les informations requises la "
        "concernant.",
        "E Fournisseur Papeterie Martin manquant.",
        "W => Le fournisseur a été ajouté au référentiel.",
        "E Les données concernant le fournisseur Papeterie Martin sont incomplètes. Veuillez compléter les "
        "informations suivantes le concernant : Adresse, Rcs.",
    };
    EXPECT_EQ(log.Lines(), expected);
    // Missing reference data is reported without a source; errors that interrupt the parse carry
    // one, as the tests of failures below check.
    for (const RecordingLog::Entry& e : log.entries)
        EXPECT_TRUE(e.source.isEmpty());

    // The error does not cut the reading short: all three invoices are there.
    EXPECT_EQ(out.releve->Factures().Count(), 3);
    EXPECT_FALSE(out.releve->Emeteur);
    // The public body just added has no identifier, so it is left out of the parties although it
    // is the debtor.
    EXPECT_TRUE(out.releve->Tiers().isEmpty());
    const TiersPtr stored = Connection::Shared().GetCollectivite();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Nom, L().collectiviteCreee);
    // The new public body is every invoice's debtor, without identifier.
    const Facture& f = **out.releve->Factures().begin();
    ASSERT_TRUE(f.Debiteur);
    EXPECT_EQ(f.Debiteur->Nom, L().collectiviteCreee);
    EXPECT_TRUE(f.Debiteur->IdTiers.isEmpty());
    EXPECT_TRUE(Connection::Shared().GetFournisseur(QStringLiteral("Papeterie Martin")));
}

// One party stored with something missing, and the only report line that it must cause.
struct IncompleteCase
{
    const char* what;
    qint32 type;
    const char* nom;
    const char* siret;
    bool withAddress;
    const char* message;
};

TEST_P(ReleveBuilderTest, IncompleteIssuerOrPublicBodyIsReportedAndKeptWithoutIdentifier)
{
    const IncompleteCase cases[] = {
        {"issuer without address", TypTiersEmetteur, "Banque", "111", false,
         "E Les données concernant l'emetteur de la carte achat sont incomplètes. Veuillez compléter les "
         "informations suivantes le concernant : Adresse."},
        {"issuer without name and SIRET", TypTiersEmetteur, " ", "", true,
         "E Les données concernant l'emetteur de la carte achat sont incomplètes. Veuillez compléter les "
         "informations suivantes le concernant : Nom, Siret."},
        {"public body without SIRET", TypTiersCollectivite, "Commune", "", true,
         "E Les données concernant la collectivité sont incomplètes. Veuillez compléter les informations "
         "suivantes la concernant : Siret."},
    };
    // Each row has its own database and log, so that the parties and messages of one row cannot
    // count in the next.
    for (const IncompleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDatabase fresh;
        RecordingLog freshLog;
        // The party that is not under test is stored complete, otherwise it would add a report
        // line of its own.
        if (c.type != TypTiersEmetteur)
            fresh.Add(TypTiersEmetteur, QStringLiteral("Banque"), QStringLiteral("111"), QStringLiteral("B"));
        if (c.type != TypTiersCollectivite)
            fresh.Add(TypTiersCollectivite, QStringLiteral("Commune"), QStringLiteral("222"), QString());
        // Only the issuer gets an RCS, and no row expects one to be asked of the public body. The
        // name " " of the second row must count as missing, just like an empty one.
        fresh.Add(c.type, QString::fromUtf8(c.nom), QString::fromUtf8(c.siret),
                  c.type == TypTiersEmetteur ? QStringLiteral("B") : QString(), c.withAddress);
        AddPapeterieMartin(fresh);
        const ParseOutcome out = ParseStatement(*L().make(), fresh, QStringLiteral("r.csv"), L().header,
                                                {Transaction("F1").Text()}, freshLog);

        EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
        // Equality with a one-element list also proves that the other party and the supplier
        // raised no message.
        EXPECT_EQ(freshLog.Lines(), std::vector<std::string>{c.message});
        const Releve& r = *out.releve;
        if (c.type == TypTiersEmetteur) {
            ASSERT_TRUE(r.Emeteur);
            EXPECT_TRUE(r.Emeteur->IdTiers.isEmpty());
        } else {
            // Not in the statement's parties, but still the debtor.
            EXPECT_TRUE(r.Tiers().isEmpty());
            ASSERT_EQ(r.Factures().Count(), 1);
            const Facture& f = **r.Factures().begin();
            ASSERT_TRUE(f.Debiteur);
            EXPECT_EQ(f.Debiteur->Nom, L().line2Renomme ? L().collectiviteCreee : QStringLiteral("Commune"));
            EXPECT_TRUE(f.Debiteur->IdTiers.isEmpty());
        }
    }
}

TEST_P(ReleveBuilderTest, IssuerAbroadNeedsNoRcs)
{
    // Built by hand because the country has to be set, which the calls to db.Add have no argument
    // for. The RCS is left empty on purpose.
    const TiersPtr emetteur = NewTiers(TypTiersEmetteur, QStringLiteral("Card Issuer Ltd"));
    emetteur->Siret = QStringLiteral("GB123");
    emetteur->Adresse().Adr1 = QStringLiteral("1 High Street");
    emetteur->Adresse().CP = QStringLiteral("EC1");
    emetteur->Adresse().Ville = QStringLiteral("London");
    emetteur->Adresse().CodePays = 132;
    Connection::Shared().AddTiers(*emetteur);
    db.Add(TypTiersCollectivite, QStringLiteral("Commune de Test"), QStringLiteral("22222222222222"), QString());
    AddPapeterieMartin(db);

    const ParseOutcome out = Parse({Transaction("F1").Text()});

    EXPECT_EQ(out.error, 0);
    // The trailing space is expected: the separator stays even when no RCS character follows it.
    EXPECT_EQ(out.releve->Emeteur->IdTiers, QStringLiteral("GB123 "));
}

TEST_P(ReleveBuilderTest, DatabaseFailureAtTheStartStopsBeforeTheFirstLine)
{
    // The connection is closed before the parse, so the first read of the reference data fails,
    // before a line is handled.
    Connection::Shared().Disconnect();
    const ParseOutcome out = Parse({Transaction("F1").Text()});

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    // Stops the test here if an entry is missing, since the checks below index the list.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].level, 'E');
    EXPECT_TRUE(log.entries[0].message.endsWith(QStringLiteral(" (91)"))) << log.entries[0].message.toStdString();
    // Only the start is compared: the class, the handler and its step, then a line break before
    // the rest of the trace. The step is the same for both layouts, unlike that of the line
    // counter.
    EXPECT_TRUE(
        log.entries[0].source.startsWith(ClassName() + QStringLiteral(".myCsvParser__BeginParse (line 50)\r\n")))
        << log.entries[0].source.toStdString();
    EXPECT_EQ(log.Lines()[1], "E L'analyse a été interrompue.");
    // The statement exists even so, without any invoice.
    EXPECT_EQ(out.releve->Factures().Count(), 0);
}

TEST_P(ReleveBuilderTest, IncompleteSupplierIsReportedOncePerFile)
{
    db.AddEmetteurEtCollectivite();
    QStringList lines;
    // F3 spells the name in other letter case. It must be taken for the same supplier, or a second
    // pair of messages would appear.
    for (const char* invoice : {"F1", "F2", "F3", "F4"})
        lines << Transaction(invoice, invoice[1] == '3' ? "papeterie MARTIN" : "Papeterie Martin").Text();
    const std::string incomplete = "E Les données concernant le fournisseur Papeterie Martin sont incomplètes. "
                                   "Veuillez compléter les informations suivantes le concernant : Adresse, Rcs.";

    ParseOutcome out = Parse(lines);
    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    // The messages use the spelling of the first line that names the supplier.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"E Fournisseur Papeterie Martin manquant.",
                                                     "W => Le fournisseur a été ajouté au référentiel.", incomplete}));
    // Every invoice has it, without identifier.
    EXPECT_EQ(out.releve->Factures().Count(), 4);
    for (const FacturePtr& f : out.releve->Factures()) {
        const TiersPtr supplier = Supplier(*f);
        ASSERT_TRUE(supplier);
        EXPECT_TRUE(supplier->IdTiers.isEmpty());
    }

    // The first parse stored the supplier, so it is no longer missing, but its row is still
    // incomplete. The new file must say so again, once.
    log.entries.clear();
    out = Parse(lines, QStringLiteral("suivant.csv"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{incomplete});
}

TEST_P(ReleveBuilderTest, SupplierNameIgnoresLetterCaseAndTakesTheLinesSpelling)
{
    db.AddEmetteurEtCollectivite();
    AddPapeterieMartin(db);
    const ParseOutcome out = Parse({Transaction("F1", "PAPETERIE MARTIN").Text()});

    EXPECT_EQ(out.error, 0);
    EXPECT_TRUE(log.Lines().empty());
    const TiersPtr supplier = Supplier(**out.releve->Factures().begin());
    ASSERT_TRUE(supplier);
    // The row is found under "Papeterie Martin", but the invoice shows the name as the line wrote
    // it.
    EXPECT_EQ(supplier->Nom, QStringLiteral("PAPETERIE MARTIN"));
    EXPECT_EQ(supplier->Adresse().Ville, QStringLiteral("Paris"));
    // Still one row: a comparison that minded letter case would have added a second supplier.
    EXPECT_EQ(Connection::Shared().GetFournisseurs().size(), 1);
}

// The README tells users to complete the reference data with the sqlite3 tool.
TEST_P(ReleveBuilderTest, SupplierWrittenWithTheSqliteToolIsFoundWhateverItsLetterCase)
{
    db.AddEmetteurEtCollectivite();
    // The accents matter: SQLite by itself folds the case of ASCII letters only, so matching É
    // with é has to be handled by the program. The tool writes the row without passing through the
    // program's own code.
    RunSqliteTool(db.File(), QStringLiteral("INSERT INTO TIERS (TS_TYPE, TS_NOM, TS_SIRET, TS_RCS, TS_ADR1, TS_CP, "
                                            "TS_VILLE) VALUES (24, 'PAPETERIE ÉLÉGANTE', '33333333333333', "
                                            "'Paris B 333', '1 rue Haute', '75001', 'Paris');"));
    const ParseOutcome out = Parse({Transaction("F1", "Papeterie Élégante").Text()});

    EXPECT_EQ(out.error, 0) << out.source.toStdString();
    EXPECT_TRUE(log.Lines().empty());
    const TiersPtr supplier = Supplier(FirstFacture(out));
    ASSERT_TRUE(supplier);
    EXPECT_EQ(supplier->IdTiers, QStringLiteral("33333333333333 P"));
    EXPECT_EQ(Connection::Shared().GetFournisseurs().size(), 1);
}

TEST_P(ReleveBuilderTest, SupplierRenamedWithTheSqliteToolAnswersToItsNewNameOnly)
{
    db.AddEmetteurEtCollectivite();
    AddPapeterieMartin(db);
    // Changes the name behind the program's back; a lookup key kept from the old name would make
    // both parses below go wrong.
    RunSqliteTool(db.File(), QStringLiteral("UPDATE TIERS SET TS_NOM = 'PAPETERIE DURAND' "
                                            "WHERE TS_NOM = 'Papeterie Martin';"));

    ParseOutcome out = Parse({Transaction("F1", "papeterie durand").Text()});
    EXPECT_EQ(out.error, 0) << out.source.toStdString();
    EXPECT_TRUE(log.Lines().empty());

    out = Parse({Transaction("F1", "Papeterie Martin").Text()}, QStringLiteral("ancien.csv"));
    ASSERT_FALSE(log.Lines().empty());
    // Only the first line is checked, as the messages about adding and completing the supplier may
    // follow.
    EXPECT_EQ(log.Lines().front(), "E Fournisseur Papeterie Martin manquant.");
    // The old name is now unknown, so it was added as a new supplier beside the renamed one.
    EXPECT_EQ(Connection::Shared().GetFournisseurs().size(), 2);
}

// One builder reads its reference rows once per file, never longer: what the
// user completes between two files is what the next file sees.
TEST_P(ReleveBuilderTest, SupplierCompletedBetweenTwoFilesIsReadAfresh)
{
    db.AddEmetteurEtCollectivite();
    // Stored without RCS, so the first file has something to report.
    db.Add(TypTiersFournisseur, QStringLiteral("Papeterie Martin"), QStringLiteral("33333333333333"), QString());
    // Kept for both files on purpose: Parse would make a new builder each time and hide a row
    // remembered too long.
    const IReleveBuilderPtr builder = L().make();
    const QStringList lines{Transaction("F1").Text(), Transaction("F2").Text()};

    ParseOutcome out = ParseStatement(*builder, db, QStringLiteral("premier.csv"), L().header, lines, log);
    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    // Two lines, one message: within a file the supplier is reported once.
    ASSERT_EQ(log.Lines().size(), 1u);

    // Completes the row between the two parses. A builder that still held the old one would report
    // it again and leave the identifier empty.
    RunSqliteTool(db.File(), QStringLiteral("UPDATE TIERS SET TS_RCS = 'Paris B 333', TS_ADR1 = '2 rue Basse' "
                                            "WHERE TS_TYPE = 24;"));
    log.entries.clear();
    out = ParseStatement(*builder, db, QStringLiteral("second.csv"), L().header, lines, log);
    EXPECT_EQ(out.error, 0) << out.source.toStdString();
    EXPECT_TRUE(log.Lines().empty());
    for (const FacturePtr& f : out.releve->Factures()) {
        const TiersPtr supplier = Supplier(*f);
        ASSERT_TRUE(supplier);
        EXPECT_EQ(supplier->IdTiers, QStringLiteral("33333333333333 P"));
    }
}

TEST_P(ReleveBuilderTest, EmptySupplierNameIsReportedAndAttachesNoSupplier)
{
    db.AddEmetteurEtCollectivite();
    // The database's first supplier must not be taken for a line without name.
    AddPapeterieMartin(db);
    // An empty name and one of blanks only must be treated alike; the third line shows that the
    // next supplier is still resolved.
    const ParseOutcome out =
        Parse({Transaction("F1", "").Text(), Transaction("F2", "   ").Text(), Transaction("F3").Text()});

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"E Nom du fournisseur absent. (Ligne dans Csv: 2)",
                                                     "E Nom du fournisseur absent. (Ligne dans Csv: 3)"}));
    ASSERT_FALSE(log.entries.empty());
    EXPECT_TRUE(log.entries[0].source.isEmpty());
    ASSERT_EQ(out.releve->Factures().Count(), 3);
    // The invoices come in the order of the file: F1 and F2 without supplier, F3 with one.
    auto it = out.releve->Factures().begin();
    EXPECT_FALSE(Supplier(**it));
    EXPECT_FALSE(Supplier(**++it));
    EXPECT_TRUE(Supplier(**++it));
    // No row was added for the empty names.
    EXPECT_EQ(Connection::Shared().GetFournisseurs().size(), 1);
}

TEST_P(ReleveBuilderTest, LineWithTooFewFieldsStopsTheParseAtThatLine)
{
    db.AddEmetteurEtCollectivite();
    AddPapeterieMartin(db);
    // The short line stands between two valid ones, to show what is kept before it and what is not
    // read after it.
    const ParseOutcome out = Parse({Transaction("F1").Text(), QStringLiteral("a;b;c"), Transaction("F3").Text()});

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    const std::string counted = QStringLiteral("E La ligne 3 compte 3 champs ; le format %1 en demande %2. (9)")
                                    .arg(QLatin1String(L().format))
                                    .arg(L().transactionFields)
                                    .toStdString();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{counted, "E L'analyse a été interrompue."}));
    ASSERT_FALSE(log.entries.empty());
    EXPECT_TRUE(log.entries[0].source.startsWith(ClassName() + QStringLiteral(".myCsvParser__ReadLine (line ")));
    EXPECT_TRUE(log.entries[0].source.endsWith(QStringLiteral("\r\nPivaro")));
    // F1, read before the error, is kept; F3 is never reached.
    EXPECT_EQ(out.releve->Factures().Count(), 1);
}

TEST_P(ReleveBuilderTest, EmptyLineAfterTheHeaderFails)
{
    db.AddEmetteurEtCollectivite();
    const ParseOutcome out = Parse({QString()});

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    ASSERT_FALSE(log.Lines().empty());
    // No field at all has its own wording, not "0 champs".
    EXPECT_EQ(log.Lines()[0], QStringLiteral("E La ligne 2 ne compte aucun champ ; le format %1 en demande %2. (9)")
                                  .arg(QLatin1String(L().format))
                                  .arg(L().transactionFields)
                                  .toStdString());
}

TEST_P(ReleveBuilderTest, LineCounterOverflowsBeyond16Bits)
{
    db.AddEmetteurEtCollectivite();
    AddPapeterieMartin(db);
    const QString line = Transaction("F1").Text();
    QStringList lines;
    // One line more than the 32767 that a signed 16-bit counter can hold, all for the same
    // invoice.
    for (int i = 0; i < 32768; ++i)
        lines << line;
    const ParseOutcome out = Parse(lines);

    EXPECT_EQ(out.error, ErrorNumber::CsvParseFailed);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"E La facture F1 compte plus de 32 767 lignes, le plus qu'une facture PES "
                                        "puisse en avoir : le relevé n'est pas converti. (Ligne dans Csv: 32769) (6)",
                                        "E L'analyse a été interrompue."}));
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries[0].source, ClassName() + QStringLiteral(".myCsvParser__ReadLine (line ")
                                         + QString::number(L().incrementStep) + QStringLiteral(")\r\nPivaro"));
    ASSERT_TRUE(out.releve && out.releve->Factures().Count() > 0);
    const Facture& f = **out.releve->Factures().begin();
    ASSERT_EQ(f.Lignes().size(), 32767);
    EXPECT_EQ(f.Lignes().last()->Ordre, 32767);
}

// Runs every test once per layout. The lambda puts "Amex" or "Bnp" in the test's name instead of
// an index; gtest wants such names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, ReleveBuilderTest, ::testing::Values(kAmex, kBnp),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pivaro::testing

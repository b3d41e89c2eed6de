/*
 * Checks how a Connection stores and reads back parties, parameters and country codes, and how it
 * behaves when a write is refused or a transaction is dropped. Most suites run once per entry of
 * kEngines; those built on StoreTest work on a database file and open it a second time as
 * RawDatabase to plant values or look at rows from outside. In both kinds the test acts through
 * the fixture's connection, then verifies through the connection's own readers or through SQL sent
 * on a separate handle. Failures are caught with CatchError and compared by number, and often by
 * the trace of methods they passed through.
 */
#include "StoreTestSupport.h"
#include "common/SqliteTool.h"

#include <QStringList>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::Engine;
using testing::EngineCaseTest;
using testing::EngineTest;
using testing::EngineTestName;
using testing::kEngines;
using testing::Names;
using testing::NewTiers;
using testing::RawDatabase;
using testing::StoreTest;
using testing::TraceLines;

class TiersTest : public EngineTest
{};

// Each TEST_P of TiersTest runs once for every engine in kEngines, so an expectation written here
// has to hold for all of them.
INSTANTIATE_TEST_SUITE_P(Engines, TiersTest, ::testing::ValuesIn(kEngines), EngineTestName);

// What only the file's loose types let another tool store.
class FileTiersTest : public StoreTest
{};

TEST_P(TiersTest, AddedPartyReadsBackColumnByColumn)
{
    Tiers t;
    t.typTiers = TypTiersFournisseur;
    t.Nom = QStringLiteral("Fournitures Dupont");
    t.Siret = QStringLiteral("12345678900011");
    t.RCS = QStringLiteral("RCS Lyon B 123");
    t.Adresse().Adr1 = QStringLiteral("1 rue de la Paix");
    t.Adresse().Adr2 = QStringLiteral("Bâtiment B");
    t.Adresse().Adr3 = QStringLiteral("BP 12");
    t.Adresse().CP = QStringLiteral("69001");
    t.Adresse().Ville = QStringLiteral("Lyon");
    t.Adresse().CodePays = 109;
    // Prenom has no place in the stored row. It is filled here so that the empty value read back
    // proves it was dropped, not merely never set.
    t.Prenom = QStringLiteral("not stored");
    connection.AddTiers(t);
    // AddTiers leaves the object it is given untouched: the new identity comes only as the return
    // value, and -1 remains the mark of a party that was not read from the store.
    EXPECT_EQ(t.InternalId, -1);

    const TiersPtr read = connection.GetFournisseur(t.Nom);
    // An ASSERT, because the lines below dereference the pointer and a missing row gives nullptr.
    ASSERT_NE(read, nullptr);
    EXPECT_GT(read->InternalId, 0);
    EXPECT_EQ(read->typTiers, TypTiersFournisseur);
    EXPECT_EQ(read->Nom, t.Nom);
    EXPECT_EQ(read->Siret, t.Siret);
    EXPECT_EQ(read->RCS, t.RCS);
    EXPECT_EQ(read->Adresse().Adr1, t.Adresse().Adr1);
    EXPECT_EQ(read->Adresse().Adr2, t.Adresse().Adr2);
    EXPECT_EQ(read->Adresse().Adr3, t.Adresse().Adr3);
    EXPECT_EQ(read->Adresse().CP, t.Adresse().CP);
    EXPECT_EQ(read->Adresse().Ville, t.Adresse().Ville);
    EXPECT_EQ(read->Adresse().CodePays, 109);
    EXPECT_TRUE(read->Prenom.isEmpty());
    // The test never sets CatTiers, so this pins the value that a party has when nobody chose one.
    EXPECT_EQ(read->CatTiers, QStringLiteral("01"));
}

// The administration window keeps the identity, so that its next save updates the row.
TEST_P(TiersTest, AddGivesTheIdentityOfTheNewRow)
{
    const TiersPtr first = NewTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    const TiersPtr second = NewTiers(TypTiersFournisseur, QStringLiteral("Durand"));
    // The caller has to copy the returned identity into the object. Without it the later
    // UpdateTiers would look for row -1 and change nothing.
    first->InternalId = connection.AddTiers(*first);
    second->InternalId = connection.AddTiers(*second);

    EXPECT_NE(first->InternalId, second->InternalId);
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Dupont"))->InternalId, first->InternalId);
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Durand"))->InternalId, second->InternalId);

    // The name itself changes, so the update can find its row only through InternalId.
    second->Nom = QStringLiteral("Durand et Fils");
    connection.UpdateTiers(*second);
    EXPECT_EQ(Names(connection.GetFournisseurs()),
              QStringList({QStringLiteral("Dupont"), QStringLiteral("Durand et Fils")}));
}

// Another tool may have written a row whose identity the program cannot hold: the new row is refused
// rather than given a wrong identity.
TEST_F(FileTiersTest, AnIdentityBeyond32BitsIsAnOverflowAndTheRowIsNotKept)
{
    {
        RawDatabase raw(file);
        // 2147483647 is the largest signed 32-bit value. SQLite numbers the next row one above the
        // highest, here 2147483648, which no longer fits. Type 24 is what GetFournisseur reads, as
        // the last check of this test confirms.
        ASSERT_EQ(raw.Exec("INSERT INTO TIERS (TS_ID, TS_TYPE, TS_NOM) VALUES (2147483647, 24, 'Haut')"), SQLITE_OK);
    }
    const TiersPtr t = NewTiers(TypTiersFournisseur, QStringLiteral("Nouveau"));
    // Error 6 is the overflow number, the same one that a country code too large for 16 bits gives
    // in StoredCountry.
    EXPECT_EQ(CatchError([&] { connection.AddTiers(*t); }).Number, 6);
    // The insert itself can succeed in SQLite before the identity is found too large, so the row
    // must be gone afterwards, while the row of the other tool stays.
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Nouveau")), nullptr);
    ASSERT_NE(connection.GetFournisseur(QStringLiteral("Haut")), nullptr);
}

TEST_P(TiersTest, EmptyTextsAreStoredAsEmptyNotNull)
{
    // A null QString goes in on purpose: it must reach the table as '' in the text columns.
    AddTiers(TypTiersEmetteur, QString());
    // In SQL a comparison of NULL with '' is not true, so a single null column would bring the
    // count down to 0.
    EXPECT_EQ(reference.Value("SELECT count(*) FROM TIERS WHERE TS_NOM = '' AND TS_SIRET = '' AND TS_RCS = '' "
                              "AND TS_ADR1 = '' AND TS_ADR2 = '' AND TS_ADR3 = '' AND TS_CP = '' AND TS_VILLE = ''"),
              QStringLiteral("1"));
    ASSERT_NE(connection.GetEmetteur(), nullptr);
}

TEST_P(TiersTest, SingleReadersGiveTheFirstRowOfTheirType)
{
    // With no row of the type, the single readers answer nullptr and raise no error.
    EXPECT_EQ(connection.GetEmetteur(), nullptr);
    EXPECT_EQ(connection.GetCollectivite(), nullptr);
    // An empty name means "no name asked for": once rows exist, the same call gives the first CFI
    // instead of searching for a party with an empty name.
    EXPECT_EQ(connection.GetCFI(QString()), nullptr);
    EXPECT_EQ(connection.GetFournisseur(QString()), nullptr);

    // Inserted out of name order: "first" is the first entered.
    AddTiers(TypTiersFournisseur, QStringLiteral("Zinc SA"));
    AddTiers(TypTiersEmetteur, QStringLiteral("Carte Z"));
    AddTiers(TypTiersEmetteur, QStringLiteral("Carte A"));
    AddTiers(TypTiersCollectivite, QStringLiteral("Commune Z"));
    AddTiers(TypTiersCollectivite, QStringLiteral("Commune A"));
    AddTiers(TypTiersCFI, QStringLiteral("CFI Z"));
    AddTiers(TypTiersCFI, QStringLiteral("CFI A"));
    AddTiers(TypTiersFournisseur, QStringLiteral("Acier SA"));

    EXPECT_EQ(connection.GetEmetteur()->Nom, QStringLiteral("Carte Z"));
    EXPECT_EQ(connection.GetCollectivite()->Nom, QStringLiteral("Commune Z"));
    EXPECT_EQ(connection.GetCFI(QString())->Nom, QStringLiteral("CFI Z"));
    EXPECT_EQ(connection.GetFournisseur(QString())->Nom, QStringLiteral("Zinc SA"));
    // With a name given, the entry order no longer matters: the second CFI is found, whatever the
    // letter case.
    EXPECT_EQ(connection.GetCFI(QStringLiteral("cfi a"))->Nom, QStringLiteral("CFI A"));
    // A name of another type is not a CFI.
    EXPECT_EQ(connection.GetCFI(QStringLiteral("Acier SA")), nullptr);
}

TEST_P(TiersTest, ListReadersGiveEveryRowOfTheirTypeInEntryOrder)
{
    EXPECT_TRUE(connection.GetCFIs().isEmpty());
    EXPECT_TRUE(connection.GetFournisseurs().isEmpty());

    AddTiers(TypTiersCFI, QStringLiteral("CFI 2"));
    AddTiers(TypTiersFournisseur, QStringLiteral("Zinc SA"));
    AddTiers(TypTiersCFI, QStringLiteral("CFI 1"));
    AddTiers(TypTiersFournisseur, QStringLiteral("Acier SA"));
    AddTiers(TypTiersEmetteur, QStringLiteral("Carte"));

    // Entry order, not name order: "CFI 2" was added before "CFI 1" and comes first. The supplier
    // and the issuer added in between must not show up.
    EXPECT_EQ(Names(connection.GetCFIs()), (QStringList{QStringLiteral("CFI 2"), QStringLiteral("CFI 1")}));
    EXPECT_EQ(Names(connection.GetFournisseurs()),
              (QStringList{QStringLiteral("Zinc SA"), QStringLiteral("Acier SA")}));
}

TEST_P(TiersTest, CfiIsFoundByItsNumberIgnoringLetterCase)
{
    TiersPtr cfi = NewTiers(TypTiersCFI, QStringLiteral("Centre Nord"));
    // The number of a CFI is kept in Siret, and this is the field that GetCFIParNum compares.
    cfi->Siret = QStringLiteral("CF-12a");
    connection.AddTiers(*cfi);
    TiersPtr supplier = NewTiers(TypTiersFournisseur, QStringLiteral("Fournisseur"));
    supplier->Siret = QStringLiteral("CF-99");
    connection.AddTiers(*supplier);

    ASSERT_NE(connection.GetCFIParNum(QStringLiteral("cf-12A")), nullptr);
    EXPECT_EQ(connection.GetCFIParNum(QStringLiteral("cf-12A"))->Nom, QStringLiteral("Centre Nord"));
    // The whole number must match: "CF-12" is only the beginning of the stored "CF-12a".
    EXPECT_EQ(connection.GetCFIParNum(QStringLiteral("CF-12")), nullptr);
    // This number exists, but on a supplier, so the type has to be part of the search.
    EXPECT_EQ(connection.GetCFIParNum(QStringLiteral("CF-99")), nullptr);
}

// One stored name, the name looked up, and whether the lookup should find it.
struct NameCase
{
    const char* stored;
    const char* looked;
    bool found;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it must stay beside the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.stored << " / " << c.looked; }

class NameLookup : public EngineCaseTest<NameCase>
{};

TEST_P(NameLookup, ComparesNamesIgnoringLetterCaseOnly)
{
    // The case texts are plain char literals with accented letters, so they have to be decoded as
    // UTF-8 on both the write and the lookup.
    AddTiers(TypTiersFournisseur, QString::fromUtf8(TestCase().stored));
    const TiersPtr found = connection.GetFournisseur(QString::fromUtf8(TestCase().looked));
    EXPECT_EQ(found != nullptr, TestCase().found);
    // For the cases that expect no match, found is null and there is nothing more to compare.
    if (found) {
        // The row keeps the spelling it was entered with. Folding the case serves the comparison
        // only and must not leak into Nom.
        EXPECT_EQ(found->Nom, QString::fromUtf8(TestCase().stored));
    }
}

// Letter case is ignored for accented letters too, so "É" equals "é", but "é" is not "e". Leading
// and trailing spaces count, a shorter name is no match, and "%" is an ordinary character rather
// than a wildcard. The last pair contains a quote and SQL text, which must be handled as part of
// the name.
INSTANTIATE_TEST_SUITE_P(
    Names, NameLookup,
    ::testing::Combine(::testing::ValuesIn(kEngines),
                       ::testing::Values(NameCase{"SOCIÉTÉ GÉNÉRALE", "Société Générale", true},
                                         NameCase{"Société Générale", "SOCIÉTÉ GÉNÉRALE", true},
                                         NameCase{"Dupont", "DUPONT", true},
                                         NameCase{"L'Atelier d'Anne", "l'atelier D'ANNE", true},
                                         NameCase{"Société", "Societe", false}, NameCase{"Dupont", " Dupont", false},
                                         NameCase{"Dupont", "Dupont ", false}, NameCase{"Dupont", "Dupon", false},
                                         NameCase{"Dupont", "%", false},
                                         NameCase{"x'); DROP TABLE TIERS; --", "X'); DROP TABLE TIERS; --", true})));

// Two names that differ at most in letter case, and so count as the same name within one type.
struct DuplicateCase
{
    const char* first;
    const char* second;
};

void PrintTo(const DuplicateCase& c, std::ostream* os) { *os << c.first << " / " << c.second; }

class DuplicateName : public EngineCaseTest<DuplicateCase>
{
protected:
    QString First() const { return QString::fromUtf8(TestCase().first); }
    QString Second() const { return QString::fromUtf8(TestCase().second); }
};

TEST_P(DuplicateName, SecondPartyOfTheSameTypeFailsOnInsert)
{
    AddTiers(TypTiersFournisseur, First());

    const PivaroError e = CatchError([&] { AddTiers(TypTiersFournisseur, Second()); });
    // 3022 is the number reported for a duplicate name, on insert as well as on update.
    EXPECT_EQ(e.Number, 3022);
    EXPECT_TRUE(e.Description.contains(QStringLiteral("existe déjà"))) << e.Description.toStdString();
    // The message has to quote the name just typed, not the spelling already stored: for "Société"
    // then "SOCIÉTÉ" it contains "SOCIÉTÉ".
    EXPECT_TRUE(e.Description.contains(Second())) << e.Description.toStdString();
    // The first trace line is the outermost method, the one the caller used. Its step number is
    // part of the expectation, so renumbering the steps in Connection breaks this check.
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.AddTiers (line 30)"));
    EXPECT_EQ(connection.GetFournisseurs().size(), 1);

    // Another type may carry the same name.
    AddTiers(TypTiersCFI, Second());
    EXPECT_EQ(connection.GetCFIs().size(), 1);
}

TEST_P(DuplicateName, RenamingAnotherPartyOntoTheNameFailsOnUpdate)
{
    AddTiers(TypTiersFournisseur, First());
    AddTiers(TypTiersFournisseur, QStringLiteral("Autre"));
    // The party is read back to obtain its InternalId, without which UpdateTiers would touch no
    // row and so could not clash.
    const TiersPtr other = connection.GetFournisseur(QStringLiteral("Autre"));
    ASSERT_NE(other, nullptr);

    other->Nom = Second();
    const PivaroError e = CatchError([&] { connection.UpdateTiers(*other); });
    EXPECT_EQ(e.Number, 3022);
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.UpdateTiers (line 30)"));
    // The refused update must leave the row as it was, still reachable under its old name.
    EXPECT_NE(connection.GetFournisseur(QStringLiteral("Autre")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DuplicateName,
    ::testing::Combine(::testing::ValuesIn(kEngines),
                       ::testing::Values(DuplicateCase{"Société", "SOCIÉTÉ"}, DuplicateCase{"SOCIÉTÉ", "société"},
                                         DuplicateCase{"Dupont", "Dupont"}, DuplicateCase{"dupont", "DUPONT"},
                                         DuplicateCase{"L'Atelier", "L'ATELIER"})));

TEST_P(TiersTest, UpdateRewritesTheRowInPlace)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    // Reading the party gives it the row's identity, and both updates below rely on it.
    const TiersPtr t = connection.GetFournisseur(QStringLiteral("Dupont"));
    ASSERT_NE(t, nullptr);

    // A change of letter case only is no clash with the row itself.
    t->Nom = QStringLiteral("DUPONT et Fils");
    t->Siret = QStringLiteral("999");
    t->Adresse().Ville = QStringLiteral("Nantes");
    connection.UpdateTiers(*t);
    // "DUPONT et Fils" and "Dupont et fils" fold to the same key. A duplicate check that did not
    // leave out the row being updated would refuse this save.
    t->Nom = QStringLiteral("Dupont et fils");
    connection.UpdateTiers(*t);

    const QList<TiersPtr> all = connection.GetFournisseurs();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first()->InternalId, t->InternalId);
    EXPECT_EQ(all.first()->Nom, QStringLiteral("Dupont et fils"));
    EXPECT_EQ(all.first()->Siret, QStringLiteral("999"));
    EXPECT_EQ(all.first()->Adresse().Ville, QStringLiteral("Nantes"));
    // The lookup key has to follow the name at each update: the new name is found in any case, and
    // the old one no longer is.
    EXPECT_NE(connection.GetFournisseur(QStringLiteral("DUPONT ET FILS")), nullptr);
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Dupont")), nullptr);
}

TEST_P(TiersTest, UpdateAndDeleteOfAMissingRowDoNothing)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    TiersPtr ghost = NewTiers(TypTiersFournisseur, QStringLiteral("Fantôme"));
    // An identity that no row has, as when the row was deleted after the party was read. Neither
    // call may raise an error or touch "Dupont".
    ghost->InternalId = 4242;
    connection.UpdateTiers(*ghost);
    connection.DeleteTiers(*ghost);
    // -1 is the identity of a party that was never stored, so deleting it must be harmless too.
    ghost->InternalId = -1;
    connection.DeleteTiers(*ghost);

    EXPECT_EQ(Names(connection.GetFournisseurs()), QStringList{QStringLiteral("Dupont")});
}

TEST_P(TiersTest, DeleteRemovesOnlyThatRow)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    AddTiers(TypTiersFournisseur, QStringLiteral("Durand"));
    connection.DeleteTiers(*connection.GetFournisseur(QStringLiteral("Dupont")));

    EXPECT_EQ(Names(connection.GetFournisseurs()), QStringList{QStringLiteral("Durand")});
    // The name is free again.
    AddTiers(TypTiersFournisseur, QStringLiteral("DUPONT"));
    // "Durand" and the new "DUPONT". If the key of the deleted row had survived, the insert above
    // would have failed with 3022.
    EXPECT_EQ(connection.GetFournisseurs().size(), 2);
}

TEST_P(TiersTest, CountryMinusOneIsStoredAsNullOnInsertAndOnUpdate)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    // reference.Value writes a SQL null as the text "<null>", which keeps it apart from an empty
    // string and from a stored -1.
    EXPECT_EQ(reference.Value("SELECT TS_CODEPAYS FROM TIERS"), QStringLiteral("<null>"));
    const TiersPtr t = connection.GetFournisseur(QStringLiteral("Dupont"));
    EXPECT_EQ(t->Adresse().CodePays, -1);

    t->Adresse().CodePays = 132;
    connection.UpdateTiers(*t);
    EXPECT_EQ(reference.Value("SELECT TS_CODEPAYS FROM TIERS"), QStringLiteral("132"));
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Dupont"))->Adresse().CodePays, 132);

    // The user removed the country: the party is in France again.
    t->Adresse().CodePays = -1;
    // The update has to write the null explicitly. Leaving the column out when the code is -1
    // would keep the old 132.
    connection.UpdateTiers(*t);
    EXPECT_EQ(reference.Value("SELECT TS_CODEPAYS FROM TIERS"), QStringLiteral("<null>"));
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Dupont"))->Adresse().CodePays, -1);
}

TEST_P(TiersTest, RowInsertedByAnotherToolWithoutKeyStillObeysTheDuplicateRule)
{
    ASSERT_TRUE(reference.Exec("INSERT INTO TIERS (TS_TYPE, TS_NOM, TS_SIRET, TS_RCS, TS_ADR1, TS_ADR2, TS_ADR3, "
                               "TS_CP, TS_VILLE) VALUES (24, 'Martin SARL', '', '', '', '', '', '', '')"));
    // The insert named no TS_NOM_CLE, yet the key is there and in lower case. The duplicate rule
    // rests on this key, so rows entered without the program have to get one as well.
    EXPECT_EQ(reference.Value("SELECT TS_NOM_CLE FROM TIERS"), QStringLiteral("martin sarl"));

    ASSERT_NE(connection.GetFournisseur(QStringLiteral("MARTIN sarl")), nullptr);
    EXPECT_EQ(CatchError([&] { AddTiers(TypTiersFournisseur, QStringLiteral("MARTIN SARL")); }).Number, 3022);
    // And the other tool is refused a second one as well.
    EXPECT_FALSE(reference.Exec("INSERT INTO TIERS (TS_TYPE, TS_NOM) VALUES (24, 'MARTIN Sarl')"));
}

// A text column to set to null, and the step number that GetTiersFromRecordSet must report when it
// reads that column.
struct NullColumnCase
{
    const char* column;
    int step;
};

void PrintTo(const NullColumnCase& c, std::ostream* os) { *os << c.column; }

class NullTextColumn : public EngineCaseTest<NullColumnCase>
{};

TEST_P(NullTextColumn, FailsTheReadWithInvalidUseOfNull)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    // A column name cannot be a bound parameter in SQL, so it is joined into the statement. It
    // comes only from the fixed list below.
    const QByteArray sql = "UPDATE TIERS SET " + QByteArray(TestCase().column) + " = NULL";
    ASSERT_TRUE(reference.Exec(sql.constData()));

    // The empty name asks for the first supplier without comparing names. Searching for "Dupont"
    // might miss the row in the case where TS_NOM itself is null.
    const PivaroError e = CatchError([&] { connection.GetFournisseur(QString()); });
    EXPECT_EQ(e.Number, 94);
    EXPECT_EQ(e.Description, QStringLiteral("Utilisation incorrecte de Null"));
    // The trace runs from the outermost method to the one that failed and ends with "Pivaro". A
    // single reader passes through GetTiers, whereas the list reader below calls
    // GetTiersFromRecordSet directly and has one line less.
    EXPECT_EQ(TraceLines(e),
              (QStringList{QStringLiteral("Connection.GetFournisseur (line 10)"),
                           QStringLiteral("Connection.GetTiers (line 30)"),
                           QStringLiteral("Connection.GetTiersFromRecordSet (line %1)").arg(TestCase().step),
                           QStringLiteral("Pivaro")}));

    const PivaroError listError = CatchError([&] { connection.GetFournisseurs(); });
    EXPECT_EQ(listError.Number, 94);
    EXPECT_EQ(TraceLines(listError),
              (QStringList{QStringLiteral("Connection.GetFournisseurs (line 10)"),
                           QStringLiteral("Connection.GetTiersFromRecordSet (line %1)").arg(TestCase().step),
                           QStringLiteral("Pivaro")}));
}

// The name, Siret and RCS are read at step 30 and the five address texts at step 40, so the trace
// tells which group held the null.
INSTANTIATE_TEST_SUITE_P(
    Columns, NullTextColumn,
    ::testing::Combine(::testing::ValuesIn(kEngines),
                       ::testing::Values(NullColumnCase{"TS_NOM", 30}, NullColumnCase{"TS_SIRET", 30},
                                         NullColumnCase{"TS_RCS", 30}, NullColumnCase{"TS_ADR1", 40},
                                         NullColumnCase{"TS_ADR2", 40}, NullColumnCase{"TS_ADR3", 40},
                                         NullColumnCase{"TS_CP", 40}, NullColumnCase{"TS_VILLE", 40})),
    [](const ::testing::TestParamInfo<std::tuple<Engine, NullColumnCase>>& info) {
        // Gives names made of the engine and the column, so a failure shows at once which column
        // is concerned. Each pair occurs once, which keeps the names unique as GoogleTest
        // requires.
        return testing::EngineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).column;
    });

// The value is written as a SQL literal, so a case can choose its type as well: a quoted one is
// text, 70000.0 is a real. codePays is compared only when number is 0.
struct StoredCountryCase
{
    const char* value;
    qint32 number; // 0: read fine
    qint16 codePays;
};

void PrintTo(const StoredCountryCase& c, std::ostream* os) { *os << c.value; }

// StoreTest is the fixture and WithParamInterface adds the parameter that TEST_P needs. There is
// no engine in the parameter, since these cases concern only the file.
class StoredCountry : public StoreTest, public ::testing::WithParamInterface<StoredCountryCase>
{};

// Another tool may leave any value in TS_CODEPAYS.
TEST_P(StoredCountry, IsReadAsASixteenBitCode)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    RawDatabase raw(file);
    const QByteArray sql = "UPDATE TIERS SET TS_CODEPAYS = " + QByteArray(GetParam().value);
    ASSERT_EQ(raw.Exec(sql.constData()), SQLITE_OK);

    if (GetParam().number == 0) {
        EXPECT_EQ(connection.GetFournisseur(QString())->Adresse().CodePays, GetParam().codePays);
    } else {
        const PivaroError e = CatchError([&] { connection.GetFournisseur(QString()); });
        EXPECT_EQ(e.Number, GetParam().number);
        // Index 2 is the third trace line, after GetFournisseur and GetTiers. Step 50 is the one
        // that reads the country.
        EXPECT_EQ(TraceLines(e).at(2), QStringLiteral("Connection.GetTiersFromRecordSet (line 50)"));
    }
}

// 32767 is the last value that fits in 16 bits; 32768 and -32769 lie just outside on either side
// and give overflow (6) instead of wrapping round. The text '351' is still read as a number, 'abc'
// gives a type mismatch (13), and NULL becomes -1.
INSTANTIATE_TEST_SUITE_P(Values, StoredCountry,
                         ::testing::Values(StoredCountryCase{"NULL", 0, -1}, StoredCountryCase{"109", 0, 109},
                                           StoredCountryCase{"'351'", 0, 351}, StoredCountryCase{"32767", 0, 32767},
                                           StoredCountryCase{"32768", 6, 0}, StoredCountryCase{"-32769", 6, 0},
                                           StoredCountryCase{"70000.0", 6, 0}, StoredCountryCase{"'abc'", 13, 0}));

class ParamTest : public EngineTest
{};

INSTANTIATE_TEST_SUITE_P(Engines, ParamTest, ::testing::ValuesIn(kEngines), EngineTestName);

TEST_P(ParamTest, MissingKeyGivesTheCallersDefault)
{
    // The default belongs to the caller, not to the store: a missing key simply returns what was
    // passed in.
    EXPECT_EQ(connection.GetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_conv")), QStringLiteral("_conv"));
    EXPECT_EQ(connection.GetParam(QStringLiteral("LastCsvDir"), QString()), QString());
}

TEST_P(ParamTest, SecondSetUpdatesTheRowInPlace)
{
    connection.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_fait"));
    EXPECT_EQ(connection.GetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_conv")), QStringLiteral("_fait"));

    // The key differs from the first one only in letter case, so this has to update the existing
    // row. A comparison that respected case would leave two rows and an ambiguous lookup.
    connection.SetParam(QStringLiteral("csvsuffix"), QStringLiteral("_traité"));
    EXPECT_EQ(connection.GetParam(QStringLiteral("CSVSUFFIX"), QStringLiteral("_conv")), QStringLiteral("_traité"));
    EXPECT_EQ(reference.Value("SELECT count(*) FROM PARAMETRE"), QStringLiteral("1"));
    // Only the value is rewritten; the key keeps the spelling of its first save.
    EXPECT_EQ(reference.Value("SELECT PE_CLE FROM PARAMETRE"), QStringLiteral("CsvSuffix"));

    connection.SetParam(QStringLiteral("XmlFolder"), QStringLiteral("/srv/pes"));
    EXPECT_EQ(reference.Value("SELECT count(*) FROM PARAMETRE"), QStringLiteral("2"));
    // Adding a second key must not disturb the first one.
    EXPECT_EQ(connection.GetParam(QStringLiteral("CsvSuffix"), QString()), QStringLiteral("_traité"));
}

TEST_P(ParamTest, EmptyValueIsAValueNotTheDefault)
{
    connection.SetParam(QStringLiteral("LastCsvDir"), QString());
    // An empty text that was saved on purpose must win over the default; only a missing row brings
    // the default back.
    EXPECT_EQ(connection.GetParam(QStringLiteral("LastCsvDir"), QStringLiteral("défaut")), QString());
}

TEST_P(ParamTest, ValuesAreStoredAsGiven)
{
    // Backslashes, quotes, accents and SQL text must all come back unchanged, which holds only if
    // the value never becomes part of the statement.
    const QString value = QStringLiteral("C:\\Mes documents\\l'été'); DELETE FROM PARAMETRE; --");
    connection.SetParam(QStringLiteral("Clé'"), value);
    EXPECT_EQ(connection.GetParam(QStringLiteral("Clé'"), QString()), value);
    // "Clé" differs from the stored "Clé'" by the quote alone and must count as another key.
    EXPECT_EQ(connection.GetParam(QStringLiteral("Clé"), QStringLiteral("absent")), QStringLiteral("absent"));
}

// A user who completes the parameters with the sqlite3 tool may write the key in any case.
class ParamOfAnotherTool : public StoreTest
{};

TEST_F(ParamOfAnotherTool, KeyIsFoundWhateverItsCase)
{
    // The connection is closed while the tool writes and opened again afterwards, so the key is
    // met in a file that was changed between two sessions.
    connection.Disconnect();
    testing::RunSqliteTool(
        file, QStringLiteral("INSERT INTO PARAMETRE (PE_CLE, PE_VALEUR) VALUES ('xmlfolder', '/srv/pes');"));
    connection.Connect(file);
    EXPECT_EQ(connection.GetParam(QStringLiteral("XmlFolder"), QStringLiteral("défaut")), QStringLiteral("/srv/pes"));

    // A third spelling of the key must update the row the tool wrote, not add one beside it.
    connection.SetParam(QStringLiteral("XMLFOLDER"), QStringLiteral("/srv/autre"));
    RawDatabase raw(file);
    EXPECT_EQ(raw.Value("SELECT count(*) FROM PARAMETRE"), QStringLiteral("1"));
    EXPECT_EQ(connection.GetParam(QStringLiteral("XmlFolder"), QString()), QStringLiteral("/srv/autre"));
}

// ---- One save of several writes ----

class TransactionTest : public EngineTest
{
protected:
    // What another program sees: the rows committed, whatever this connection holds.
    QString Committed(const char* sql) { return reference.Value(sql); }
};

INSTANTIATE_TEST_SUITE_P(Engines, TransactionTest, ::testing::ValuesIn(kEngines), EngineTestName);

// What only the file's engine does inside a transaction.
class FileTransactionTest : public StoreTest
{
protected:
    // Opens the file anew for each query, so the answer cannot include writes that the tested
    // connection has not yet committed.
    QString Committed(const char* sql) { return RawDatabase(file).Value(sql); }
};

TEST_P(TransactionTest, WritesAreKeptOnlyWhenCommitted)
{
    const TiersPtr stored = AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    // UpdateTiers and DeleteTiers go by identity, so the party needs the one from its row.
    stored->InternalId = connection.GetFournisseur(stored->Nom)->InternalId;
    // The rolled-back pass must come first: it leaves "Dupont" in place, and the second pass needs
    // that same starting state. The committed pass deletes it for good.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        {
            // Leaving the block without Commit takes back everything written since this line.
            Connection::Transaction save(connection);
            connection.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("Durand")));
            stored->Adresse().Ville = QStringLiteral("Brest");
            connection.UpdateTiers(*stored);
            connection.DeleteTiers(*stored);
            connection.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_fait"));
            // Its own writes are seen inside, and not by another program until the end.
            EXPECT_EQ(Names(connection.GetFournisseurs()), QStringList{QStringLiteral("Durand")});
            // One text carries both the name and the count. "Dupont/1" means that neither the
            // insert of "Durand" nor the deletion of "Dupont" is visible from outside yet.
            EXPECT_EQ(Committed("SELECT min(TS_NOM) || '/' || count(*) FROM TIERS"), QStringLiteral("Dupont/1"));
            if (commit)
                save.Commit();
        }
        if (!commit) {
            // After the rollback the insert, the deletion and the parameter are all undone
            // together.
            EXPECT_EQ(Names(connection.GetFournisseurs()), QStringList{QStringLiteral("Dupont")});
            EXPECT_EQ(connection.GetParam(QStringLiteral("CsvSuffix"), QStringLiteral("<absent>")),
                      QStringLiteral("<absent>"));
        }
    }
    EXPECT_EQ(Names(connection.GetFournisseurs()), QStringList{QStringLiteral("Durand")});
    EXPECT_EQ(Committed("SELECT PE_VALEUR FROM PARAMETRE WHERE PE_CLE = 'CsvSuffix'"), QStringLiteral("_fait"));
}

// A refused row takes back only itself; the transaction goes on and decides for the rest.
TEST_F(FileTransactionTest, RefusedRowLeavesTheOtherWritesToTheTransaction)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    Connection::Transaction save(connection);
    connection.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("Durand")));
    // "DUPONT" clashes with a row stored before the transaction began. The error must not end the
    // transaction, or "Durand" would be lost and "Martin" would be written outside it.
    EXPECT_EQ(CatchError([&] { connection.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("DUPONT"))); }).Number,
              PlatformError::DatabaseDuplicateKey);
    connection.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("Martin")));
    save.Commit();
    EXPECT_EQ(Names(connection.GetFournisseurs()),
              QStringList({QStringLiteral("Dupont"), QStringLiteral("Durand"), QStringLiteral("Martin")}));
}

// It waits for another program's write like any call, then says who holds the file.
TEST_F(FileTransactionTest, BeginsAtOnceAndFailsWhileAnotherProgramWrites)
{
    RawDatabase holder(file);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, and so stands
    // for a program in the middle of a save.
    ASSERT_EQ(holder.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    // A connection of its own with a wait of 50 ms, so that the test reaches the failure quickly.
    Connection waiting{std::chrono::milliseconds(50)};
    waiting.Connect(file);
    // The lock is asked for when the transaction is created, not at the first write, so the
    // constructor itself throws. In C++ the destructor does not run then, and the constructor must
    // leave nothing open behind it.
    const PivaroError e = CatchError([&] { Connection::Transaction save(waiting); });
    // SQLite may add details in the higher bits of an extended result code; the low byte is the
    // primary code.
    EXPECT_EQ(e.Number & 0xff, SQLITE_BUSY);
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.BeginTransaction (line 10)"));
    holder.Exec("ROLLBACK");
    // Nothing was left open: the connection writes on its own again.
    waiting.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_fait"));
    EXPECT_EQ(Committed("SELECT PE_VALEUR FROM PARAMETRE WHERE PE_CLE = 'CsvSuffix'"), QStringLiteral("_fait"));
}

// A name key that another tool left wrong, made right inside a rolled-back
// transaction, is made right again by the next lookup.
TEST_F(FileTransactionTest, NameKeysRepairedInsideARollbackAreRepairedAgain)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    // The key 'x' does not belong to the new name, so a lookup that trusted the stored key would
    // not find "Étienne".
    ASSERT_EQ(RawDatabase(file).Exec("UPDATE TIERS SET TS_NOM = 'Étienne', TS_NOM_CLE = 'x'"), SQLITE_OK);
    {
        Connection::Transaction save(connection);
        // This lookup succeeds only because the key is corrected first. The block then ends
        // without Commit, which puts the wrong key back in the file, so a note that the keys were
        // already checked would no longer be true.
        ASSERT_NE(connection.GetFournisseur(QStringLiteral("étienne")), nullptr);
    }
    EXPECT_NE(connection.GetFournisseur(QStringLiteral("ÉTIENNE")), nullptr);
}

class CountryTest : public EngineTest
{};

INSTANTIATE_TEST_SUITE_P(Engines, CountryTest, ::testing::ValuesIn(kEngines), EngineTestName);

TEST_P(CountryTest, InseeCodeOfAnAlpha3Code)
{
    struct Case
    {
        const char* alpha3;
        qint16 insee3;
    };
    // Letter case is ignored, but the code must otherwise match exactly: "DEU " with its trailing
    // space gives -1, as do an unknown and an empty code. France also gives -1, the value that a
    // party without a foreign country carries in CodePays.
    const Case cases[] = {{"DEU", 109}, {"deu", 109}, {"BEL", 131}, {"ABW", 431},
                          {"FRA", -1},  {"XXX", -1},  {"", -1},     {"DEU ", -1}};
    for (const Case& c : cases) {
        // All codes run in one test, so the trace is what tells which one failed.
        SCOPED_TRACE(c.alpha3);
        EXPECT_EQ(connection.GetCodeInsee3FromAlpha3(QString::fromLatin1(c.alpha3)), c.insee3);
    }
}

} // namespace
} // namespace pivaro

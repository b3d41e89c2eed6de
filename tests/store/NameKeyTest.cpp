// Lookups by name on rows that the sqlite3 tool wrote or changed, as the README
// tells users to do until the administration window exists.
#include "StoreTestSupport.h"
#include "common/SqliteTool.h"

namespace pivaro {
namespace {

using testing::CatchError;
using testing::NewTiers;
using testing::RawDatabase;
using testing::RunSqliteTool;
using testing::StoreTest;

class NameKey : public StoreTest
{
protected:
    QString Tool(const char* sql) { return RunSqliteTool(file, QString::fromUtf8(sql)); }
    QString Key(const char* nom)
    {
        return Tool(
            (std::string("SELECT ifnull(TS_NOM_CLE, '<null>') FROM TIERS WHERE TS_NOM = '") + nom + "';").c_str());
    }
    qsizetype Suppliers() { return connection.GetFournisseurs().size(); }
};

TEST_F(NameKey, AccentedCapitalsWrittenByTheToolAnswerToAnyLetterCase)
{
    Tool("INSERT INTO TIERS (TS_TYPE, TS_NOM, TS_SIRET, TS_RCS, TS_ADR1, TS_CP, TS_VILLE) "
         "VALUES (24, 'SOCIÉTÉ DES EAUX', '12345678900011', 'B 123', '1 quai', '35000', 'Rennes');");

    const TiersPtr found = connection.GetFournisseur(QStringLiteral("Société des Eaux"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Nom, QStringLiteral("SOCIÉTÉ DES EAUX"));
    EXPECT_NE(connection.GetFournisseur(QStringLiteral("société des eaux")), nullptr);
    // The program made the key right for the next lookups.
    EXPECT_EQ(Key("SOCIÉTÉ DES EAUX"), QStringLiteral("société des eaux"));

    // Still one supplier of that name, whatever the letter case of the second.
    EXPECT_EQ(CatchError([&] { AddTiers(TypTiersFournisseur, QStringLiteral("Société des Eaux")); }).Number, 3022);
    EXPECT_EQ(Suppliers(), 1);
}

TEST_F(NameKey, AKeyTheToolWroteWrongIsNotBelieved)
{
    Tool("INSERT INTO TIERS (TS_TYPE, TS_NOM, TS_NOM_CLE) VALUES (24, 'Électricité Martin', 'sans rapport');");

    ASSERT_NE(connection.GetFournisseur(QStringLiteral("ÉLECTRICITÉ MARTIN")), nullptr);
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("sans rapport")), nullptr);
    EXPECT_EQ(Key("Électricité Martin"), QStringLiteral("électricité martin"));
}

TEST_F(NameKey, ARowRenamedWithTheToolAnswersToItsNewNameOnly)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Ancien Nom"));
    Tool("UPDATE TIERS SET TS_NOM = 'NOUVEAU NOM' WHERE TS_NOM = 'Ancien Nom';");

    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Ancien Nom")), nullptr);
    const TiersPtr renamed = connection.GetFournisseur(QStringLiteral("nouveau nom"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Nom, QStringLiteral("NOUVEAU NOM"));

    // The old name is free again; the new one is taken.
    EXPECT_NO_THROW(AddTiers(TypTiersFournisseur, QStringLiteral("ancien nom")));
    EXPECT_EQ(CatchError([&] { AddTiers(TypTiersFournisseur, QStringLiteral("Nouveau Nom")); }).Number, 3022);
    EXPECT_EQ(Suppliers(), 2);
}

// A database made before the schema cleared the key of a renamed row keeps the
// old key: the program still tells.
TEST_F(NameKey, ARenameLeavingTheOldKeyIsSeenThrough)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    Tool("DROP TRIGGER TIERS_NOM_CLE_RENOMME; UPDATE TIERS SET TS_NOM = 'Durand' WHERE TS_NOM = 'Dupont';");
    ASSERT_EQ(Key("Durand"), QStringLiteral("dupont"));

    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Dupont")), nullptr);
    ASSERT_NE(connection.GetFournisseur(QStringLiteral("DURAND")), nullptr);
    EXPECT_NO_THROW(AddTiers(TypTiersFournisseur, QStringLiteral("Dupont")));
    EXPECT_EQ(CatchError([&] { AddTiers(TypTiersFournisseur, QStringLiteral("durand")); }).Number, 3022);
}

TEST_F(NameKey, ARenameByLetterCaseOnlyKeepsTheKey)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Société"));
    Tool("UPDATE TIERS SET TS_NOM = 'SOCIÉTÉ';");
    EXPECT_NE(connection.GetFournisseur(QStringLiteral("société")), nullptr);

    // The program's own rename by letter case writes the key again.
    const TiersPtr t = connection.GetFournisseur(QStringLiteral("société"));
    ASSERT_NE(t, nullptr);
    t->Nom = QStringLiteral("Société");
    connection.UpdateTiers(*t);
    EXPECT_EQ(Key("Société"), QStringLiteral("société"));
    EXPECT_EQ(CatchError([&] { AddTiers(TypTiersFournisseur, QStringLiteral("SOCIÉTÉ")); }).Number, 3022);
}

// Two rows that fold alike can only come from another tool: the program
// refuses a third, then the first entered answers, and the file stays sound.
TEST_F(NameKey, TwoNamesThatFoldAlikeFromTheToolAreBothKept)
{
    // The tool's lower() leaves É as it is: for it these are two names.
    Tool("INSERT INTO TIERS (TS_TYPE, TS_NOM) VALUES (24, 'ÉCOLE');"
         "INSERT INTO TIERS (TS_TYPE, TS_NOM) VALUES (24, 'école');");

    EXPECT_EQ(CatchError([&] { AddTiers(TypTiersFournisseur, QStringLiteral("École")); }).Number, 3022);
    const TiersPtr found = connection.GetFournisseur(QStringLiteral("École"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Nom, QStringLiteral("ÉCOLE"));
    EXPECT_EQ(Suppliers(), 2);
    EXPECT_EQ(Tool("PRAGMA integrity_check;"), QStringLiteral("ok"));
}

// No collation nor function of the program's is needed: the tool reads and
// writes a database that the program has written and mended.
TEST_F(NameKey, TheToolKeepsReadingAndWritingTheDatabase)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Quincaillerie Moderne"));
    Tool("INSERT INTO TIERS (TS_TYPE, TS_NOM) VALUES (24, 'ÉPICERIE FINE');");
    ASSERT_NE(connection.GetFournisseur(QStringLiteral("épicerie fine")), nullptr);

    Tool("UPDATE TIERS SET TS_VILLE = 'Vitré' WHERE TS_NOM = 'Quincaillerie Moderne';"
         "INSERT INTO TIERS (TS_TYPE, TS_NOM) VALUES (24, 'Librairie');"
         "DELETE FROM TIERS WHERE TS_NOM = 'Librairie';");
    EXPECT_EQ(Tool("SELECT TS_VILLE FROM TIERS WHERE TS_NOM = 'Quincaillerie Moderne';"), QStringLiteral("Vitré"));
    EXPECT_EQ(Tool("SELECT count(*) FROM TIERS WHERE TS_TYPE = 24;"), QStringLiteral("2"));
    EXPECT_EQ(Tool("PRAGMA integrity_check;"), QStringLiteral("ok"));
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("quincaillerie moderne"))->Adresse().Ville,
              QStringLiteral("Vitré"));
}

TEST_F(NameKey, AnotherProgramsChangeIsSeenByTheNextLookup)
{
    AddTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    ASSERT_NE(connection.GetFournisseur(QStringLiteral("dupont")), nullptr);

    Tool("UPDATE TIERS SET TS_NOM = 'PÂTISSERIE DUPONT' WHERE TS_NOM = 'Dupont';");
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("dupont")), nullptr);
    EXPECT_NE(connection.GetFournisseur(QStringLiteral("pâtisserie dupont")), nullptr);
}

} // namespace
} // namespace pivaro

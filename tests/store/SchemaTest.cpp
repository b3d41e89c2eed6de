#include "StoreTestSupport.h"
#include "store/CountryTable.h"

#include <QFileInfo>
#include <QProcess>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::RawDatabase;
using testing::ReadFile;
using testing::TraceLines;
using testing::WriteFile;

class SchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("pivaro.mdb"));
    }

    QTemporaryDir dir;
    QString file;
};

TEST_F(SchemaTest, NewDatabaseHasEmptyTablesAndEveryCountry)
{
    Schema::CreateDatabase(file);
    RawDatabase raw(file);
    EXPECT_EQ(raw.Value("SELECT count(*) FROM TIERS"), QStringLiteral("0"));
    EXPECT_EQ(raw.Value("SELECT count(*) FROM PARAMETRE"), QStringLiteral("0"));
    EXPECT_EQ(raw.Value("SELECT count(*) FROM REFERENTIELPAYS"), QString::number(CountryTable().size()));
    EXPECT_GT(CountryTable().size(), 200u);
    EXPECT_EQ(raw.Value("SELECT PS_INSEE3 FROM REFERENTIELPAYS WHERE PS_ALPHA3 = 'FRA'"), QStringLiteral("<null>"));
    EXPECT_EQ(raw.Value("SELECT count(*) FROM REFERENTIELPAYS WHERE PS_INSEE3 IS NULL"), QStringLiteral("1"));
    EXPECT_EQ(raw.Value("SELECT PS_INSEE3 FROM REFERENTIELPAYS WHERE PS_ALPHA3 = 'DEU'"), QStringLiteral("109"));
    // The columns that other tools and the program rely on.
    EXPECT_EQ(raw.Exec("SELECT TS_ID, TS_TYPE, TS_NOM, TS_NOM_CLE, TS_SIRET, TS_RCS, TS_ADR1, TS_ADR2, TS_ADR3, "
                       "TS_CP, TS_VILLE, TS_CODEPAYS FROM TIERS; SELECT PE_CLE, PE_VALEUR FROM PARAMETRE; "
                       "SELECT PS_ALPHA3, PS_INSEE3 FROM REFERENTIELPAYS"),
              SQLITE_OK);

    Connection connection;
    connection.Connect(file);
    EXPECT_EQ(connection.GetCodeInsee3FromAlpha3(QStringLiteral("AFG")), 212);
}

TEST_F(SchemaTest, IdentitiesAreNeverReused)
{
    Schema::CreateDatabase(file);
    Connection connection;
    connection.Connect(file);
    Tiers t;
    t.typTiers = TypTiersFournisseur;
    t.Nom = QStringLiteral("A");
    connection.AddTiers(t);
    const qint32 firstId = connection.GetFournisseur(QString())->InternalId;
    connection.DeleteTiers(*connection.GetFournisseur(QString()));
    connection.AddTiers(t);
    EXPECT_GT(connection.GetFournisseur(QString())->InternalId, firstId);
}

TEST_F(SchemaTest, ExistingFileIsRefusedAndLeftUntouched)
{
    const QByteArray content("données de l'utilisateur");
    WriteFile(file, content);
    const PivaroError e = CatchError([&] { Schema::CreateDatabase(file); });
    EXPECT_EQ(e.Number, 58);
    EXPECT_TRUE(e.Description.contains(QStringLiteral("existe déjà"))) << e.Description.toStdString();
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Schema.CreateDatabase (line 10)"));
    EXPECT_EQ(ReadFile(file), content);

    // An existing database is not refilled either.
    const QString db = dir.filePath(QStringLiteral("b.mdb"));
    Schema::CreateDatabase(db);
    const QByteArray before = ReadFile(db);
    EXPECT_EQ(CatchError([&] { Schema::CreateDatabase(db); }).Number, 58);
    EXPECT_EQ(ReadFile(db), before);
}

TEST_F(SchemaTest, MissingFolderFailsAndLeavesNothing)
{
    const QString inMissing = dir.filePath(QStringLiteral("absent/pivaro.mdb"));
    EXPECT_EQ(CatchError([&] { Schema::CreateDatabase(inMissing); }).Number, 76);
    EXPECT_FALSE(QFileInfo::exists(inMissing));
}

// pivaro-initdb, run as the user runs it.
class InitDbProgram : public SchemaTest
{
protected:
    struct Run
    {
        int exitCode;
        QString out;
        QString err;
    };

    static Run Start(const QStringList& args)
    {
        QProcess process;
        process.start(QStringLiteral(PIVARO_BINARY_DIR "/pivaro-initdb"), args);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // Redirected, the program writes UTF-8 on every system.
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(InitDbProgram, CreatesANewDatabase)
{
    const Run run = Start({file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    Connection connection;
    connection.Connect(file);
    EXPECT_EQ(connection.GetCodeInsee3FromAlpha3(QStringLiteral("DEU")), 109);
    EXPECT_EQ(connection.GetCodeInsee3FromAlpha3(QStringLiteral("FRA")), -1);
    EXPECT_EQ(connection.GetEmetteur(), nullptr);
}

TEST_F(InitDbProgram, RefusesAnExistingFile)
{
    const QByteArray content("ne pas toucher");
    WriteFile(file, content);
    const Run run = Start({file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("existe déjà"))) << run.err.toStdString();
    EXPECT_EQ(ReadFile(file), content);
}

TEST_F(InitDbProgram, FileThatCannotBeCreatedFails)
{
    const Run run = Start({dir.filePath(QStringLiteral("absent/pivaro.mdb"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Impossible de créer"))) << run.err.toStdString();
}

TEST_F(InitDbProgram, NeedsExactlyOneArgument)
{
    for (const QStringList& args : {QStringList{}, QStringList{file, file}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Run run = Start(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("UTILISATION : pivaro-initdb"))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
} // namespace pivaro

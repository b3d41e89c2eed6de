// The shared reference on a PostgreSQL server: what differs from the file
// (choosing it, its failures, rows written with psql, two desks at once) and
// the creation of its database by pivaro-initdb.
#include "StoreTestSupport.h"
#include "store/DeskSettings.h"
#include "store/PgDatabase.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::NewTiers;
using testing::ReadFile;
using testing::ServerDatabase;
using testing::ServerDesk;
using testing::TestServerHost;
using testing::TraceLines;
using testing::WriteFile;

const QString kBusy = QStringLiteral("Un autre programme utilise la base de données de référence : réessayez quand "
                                     "il aura terminé.");
const QString kLost = QStringLiteral("La connexion au serveur de la base de données de référence a été perdue.");

struct IniCase
{
    const char* name;
    const char* content;   // nullptr: no file
    const char* connexion; // what the desk uses; nullptr: refused
    const char* message;   // part of the refusal
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class DeskSettingsFile : public ::testing::TestWithParam<IniCase>
{};

TEST_P(DeskSettingsFile, NamesTheServerOrRefusesWithTheFilesName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pivaro.ini"));
    if (GetParam().content)
        WriteFile(file, QByteArray(GetParam().content));
    if (GetParam().connexion) {
        EXPECT_EQ(DeskSettings::ServerConnexion(file), QString::fromUtf8(GetParam().connexion));
        return;
    }
    const PivaroError e = CatchError([&] { DeskSettings::ServerConnexion(file); });
    EXPECT_TRUE(e.Description.contains(QDir::toNativeSeparators(file))) << e.Description.toStdString();
    EXPECT_TRUE(e.Description.contains(QString::fromUtf8(GetParam().message))) << e.Description.toStdString();
    EXPECT_EQ(TraceLines(e).first().left(28), QStringLiteral("DeskSettings.ServerConnexion"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeskSettingsFile,
    ::testing::Values(
        IniCase{"NoFile", nullptr, "", nullptr}, IniCase{"OtherGroup", "[Autre]\nConnexion=host=x\n", "", nullptr},
        IniCase{"Server", "[ReferentielPartage]\nConnexion=host=srv dbname=pivaro user=compta sslmode=verify-full\n",
                "host=srv dbname=pivaro user=compta sslmode=verify-full", nullptr},
        IniCase{"Quoted", "[ReferentielPartage]\nConnexion=\"host=srv, dbname=pivaro\"\n", "host=srv, dbname=pivaro",
                nullptr},
        // libpq's several hosts: QSettings reads the commas as a list, which comes back whole.
        IniCase{"SeveralHosts", "[ReferentielPartage]\nConnexion=host=db1,db2 dbname=pivaro\n",
                "host=db1,db2 dbname=pivaro", nullptr},
        IniCase{"Uri", "[ReferentielPartage]\nConnexion=postgresql://compta@srv/pivaro\n",
                "postgresql://compta@srv/pivaro", nullptr},
        IniCase{"Password", "[ReferentielPartage]\nConnexion=host=srv dbname=pivaro password=secret\n", nullptr,
                "La chaîne de connexion du fichier "},
        IniCase{"PasswordInUri", "[ReferentielPartage]\nConnexion=postgresql://compta:secret@srv/pivaro\n", nullptr,
                "contient un mot de passe"},
        IniCase{"Empty", "[ReferentielPartage]\nConnexion=\n", nullptr, "est vide"},
        IniCase{"Unreadable", "[ReferentielPartage]\nConnexion=host=srv dbnam=x\n", nullptr,
                "La chaîne de connexion du fichier "}),
    [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

// The administrator's machine-wide file and the program folder's own: which one names the server.
TEST(DeskSettingsFiles, MachineWideFileOfAnInstalledCopyIsReadFirstAndWins)
{
    using Origin = Platform::ProgramFolderOrigin;
    const QByteArray machineServer = "[ReferentielPartage]\nConnexion=host=srv-compta dbname=pivaro\n";
    const QByteArray userServer = "[ReferentielPartage]\nConnexion=host=srv-essai dbname=pivaro\n";
    const QByteArray otherGroup = "; du service informatique\n[Autre]\nCle=1\n";
    const QByteArray password = "[ReferentielPartage]\nConnexion=host=srv-compta password=secret\n";
    const struct
    {
        const char* name;
        Origin origin;
        QByteArray machine; // empty: no file
        QByteArray user;
        const char* connexion; // nullptr: refused, naming the machine-wide file
    } cases[] = {
        {"installed: the administrator's wins", Origin::UserDataFolder, machineServer, userServer,
         "host=srv-compta dbname=pivaro"},
        {"installed, no machine-wide file", Origin::UserDataFolder, {}, userServer, "host=srv-essai dbname=pivaro"},
        {"installed, machine-wide file naming none", Origin::UserDataFolder, otherGroup, userServer,
         "host=srv-essai dbname=pivaro"},
        {"installed, the machine-wide file alone",
         Origin::UserDataFolder,
         machineServer,
         {},
         "host=srv-compta dbname=pivaro"},
        {"installed, neither: the desk's own database", Origin::UserDataFolder, otherGroup, {}, ""},
        {"installed, a password in the machine-wide file", Origin::UserDataFolder, password, userServer, nullptr},
        {"portable copy: its own file only", Origin::ExecutableFolder, machineServer, {}, ""},
        {"PIVARO_HOME: its own file only", Origin::Environment, machineServer, userServer,
         "host=srv-essai dbname=pivaro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString machineFolder = QDir::toNativeSeparators(root.filePath(QStringLiteral("etc")));
        const QString programFolder = QDir::toNativeSeparators(root.filePath(QStringLiteral("data")));
        QDir().mkpath(machineFolder);
        QDir().mkpath(programFolder);
        const QChar sep = Platform::PathSeparator();
        if (!c.machine.isEmpty())
            WriteFile(machineFolder + sep + QStringLiteral("pivaro.ini"), c.machine);
        if (!c.user.isEmpty())
            WriteFile(programFolder + sep + QStringLiteral("pivaro.ini"), c.user);
        const QStringList files = DeskSettings::SettingsFiles({programFolder, c.origin}, machineFolder);
        ASSERT_FALSE(files.isEmpty());
        EXPECT_EQ(files.last(), programFolder + sep + QStringLiteral("pivaro.ini"));
        EXPECT_EQ(files.size(), c.origin == Origin::UserDataFolder ? 2 : 1);
        if (c.connexion) {
            EXPECT_EQ(DeskSettings::ServerConnexion(files), QString::fromUtf8(c.connexion));
            continue;
        }
        const PivaroError e = CatchError([&] { DeskSettings::ServerConnexion(files); });
        EXPECT_TRUE(e.Description.contains(machineFolder + sep + QStringLiteral("pivaro.ini")))
            << e.Description.toStdString();
        EXPECT_TRUE(e.Description.contains(QStringLiteral("contient un mot de passe"))) << e.Description.toStdString();
    }
}

// The machine-wide file that the Windows installer writes: read back as written, whatever it holds.
TEST(DeskSettingsWrite, WhatIsWrittenIsReadBackAsItIsAndAPasswordIsRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pivaro.ini"));
    WriteFile(file, "; an older file, replaced\n[Autre]\nCle=1\n");
    for (const QString& connexion :
         {QStringLiteral("host=srv dbname=pivaro sslmode=verify-full"),
          QStringLiteral("host=srv, dbname=pivaro sslrootcert='C:\\ProgramData\\Pivaro\\ca; racine.crt'"),
          QStringLiteral("postgresql://compta@srv/pivaro?sslmode=verify-full&application_name=\"poste 1\"")}) {
        SCOPED_TRACE(connexion.toStdString());
        DeskSettings::WriteServerConnexion(file, connexion);
        EXPECT_EQ(DeskSettings::ServerConnexion(file), connexion);
    }
    EXPECT_FALSE(QSettings(file, QSettings::IniFormat).contains(QStringLiteral("Autre/Cle")));

    const QString kept = DeskSettings::ServerConnexion(file);
    const PivaroError e = CatchError(
        [&] { DeskSettings::WriteServerConnexion(file, QStringLiteral("host=srv dbname=pivaro password=secret")); });
    EXPECT_TRUE(e.Description.contains(QStringLiteral("contient un mot de passe"))) << e.Description.toStdString();
    EXPECT_EQ(TraceLines(e).first().left(33), QStringLiteral("DeskSettings.WriteServerConnexion"));
    EXPECT_EQ(DeskSettings::ServerConnexion(file), kept);
}

class ServerTest : public ::testing::Test
{
protected:
    ServerDatabase server;
    Connection connection{std::chrono::milliseconds(200)};
    ServerDesk desk{server, connection};
};

TEST_F(ServerTest, SaysWhichReferenceIsInUse)
{
    EXPECT_EQ(connection.ReferenceName(),
              QStringLiteral("serveur ") + TestServerHost() + QStringLiteral(", base ") + server.Name());
}

TEST_F(ServerTest, RowsWrittenWithPsqlAnswerToTheirNameInAnyLetterCase)
{
    server.Psql(QStringLiteral("INSERT INTO TIERS (TS_TYPE, TS_NOM, TS_SIRET, TS_RCS, TS_ADR1, TS_ADR2, TS_ADR3, "
                               "TS_CP, TS_VILLE, TS_CODEPAYS) VALUES (24, 'SOCIÉTÉ DES EAUX', '12345678900011', "
                               "'B 123', '1 quai', '', '', '35000', 'Rennes', 109)"));
    const TiersPtr found = connection.GetFournisseur(QStringLiteral("société des eaux"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Nom, QStringLiteral("SOCIÉTÉ DES EAUX"));
    EXPECT_EQ(found->Adresse().CodePays, 109);
    EXPECT_EQ(CatchError([&] { connection.AddTiers(*NewTiers(TypTiersFournisseur, "Société des Eaux")); }).Number,
              3022);

    // A key that psql writes is not believed; a rename answers to its new name only.
    server.Psql(QStringLiteral("UPDATE TIERS SET TS_NOM = 'ÉLECTRICITÉ MARTIN', TS_NOM_CLE = 'sans rapport'"));
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Société des eaux")), nullptr);
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("sans rapport")), nullptr);
    EXPECT_NE(connection.GetFournisseur(QStringLiteral("électricité martin")), nullptr);
    // And psql is refused a second one of the same name.
    EXPECT_FALSE(server.Exec(QStringLiteral("INSERT INTO TIERS (TS_TYPE, TS_NOM) VALUES (24, 'électricité MARTIN')")));
}

TEST_F(ServerTest, TwoDesksSeeEachOthersRowsAndTheDuplicateRuleHoldsAcrossThem)
{
    Connection other;
    ServerDesk otherDesk(server, other);
    const TiersPtr mine = NewTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    mine->InternalId = connection.AddTiers(*mine);
    ASSERT_NE(other.GetFournisseur(QStringLiteral("DUPONT")), nullptr);
    other.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("Durand")));

    mine->Nom = QStringLiteral("durand");
    const PivaroError e = CatchError([&] { connection.UpdateTiers(*mine); });
    EXPECT_EQ(e.Number, 3022);
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.UpdateTiers (line 30)"));

    other.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_b"));
    EXPECT_EQ(connection.GetParam(QStringLiteral("CsvSuffix"), QString()), QStringLiteral("_b"));
}

// A desk parameter (the last folder converted) belongs to the desk: the other desk keeps its own.
TEST_F(ServerTest, LastCsvDirStaysWithTheDesk)
{
    constexpr Connection::ParamScope kDesk = Connection::ParamScope::Desk;
    Connection other;
    ServerDesk otherDesk(server, other);
    connection.SetParam(QStringLiteral("LastCsvDir"), QStringLiteral("/srv/relevés/poste1"), kDesk);
    other.SetParam(QStringLiteral("LastCsvDir"), QStringLiteral("/srv/relevés/poste2"), kDesk);

    EXPECT_EQ(connection.GetParam(QStringLiteral("LastCsvDir"), QString(), kDesk),
              QStringLiteral("/srv/relevés/poste1"));
    EXPECT_EQ(other.GetParam(QStringLiteral("LastCsvDir"), QString(), kDesk), QStringLiteral("/srv/relevés/poste2"));
    EXPECT_EQ(server.Value(QStringLiteral("SELECT count(*) FROM PARAMETRE")), QStringLiteral("0"));
}

// A save that writes shared and desk parameters is all of it or nothing: the desk's file gets its part once the
// server has committed, and none of it when the save is rolled back.
TEST_F(ServerTest, DeskParametersOfASaveGoToTheDesksFileOnlyWhenTheServerCommits)
{
    constexpr Connection::ParamScope kDesk = Connection::ParamScope::Desk;
    const QString deskFile = desk.Folder() + QStringLiteral("/pivaro-poste.ini");
    const auto deskFileHolds = [&](const char* text) {
        return QString::fromUtf8(ReadFile(deskFile)).contains(QString::fromUtf8(text));
    };
    {
        Connection::Transaction rolledBack(connection);
        connection.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_a"));
        connection.SetParam(QStringLiteral("XmlFolder"), QStringLiteral("/srv/pes/a"), kDesk);
        // The save sees what it wrote.
        EXPECT_EQ(connection.GetParam(QStringLiteral("XmlFolder"), QString(), kDesk), QStringLiteral("/srv/pes/a"));
    }
    EXPECT_FALSE(QFileInfo::exists(deskFile));
    EXPECT_EQ(connection.GetParam(QStringLiteral("XmlFolder"), QStringLiteral("<absent>"), kDesk),
              QStringLiteral("<absent>"));
    EXPECT_EQ(server.Value(QStringLiteral("SELECT count(*) FROM PARAMETRE")), QStringLiteral("0"));

    Connection::Transaction committed(connection);
    connection.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_b"));
    connection.SetParam(QStringLiteral("XmlFolder"), QStringLiteral("/srv/pes/b"), kDesk);
    EXPECT_FALSE(QFileInfo::exists(deskFile));
    committed.Commit();
    EXPECT_TRUE(deskFileHolds("/srv/pes/b")) << deskFile.toStdString();
    EXPECT_EQ(server.Value(QStringLiteral("SELECT pe_valeur FROM PARAMETRE")), QStringLiteral("_b"));

    // Out of a save, at once.
    connection.SetParam(QStringLiteral("LastCsvDir"), QStringLiteral("/srv/relevés"), kDesk);
    EXPECT_TRUE(deskFileHolds("LastCsvDir")) << deskFile.toStdString();
}

// The desk's own settings file cannot be written (here a folder has its name):
// the failure names it, and the shared reference is left alone.
TEST_F(ServerTest, DeskFileThatCannotBeWrittenIsNamed)
{
    const QString deskFile = desk.Folder() + QStringLiteral("/pivaro-poste.ini");
    ASSERT_TRUE(QDir().mkdir(deskFile));
    const PivaroError e = CatchError([&] {
        connection.SetParam(QStringLiteral("LastCsvDir"), QStringLiteral("/srv/relevés"), Connection::ParamScope::Desk);
    });
    EXPECT_EQ(e.Number, 75);
    EXPECT_EQ(e.Description, QStringLiteral("Le fichier ") + QDir::toNativeSeparators(deskFile)
                                 + QStringLiteral(" des paramètres du poste ne peut pas être lu ou écrit."));
    EXPECT_EQ(server.Value(QStringLiteral("SELECT count(*) FROM PARAMETRE")), QStringLiteral("0"));
}

TEST_F(ServerTest, RowsLockedByAnotherDeskPastTheLockTimeoutSayTheDatabaseIsBusy)
{
    PgDatabase holder(server.Connexion(), std::chrono::seconds(5));
    holder.Begin();
    holder.ExecuteScript("LOCK TABLE tiers, parametre IN ACCESS EXCLUSIVE MODE");

    const PivaroError read = CatchError([&] { connection.GetFournisseur(QStringLiteral("Dupont")); });
    EXPECT_EQ(read.Number, 5);
    EXPECT_EQ(read.Description, kBusy);
    EXPECT_EQ(TraceLines(read).mid(0, 2), (QStringList{QStringLiteral("Connection.GetFournisseur (line 10)"),
                                                       QStringLiteral("Connection.GetTiers (line 20)")}));
    EXPECT_EQ(CatchError([&] { connection.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_b")); }).Number, 5);
    holder.Rollback();
    EXPECT_EQ(connection.GetFournisseur(QStringLiteral("Dupont")), nullptr);
}

// The server ended the session (restart, network): the call fails, the next one opens a new session.
TEST_F(ServerTest, LostConnectionFailsTheCallThenTheNextOneConnectsAgain)
{
    connection.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("Dupont")));
    ASSERT_TRUE(server.Exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '")
                            + server.Name() + QStringLiteral("' AND pid <> pg_backend_pid()")));

    const PivaroError e = CatchError([&] { connection.GetFournisseurs(); });
    EXPECT_EQ(e.Description, kLost);
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.GetFournisseurs (line 10)"));
    ASSERT_EQ(connection.GetFournisseurs().size(), 1);
}

// A connection lost inside a transaction: every write after it fails like
// the first, none is committed on its own after a reconnection, and once the
// transaction is over the next call connects again.
TEST_F(ServerTest, LostConnectionInsideATransactionFailsEveryWriteUntilItEnds)
{
    {
        Connection::Transaction transaction(connection);
        connection.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("Dupont")));
        ASSERT_TRUE(server.Exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                               "datname = '")
                                + server.Name() + QStringLiteral("' AND pid <> pg_backend_pid()")));
        for (const char* name : {"Durand", "Martin"}) {
            SCOPED_TRACE(name);
            const PivaroError e =
                CatchError([&] { connection.AddTiers(*NewTiers(TypTiersFournisseur, QString::fromUtf8(name))); });
            EXPECT_EQ(e.Description, kLost);
        }
    }
    EXPECT_EQ(server.Value(QStringLiteral("SELECT count(*) FROM TIERS")), QStringLiteral("0"));
    EXPECT_EQ(connection.GetFournisseurs().size(), 0);
}

TEST_F(ServerTest, MissingTableIsSaidSo)
{
    ASSERT_TRUE(server.Exec(QStringLiteral("DROP TABLE REFERENTIELPAYS")));
    const PivaroError e = CatchError([&] { connection.GetCodeInsee3FromAlpha3(QStringLiteral("DEU")); });
    EXPECT_TRUE(e.Description.startsWith(QStringLiteral("La base de données de référence est incomplète")))
        << e.Description.toStdString();
    EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.GetCodeInsee3FromAlpha3 (line 10)"));

    // Then the reference does not open at all.
    const PivaroError open = CatchError([&] { Connection().ConnectServer(server.Connexion(), QString()); });
    EXPECT_EQ(open.Description, QStringLiteral("La base de données (") + connection.ReferenceName()
                                    + QStringLiteral(") n'est pas une base de données Pivaro."));
}

// The rights that the README gives the desks' role are enough for every call a desk makes.
TEST_F(ServerTest, ARoleWithTheReadmesGrantsDoesADesksWork)
{
    const QString role = QStringLiteral("poste_") + server.Name();
    ASSERT_TRUE(server.Exec(testing::CreateLoginRoleSql(role)
                            + QStringLiteral("; GRANT CONNECT ON DATABASE %2 TO %1; "
                                             "GRANT USAGE ON SCHEMA public TO %1; "
                                             "GRANT SELECT, INSERT, UPDATE, DELETE ON tiers, parametre TO %1; "
                                             "GRANT SELECT ON referentielpays, versionschema TO %1; "
                                             "GRANT SELECT, INSERT, UPDATE, DELETE ON releveconverti TO %1")
                                  .arg(role, server.Name())));
    Connection desk;
    desk.ConnectServer(server.Connexion().replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + role),
                       QString());
    const TiersPtr t = NewTiers(TypTiersFournisseur, QStringLiteral("Dupont"));
    t->InternalId = desk.AddTiers(*t);
    t->Nom = QStringLiteral("Dupont et Fils");
    desk.UpdateTiers(*t);
    EXPECT_NE(desk.GetFournisseur(QStringLiteral("DUPONT ET FILS")), nullptr);
    desk.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_b"));
    desk.SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_c"));
    EXPECT_EQ(desk.GetParam(QStringLiteral("CsvSuffix"), QString()), QStringLiteral("_c"));
    EXPECT_EQ(desk.GetCodeInsee3FromAlpha3(QStringLiteral("DEU")), 109);
    desk.DeleteTiers(*t);
    EXPECT_TRUE(desk.GetFournisseurs().isEmpty());
    // The register's whole life on a desk: reserved, marked done once renamed, removed from the tab.
    ReleveConverti releve;
    releve.Format = QStringLiteral("AMEX");
    releve.Numero = QStringLiteral("AX1");
    releve.Sha256 = QString(64, QLatin1Char('a'));
    releve.DateReleve = QDate(2024, 3, 31);
    releve.Converti = QDateTime::currentDateTimeUtc();
    releve.Termine = false;
    const qint64 id = desk.AddReleveConverti(releve);
    desk.TermineReleveConverti(id);
    const ReleveConverti found = desk.FindReleveConverti(QStringLiteral("AMEX"), QStringLiteral("AX1"), QString());
    EXPECT_EQ(found.Id, id);
    EXPECT_TRUE(found.Termine);
    desk.DeleteReleveConverti(id);
    EXPECT_TRUE(desk.GetRelevesConvertis().isEmpty());
}

TEST(ServerConnect, RefusedConnectionAndPasswordAreSaidInFrench)
{
    QTemporaryDir noServer;
    Connection connection;
    const PivaroError refused = CatchError(
        [&] { connection.ConnectServer(QStringLiteral("host=") + noServer.path() + " dbname=pivaro", QString()); });
    EXPECT_EQ(refused.Number, 14);
    EXPECT_TRUE(refused.Description.startsWith(QStringLiteral("Le serveur de la base de données de référence (serveur ")
                                               + noServer.path()
                                               + QStringLiteral(", base pivaro) refuse la connexion")))
        << refused.Description.toStdString();
    EXPECT_EQ(TraceLines(refused).first(), QStringLiteral("Connection.ConnectServer (line 20)"));
    EXPECT_FALSE(connection.IsConnected());

    const PivaroError password = CatchError(
        [&] { connection.ConnectServer(QStringLiteral("host=") + TestServerHost() + " password=x", QString()); });
    EXPECT_TRUE(password.Description.contains(QStringLiteral("contient un mot de passe")));
    EXPECT_FALSE(connection.IsConnected());
}

// Through TLS, the server's certificate must be signed by the authority that the connection string names.
TEST(ServerConnect, TlsConnectsWithTheServersAuthorityOnlyAndARefusalIsSaidInFrench)
{
    const ServerDatabase server;
    const QString database = QStringLiteral(" dbname=") + server.Name() + QStringLiteral(" user=postgres");
    Connection trusted;
    trusted.ConnectServer(testing::TestServerTlsAddress(testing::TestServerRootCertificate()) + database, QString());
    EXPECT_TRUE(trusted.IsConnected());

    Connection other;
    const PivaroError refused = CatchError([&] {
        other.ConnectServer(testing::TestServerTlsAddress(testing::TestServerWrongRootCertificate()) + database,
                            QString());
    });
    EXPECT_EQ(refused.Number, 14);
    EXPECT_TRUE(refused.Description.startsWith(QStringLiteral("Le serveur de la base de données de référence (serveur "
                                                              "127.0.0.1, base ")
                                               + server.Name()
                                               + QStringLiteral(") refuse la connexion ou ne répond pas : ")))
        << refused.Description.toStdString();
    EXPECT_TRUE(refused.Description.contains(QStringLiteral("certificate verify failed")))
        << refused.Description.toStdString();
    EXPECT_FALSE(other.IsConnected());
}

// pivaro-initdb on a server, as an administrator runs it.
class ServerInitdb : public ::testing::Test
{
protected:
    QString Run(const QStringList& arguments, int expectedExit)
    {
        QProcess initdb;
        initdb.start(QStringLiteral(PIVARO_BINARY_DIR "/pivaro-initdb"), arguments);
        EXPECT_TRUE(initdb.waitForFinished(60000));
        EXPECT_EQ(initdb.exitCode(), expectedExit) << initdb.readAllStandardError().toStdString();
        return QString::fromUtf8(initdb.readAllStandardOutput() + initdb.readAllStandardError()).trimmed();
    }

    ServerDatabase empty{false};
    testing::TemporaryDatabase file; // the shared Connection's, until copied
};

TEST_F(ServerInitdb, CopiesEveryPartyAndParameterOfAFileAndRefusesASecondTime)
{
    file.Add(TypTiersFournisseur, QStringLiteral("Société Générale"), QStringLiteral("123"), QStringLiteral("B 1"));
    const TiersPtr cfi = file.Add(TypTiersCFI, QStringLiteral("Centre Nord"), QStringLiteral("CF-1"), QString(), false);
    file.AddEmetteurEtCollectivite();
    Connection::Shared().SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_fait"));
    Connection::Shared().SetParam(QStringLiteral("XmlFolder"), QStringLiteral("/srv/pes"));
    ReleveConverti converted;
    converted.Format = QStringLiteral("BNP");
    converted.Numero = QStringLiteral("0042");
    converted.DateReleve = QDate(2024, 3, 31);
    converted.Sha256 = QString(64, QLatin1Char('e'));
    converted.TotalTTC = Amount::FromCents(-1050);
    converted.Converti = QDateTime(QDate(2024, 4, 2), QTime(8, 15), Qt::UTC);
    Connection::Shared().AddReleveConverti(converted);
    const QList<TiersPtr> before = Connection::Shared().GetFournisseurs();
    Connection::Shared().Disconnect();

    EXPECT_EQ(Run({QStringLiteral("--server"), empty.Connexion(), QStringLiteral("--copy-from"), file.File()}, 0),
              QStringLiteral("Référentiel partagé créé. Copiés de ") + QDir::toNativeSeparators(file.File())
                  + QStringLiteral(" : 4 tiers, 2 paramètres, 1 relevé(s) converti(s)."));

    Connection copy;
    ServerDesk desk(empty, copy);
    ASSERT_EQ(copy.GetFournisseurs().size(), 1);
    EXPECT_EQ(copy.GetFournisseurs().first()->InternalId, before.first()->InternalId);
    EXPECT_EQ(copy.GetFournisseur(QStringLiteral("SOCIÉTÉ GÉNÉRALE"))->Siret, QStringLiteral("123"));
    EXPECT_EQ(copy.GetCFIParNum(QStringLiteral("cf-1"))->Nom, QStringLiteral("Centre Nord"));
    EXPECT_EQ(copy.GetEmetteur()->Nom, QStringLiteral("Banque Emettrice"));
    EXPECT_EQ(copy.GetParam(QStringLiteral("CsvSuffix"), QString()), QStringLiteral("_fait"));
    EXPECT_EQ(copy.GetCodeInsee3FromAlpha3(QStringLiteral("DEU")), 109);
    // What the desk converted stays converted.
    const ReleveConverti copied = copy.FindReleveConverti(QStringLiteral("BNP"), QStringLiteral("0042"), QString());
    EXPECT_EQ(copied.DateReleve, converted.DateReleve);
    EXPECT_EQ(copied.TotalTTC, converted.TotalTTC);
    EXPECT_EQ(copied.Converti, converted.Converti);
    // New rows take identities after the copied ones.
    EXPECT_GT(copy.AddTiers(*NewTiers(TypTiersFournisseur, QStringLiteral("Nouveau"))), cfi->InternalId);

    EXPECT_TRUE(
        Run({QStringLiteral("--server"), empty.Connexion()}, 1).contains(QStringLiteral("contient déjà des tiers")));
    EXPECT_EQ(copy.GetFournisseurs().size(), 2);
}

TEST_F(ServerInitdb, CreatesAnEmptyReferenceOnceTablesAreThereAndRefusesAPassword)
{
    Connection::Shared().Disconnect();
    EXPECT_EQ(Run({QStringLiteral("--server"), empty.Connexion()}, 0), QStringLiteral("Référentiel partagé créé."));
    EXPECT_EQ(empty.Value(QStringLiteral("SELECT count(*) FROM TIERS")), QStringLiteral("0"));
    EXPECT_GT(empty.Value(QStringLiteral("SELECT count(*) FROM REFERENTIELPAYS")).toInt(), 200);
    // An empty reference may still take the copy of a file.
    EXPECT_EQ(Run({QStringLiteral("--server"), empty.Connexion(), QStringLiteral("--copy-from"), file.File()}, 0),
              QStringLiteral("Référentiel partagé créé. Copiés de ") + QDir::toNativeSeparators(file.File())
                  + QStringLiteral(" : 0 tiers, 0 paramètres."));

    EXPECT_TRUE(Run({QStringLiteral("--server"), empty.Connexion() + QStringLiteral(" password=secret")}, 1)
                    .contains(QStringLiteral("contient un mot de passe")));
    EXPECT_TRUE(Run({QStringLiteral("--server")}, 2).startsWith(QStringLiteral("UTILISATION : pivaro-initdb")));
}

} // namespace
} // namespace pivaro

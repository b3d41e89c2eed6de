// The register of converted statements on both engines, and the schema's
// version: the upgrade of a reference of the first version, the refusal of a
// newer one.
#include "StoreTestSupport.h"
#include "common/PreviousSchema.h"

#include <QProcess>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::Engine;
using testing::EngineTest;
using testing::EngineTestName;
using testing::kEngines;
using testing::RawDatabase;
using testing::ServerDatabase;
using testing::ServerDesk;
using testing::TraceLines;

// Builds a complete row in which only the layout, the number, the hash and the time of conversion
// vary, the fields that the register's lookups, refusals and order depend on. Id and Termine keep
// the defaults of ReleveConverti.
ReleveConverti Statement(const QString& format, const QString& numero, const QString& sha256,
                         const QDateTime& converti = QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC))
{
    ReleveConverti r;
    r.Format = format;
    r.Numero = numero;
    r.DateReleve = QDate(2024, 2, 29);
    r.Fichier = QStringLiteral("/srv/relevés/AMEX_2024-02.csv");
    r.Sha256 = sha256;
    r.FichierPes = QStringLiteral("/srv/pes/AMEX_2024-02.xml");
    r.Factures = 12;
    // The totals agree with each other: 1000.00 + 200.00 = 1200.00.
    r.TotalHT = Amount::FromCents(100000);
    r.TotalTVA = Amount::FromCents(20000);
    r.TotalTTC = Amount::FromCents(120000);
    r.Converti = converti;
    r.Poste = QStringLiteral("COMPTA-2");
    r.Utilisateur = QStringLiteral("mdupont");
    r.Rapport = QStringLiteral("/srv/pivaro/Logs/RAPPORT_2024-03-05_001.LOG");
    return r;
}

// 64 characters, the length of a SHA-256 in hexadecimal. The tests build a hash of 'd' on the spot
// when they need one that no row has.
const QString kHashA = QString(64, QLatin1Char('a'));
const QString kHashB = QString(64, QLatin1Char('b'));
const QString kHashC = QString(64, QLatin1Char('c'));

class RegisterTest : public EngineTest
{};

// Each TEST_P of the suite runs once for each engine in kEngines, so an expectation without a test
// on the engine must hold for all of them.
INSTANTIATE_TEST_SUITE_P(Engines, RegisterTest, ::testing::ValuesIn(kEngines), EngineTestName);

TEST_P(RegisterTest, RowReadsBackAsWritten)
{
    // The apostrophe here, and the quotes, backslashes and semicolon in the file name below, come
    // back unchanged only if the values reach the database as data and not as part of the SQL
    // text.
    ReleveConverti r = Statement(QStringLiteral("AMEX"), QStringLiteral("100'2024"), kHashA);
    r.Fichier = QStringLiteral("C:\\Relevés\\l'été \"2024\"; DROP TABLE TIERS.csv");
    // Far beyond 32 bits, and negative: the amount must be stored and read as a 64-bit number of
    // cents.
    r.TotalHT = Amount::FromCents(-1234567890123);
    // One hour ahead of UTC, so the instant is 22:59:58.250 UTC. QDateTime compares instants, so
    // the equality below holds only if the offset is applied and the milliseconds are kept; the
    // timeSpec check then asks for UTC itself.
    r.Converti = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58, 250), Qt::OffsetFromUTC, 3600);
    r.Termine = false;
    r.Id = connection.AddReleveConverti(r);
    EXPECT_GT(r.Id, 0);

    const QList<ReleveConverti> list = connection.GetRelevesConvertis();
    ASSERT_EQ(list.size(), 1);
    // Both ways of reading must fill every field. No row has kHashB, so the lookup succeeds by
    // layout and number.
    for (const ReleveConverti& read : {list.first(), connection.FindReleveConverti(r.Format, r.Numero, kHashB)}) {
        EXPECT_EQ(read.Id, r.Id);
        EXPECT_EQ(read.Format, r.Format);
        EXPECT_EQ(read.Numero, r.Numero);
        EXPECT_EQ(read.DateReleve, r.DateReleve);
        EXPECT_EQ(read.Fichier, r.Fichier);
        EXPECT_EQ(read.Sha256, r.Sha256);
        EXPECT_EQ(read.FichierPes, r.FichierPes);
        EXPECT_EQ(read.Factures, 12);
        EXPECT_EQ(read.TotalHT, r.TotalHT);
        EXPECT_EQ(read.TotalTVA, r.TotalTVA);
        EXPECT_EQ(read.TotalTTC, r.TotalTTC);
        EXPECT_EQ(read.Converti, r.Converti);
        EXPECT_EQ(read.Converti.timeSpec(), Qt::UTC);
        EXPECT_EQ(read.Poste, r.Poste);
        EXPECT_EQ(read.Utilisateur, r.Utilisateur);
        EXPECT_EQ(read.Rapport, r.Rapport);
        EXPECT_FALSE(read.Termine);
    }
    // The row was added with Termine false, so the true read next can only come from this call.
    connection.TermineReleveConverti(r.Id);
    EXPECT_TRUE(connection.GetRelevesConvertis().first().Termine);
    // An answer of 0 also shows that TIERS still exists, and so that the DROP TABLE in the file
    // name was not run.
    EXPECT_EQ(reference.Value("SELECT count(*) FROM TIERS"), QStringLiteral("0"));
}

TEST_P(RegisterTest, DateNotSetAndAmountOutOfRangeReadBackAsSuch)
{
    ReleveConverti r = Statement(QStringLiteral("BNP"), QString(), kHashA);
    r.DateReleve = QDate();
    // Text that is not a decimal number gives an amount out of range. That state must survive
    // storage and not turn into zero or some other amount.
    r.TotalTTC = Amount::FromDecimalText("hors");
    connection.AddReleveConverti(r);
    // With no number to go by, the row is found by its hash.
    const ReleveConverti read = connection.FindReleveConverti(QStringLiteral("BNP"), QString(), kHashA);
    EXPECT_TRUE(read.Numero.isEmpty());
    EXPECT_FALSE(read.DateReleve.isValid());
    EXPECT_FALSE(read.TotalTTC.InRange());
    // The amount out of range must not spoil the ones beside it.
    EXPECT_EQ(read.TotalHT, r.TotalHT);
}

TEST_P(RegisterTest, FindsTheSameBytesFirstThenTheSameLayoutAndNumber)
{
    connection.AddReleveConverti(Statement(QStringLiteral("AMEX"), QStringLiteral("100"), kHashA));
    connection.AddReleveConverti(Statement(QStringLiteral("BNP"), QStringLiteral("200"), kHashB));
    connection.AddReleveConverti(Statement(QStringLiteral("BNP"), QString(), kHashC));
    const struct
    {
        const char* format;
        const char* numero;
        // Reference members may be bound to the temporaries in the table below because braces
        // initialize an aggregate directly, which makes the temporaries live as long as the array.
        // Giving this struct a constructor would end that and leave dangling references.
        const QString& sha256;
        const QString& found; // empty: none
    } cases[] = {
        {"AMEX", "200", kHashA, kHashA}, // a copy, whatever it says
        {"BNP", "200", kHashC, kHashC},  // its bytes come before another's number
        {"BNP", "200", QString(64, QLatin1Char('d')), kHashB},
        {"AMEX", "200", QString(64, QLatin1Char('d')), QString()}, // another layout's number
        {"BNP", "", QString(64, QLatin1Char('d')), QString()},     // no number matches no number
        {"BNP", "20", QString(64, QLatin1Char('d')), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.numero);
        // In the second case two rows qualify, kHashB by layout and number and kHashC by its
        // bytes, and kHashC must win. In the first, the bytes decide although the row with kHashA
        // is numbered 100, not 200.
        const ReleveConverti found =
            connection.FindReleveConverti(QString::fromUtf8(c.format), QString::fromUtf8(c.numero), c.sha256);
        EXPECT_EQ(found.Sha256, c.found);
        // A lookup that finds nothing does not throw: it returns a row with Id -1 and an empty
        // hash.
        EXPECT_EQ(found.Id == -1, c.found.isEmpty());
    }
}

TEST_P(RegisterTest, TheDatabaseRefusesTheSameBytesAndTheSameLayoutAndNumber)
{
    connection.AddReleveConverti(Statement(QStringLiteral("AMEX"), QStringLiteral("100"), kHashA));
    // Statements without number are told apart by their bytes.
    connection.AddReleveConverti(Statement(QStringLiteral("AMEX"), QString(), kHashB));
    connection.AddReleveConverti(Statement(QStringLiteral("AMEX"), QString(), kHashC));
    // One clash at a time: the first repeats layout and number with new bytes, the second repeats
    // bytes under another layout and number, and the third repeats the bytes of a row without
    // number.
    for (const ReleveConverti& refused : {Statement(QStringLiteral("AMEX"), QStringLiteral("100"), QStringLiteral("e")),
                                          Statement(QStringLiteral("BNP"), QStringLiteral("300"), kHashA),
                                          Statement(QStringLiteral("BNP"), QString(), kHashB)}) {
        SCOPED_TRACE(refused.Format.toStdString() + " " + refused.Numero.toStdString());
        const PivaroError e = CatchError([&] { connection.AddReleveConverti(refused); });
        // Both rules, on either engine, must end in the same number and text, so a caller need not
        // know which rule or engine refused the row.
        EXPECT_EQ(e.Number, 3022);
        EXPECT_EQ(e.Description, QStringLiteral("Ce relevé est déjà inscrit au registre des relevés convertis."));
        EXPECT_EQ(TraceLines(e).first(), QStringLiteral("Connection.AddReleveConverti (line 20)"));
    }
    // The same number in the other layout is another statement.
    connection.AddReleveConverti(Statement(QStringLiteral("BNP"), QStringLiteral("100"), QStringLiteral("f")));
    // The three rows entered first and BNP 100: the three refused ones left nothing behind.
    EXPECT_EQ(connection.GetRelevesConvertis().size(), 4);
}

TEST_P(RegisterTest, ListedLatestFirstAndRemovedOneByOne)
{
    // The rows are entered in the order of days 2, 9, 5, so neither the order of entry nor its
    // reverse gives the expected list 2, 3, 1.
    const auto at = [](int day) { return QDateTime(QDate(2024, 3, day), QTime(8, 0), Qt::UTC); };
    connection.AddReleveConverti(Statement(QStringLiteral("AMEX"), QStringLiteral("1"), kHashA, at(2)));
    connection.AddReleveConverti(Statement(QStringLiteral("AMEX"), QStringLiteral("2"), kHashB, at(9)));
    connection.AddReleveConverti(Statement(QStringLiteral("AMEX"), QStringLiteral("3"), kHashC, at(5)));
    const auto numbers = [&] {
        QStringList list;
        for (const ReleveConverti& r : connection.GetRelevesConvertis())
            list.append(r.Numero);
        return list;
    };
    EXPECT_EQ(numbers(), QStringList({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}));
    // The empty hash matches no row, so the lookup goes by layout and number.
    const qint64 id = connection.FindReleveConverti(QStringLiteral("AMEX"), QStringLiteral("3"), QString()).Id;
    connection.DeleteReleveConverti(id);
    // Deleting an id that is already gone must pass without an error and leave the other rows
    // alone.
    connection.DeleteReleveConverti(id);
    EXPECT_EQ(numbers(), QStringList({QStringLiteral("2"), QStringLiteral("1")}));
    // Once removed, the statement may be registered again.
    connection.AddReleveConverti(Statement(QStringLiteral("AMEX"), QStringLiteral("3"), kHashC, at(10)));
    // Registered with day 10, later than the 9 of statement 2, so it now comes first.
    EXPECT_EQ(numbers().first(), QStringLiteral("3"));
}

// A reference of each engine as the first version of the program made it.
class PreviousReference : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        // Only the server branch sets server. The helpers below test that pointer to know which
        // engine they work on, so it must stay null for the file.
        if (GetParam() == Engine::File) {
            ASSERT_TRUE(dir.isValid());
            file = dir.filePath(QStringLiteral("pivaro.mdb"));
            testing::MakePreviousFile(file);
        } else {
            server = std::make_unique<ServerDatabase>(false);
            testing::MakePreviousServer(*server);
        }
    }

    // The message is evaluated only when the assertion fails, and then opens the reference a
    // second time to get the error's text. ASSERT returns from this helper only, so the calling
    // test goes on after a failure.
    void Open() { ASSERT_FALSE(Fails()) << OpenError().Description.toStdString(); }
    PivaroError OpenError()
    {
        return CatchError([&] { OpenOrFail(); });
    }
    // Catches whatever is thrown, not just PivaroError, so an unexpected exception also counts as
    // a failure to open.
    bool Fails()
    {
        try {
            OpenOrFail();
            return false;
        } catch (...) {
            return true;
        }
    }
    void OpenOrFail()
    {
        if (server)
            connection.ConnectServer(server->Connexion(), dir.filePath(QStringLiteral("pivaro-poste.ini")));
        else
            connection.Connect(file);
    }
    // Works on the reference without going through Connection, so a test can prepare or inspect it
    // while the program has it closed. For the file, the raw connection lasts for this one call.
    bool Exec(const char* sql)
    {
        if (server)
            return server->Exec(QString::fromUtf8(sql));
        RawDatabase raw(file);
        return raw.Exec(sql) == SQLITE_OK;
    }
    QString Value(const char* sql)
    {
        if (server)
            return server->Value(QString::fromUtf8(sql));
        RawDatabase raw(file);
        return raw.Value(sql);
    }
    // The version the reference says it is of.
    QString Version()
    {
        // SQLite keeps user_version in the file itself and gives 0 when it was never set. On the
        // server the version is in a table that the upgrade creates, so it can be asked for only
        // after that.
        return server ? Value("SELECT max(vs_version) FROM versionschema") : Value("PRAGMA user_version");
    }
    bool HasRegister()
    {
        // to_regclass gives NULL for an unknown name instead of an error, and PostgreSQL writes
        // true as "t". The names differ in case because PostgreSQL folds unquoted names to lower
        // case, while the comparison with sqlite_master is exact.
        return server ? Value("SELECT to_regclass('releveconverti') IS NOT NULL") == QLatin1String("t")
                      : Value("SELECT count(*) FROM sqlite_master WHERE name = 'RELEVECONVERTI'") == QLatin1String("1");
    }
    // What the first version held, as the program reads it.
    void ExpectRowsKept()
    {
        // Each pointer is checked before it is used, since a lost row would give null. The
        // supplier and the parameter are asked for in another letter case, so lookups that ignore
        // case must work on the old rows too.
        ASSERT_NE(connection.GetEmetteur(), nullptr);
        EXPECT_EQ(connection.GetEmetteur()->Nom, QStringLiteral("American Express Carte France"));
        ASSERT_NE(connection.GetCollectivite(), nullptr);
        EXPECT_EQ(connection.GetCollectivite()->Adresse().Ville, QStringLiteral("Rennes"));
        ASSERT_NE(connection.GetFournisseur(QStringLiteral("DUPONT")), nullptr);
        EXPECT_EQ(connection.GetFournisseur(QStringLiteral("DUPONT"))->Siret, QStringLiteral("73282932000074"));
        EXPECT_EQ(connection.GetParam(QStringLiteral("csvsuffix"), QString()), QStringLiteral("_fait"));
        EXPECT_EQ(connection.GetCodeInsee3FromAlpha3(QStringLiteral("DEU")), 109);
    }

    // The order matters at the end of a test: members are destroyed from last to first, so the
    // connection goes before the server database, and the directory with the file goes last.
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<ServerDatabase> server;
    Connection connection;
};

INSTANTIATE_TEST_SUITE_P(Engines, PreviousReference, ::testing::ValuesIn(kEngines), EngineTestName);

TEST_P(PreviousReference, GetsTheRegisterOnFirstOpenAndKeepsItsRows)
{
    // Makes sure that the reference really is an old one; otherwise the test would pass without
    // any upgrade.
    EXPECT_FALSE(HasRegister());
    Open();
    EXPECT_EQ(Version(), QString::number(Schema::kVersion));
    ExpectRowsKept();
    EXPECT_TRUE(connection.GetRelevesConvertis().isEmpty());
    connection.AddReleveConverti(Statement(QStringLiteral("AMEX"), QStringLiteral("1"), kHashA));
    EXPECT_EQ(connection.GetRelevesConvertis().size(), 1);
    // Opened again, it is up to date already.
    connection.Disconnect();
    // The second opening must neither repeat the upgrade nor empty the register: the row added
    // above is still counted.
    Open();
    EXPECT_EQ(connection.GetRelevesConvertis().size(), 1);
    ExpectRowsKept();
}

TEST_P(PreviousReference, AFailedUpgradeLeavesItAsItWas)
{
    // Another tool's objects stand in the way of the upgrade's last steps.
    ASSERT_TRUE(Exec(GetParam() == Engine::File ? "CREATE INDEX RELEVECONVERTI_SHA256 ON TIERS (TS_NOM)"
                                                : "CREATE VIEW versionschema AS SELECT 1 AS vs_version"));
    // For the file, the name of an index is already taken; for the server, that of the version
    // table. Either stops the upgrade with an error.
    const PivaroError e = OpenError();
    EXPECT_FALSE(connection.IsConnected());
    // The register must be gone although the obstacle is met late: all steps of the upgrade are
    // undone together.
    EXPECT_FALSE(HasRegister()) << e.Description.toStdString();
    // Checked for the file only: on the server versionschema is now the other tool's view, which
    // says 1 whatever the upgrade did.
    if (GetParam() == Engine::File) {
        EXPECT_EQ(Version(), QStringLiteral("0"));
    }
    EXPECT_EQ(Value("SELECT count(*) FROM TIERS"), QStringLiteral("3"));
    EXPECT_EQ(TraceLines(e).first(), GetParam() == Engine::File ? QStringLiteral("Connection.Connect (line 55)")
                                                                : QStringLiteral("Connection.ConnectServer (line 35)"));
}

TEST_P(PreviousReference, ANewerVersionIsRefusedNamingBothVersionsAndLeftAsItIs)
{
    // A first opening brings the reference up to date, which on the server creates the table that
    // is then changed to version 7.
    Open();
    connection.Disconnect();
    ASSERT_TRUE(
        Exec(GetParam() == Engine::File ? "PRAGMA user_version = 7" : "UPDATE versionschema SET vs_version = 7"));
    const PivaroError e = OpenError();
    EXPECT_FALSE(connection.IsConnected());
    // The message must name the reference as the user knows it: the file's path with the system's
    // own separators, or the server's host and database.
    const QString name = GetParam() == Engine::File
                             ? QDir::toNativeSeparators(file)
                             : QStringLiteral("(serveur ") + testing::TestServerHost() + QStringLiteral(", base ")
                                   + server->Name() + QLatin1Char(')');
    // The 2 is written out, so this text has to change along with Schema::kVersion.
    EXPECT_EQ(e.Description, QStringLiteral("La base de données de référence ") + name
                                 + QStringLiteral(" est de la version 7 du schéma, plus récente que la version 2 que "
                                                  "connaît ce programme : elle n'a pas été ouverte. Utilisez la "
                                                  "version de Pivaro qui l'a mise à jour, ou une plus récente."));
    EXPECT_EQ(TraceLines(e).first(), GetParam() == Engine::File ? QStringLiteral("Connection.Connect (line 45)")
                                                                : QStringLiteral("Connection.ConnectServer (line 35)"));
    // The refused opening must not have written its own version over the newer one.
    EXPECT_EQ(Version(), QStringLiteral("7"));
}

// A desk's role has no right to change the tables: the owner upgrades the
// reference with pivaro-initdb, and the README's grants then do a desk's work.
TEST(PreviousServer, UpgradedByTheOwnerWithInitdbThenUsedWithTheReadmesGrants)
{
    ServerDatabase server(false);
    testing::MakePreviousServer(server);
    // PostgreSQL roles belong to the whole server and not to one database, so the role takes its
    // name from the test's database to stay apart from others.
    const QString role = QStringLiteral("poste_") + server.Name();
    // The role signs in as a desk does over TCP, with the run's password.
    ASSERT_TRUE(server.Exec(testing::CreateLoginRoleSql(role)
                            + QStringLiteral("; GRANT CONNECT ON DATABASE %2 TO %1; "
                                             "GRANT USAGE ON SCHEMA public TO %1; "
                                             "GRANT SELECT, INSERT, UPDATE, DELETE ON tiers, parametre TO %1; "
                                             "GRANT SELECT ON referentielpays TO %1; "
                                             "REVOKE CREATE ON SCHEMA public FROM PUBLIC")
                                  .arg(role, server.Name())));
    // This relies on the connection string holding exactly "user=postgres": if it did not,
    // replace() would change nothing and the desk would sign in as the owner.
    const QString deskConnexion =
        server.Connexion().replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + role);
    Connection desk;
    // The desk may change rows of the old tables but can neither create a table nor alter those of
    // the owner, so connecting fails at the upgrade. The message must then tell the user what to
    // run, and with which role.
    const PivaroError refused = CatchError([&] { desk.ConnectServer(deskConnexion, QString()); });
    EXPECT_TRUE(refused.Description.contains(QStringLiteral("lancez une fois pivaro-initdb --server avec le rôle "
                                                            "propriétaire")))
        << refused.Description.toStdString();
    EXPECT_FALSE(desk.IsConnected());

    QProcess initdb;
    initdb.start(QStringLiteral(PIVARO_BINARY_DIR "/pivaro-initdb"), {QStringLiteral("--server"), server.Connexion()});
    // False when the program could not be started as well as when it takes more than a minute.
    ASSERT_TRUE(initdb.waitForFinished(60000));
    EXPECT_EQ(initdb.exitCode(), 0) << initdb.readAllStandardError().toStdString();
    // The versions 1 and 2 are written out here too, and follow the schema's version.
    EXPECT_EQ(QString::fromUtf8(initdb.readAllStandardOutput()).trimmed(),
              QStringLiteral("Référentiel partagé mis à jour de la version 1 à la version 2 du schéma."));
    EXPECT_EQ(server.Value(QStringLiteral("SELECT count(*) FROM tiers")), QStringLiteral("3"));

    // The README's grants for the register.
    ASSERT_TRUE(server.Exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON releveconverti TO %1; "
                                           "GRANT SELECT ON versionschema TO %1")
                                .arg(role)));
    // The same Connection object must be usable after its refused attempt. The upgrade is done, so
    // reading versionschema is enough and no right to change tables is needed.
    desk.ConnectServer(deskConnexion, QString());
    // The grants name no sequence, so the new id must be obtainable with the rights on
    // releveconverti alone.
    const qint64 id = desk.AddReleveConverti(Statement(QStringLiteral("AMEX"), QStringLiteral("1"), kHashA));
    desk.TermineReleveConverti(id); // once the statement has its converted name
    EXPECT_EQ(desk.FindReleveConverti(QStringLiteral("AMEX"), QStringLiteral("1"), QString()).Id, id);
    EXPECT_EQ(desk.GetRelevesConvertis().size(), 1);
    desk.DeleteReleveConverti(id);
    EXPECT_TRUE(desk.GetRelevesConvertis().isEmpty());
    EXPECT_EQ(desk.GetFournisseur(QStringLiteral("dupont"))->Nom, QStringLiteral("Dupont"));
    // The desk signs out before its role is removed. DROP OWNED comes first because PostgreSQL
    // refuses to drop a role that still holds privileges, such as the grants above.
    desk.Disconnect();
    server.Exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
}

} // namespace
} // namespace pivaro

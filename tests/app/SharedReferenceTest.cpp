// Two desks (two program folders) converting on one shared reference server,
// the real program run as a user runs it.
#include "app/ConversionFixtures.h"
#include "app/ProgramRun.h"
#include "common/TestServer.h"
#include "store/PgDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <memory>

namespace pivaro {
namespace {

using namespace testing;

class TwoDesks : public ::testing::Test
{
protected:
    struct Desk
    {
        explicit Desk(const ServerDatabase& server) : desk(server, connection)
        {
            csvDir = desk.Folder() + QStringLiteral("/Relevés");
            QDir().mkpath(csvDir);
        }
        // Declared before `desk`, whose constructor receives it: members are built in this order
        // and destroyed in the reverse one.
        Connection connection;
        ServerDesk desk;
        QString csvDir;

        QString Home() const { return desk.Folder(); }
        void Write(const QString& name, const QByteArray& bytes) const
        {
            WriteFile(csvDir + QLatin1Char('/') + name, bytes);
        }
        std::unique_ptr<QProcess> Start() const
        {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PIVARO_HOME"), Home());
            env.insert(QStringLiteral("PIVARO_CONSOLE"), QStringLiteral("1"));
            process->setProcessEnvironment(env);
            // Windows reads a slash as the start of an option: the folder goes with backslashes.
            process->start(QStringLiteral(PIVARO_BINARY_DIR "/pivaro"),
                           {QStringLiteral("/c"), QDir::toNativeSeparators(csvDir)});
            process->closeWriteChannel();
            return process;
        }
        // Runs the desk's batch conversion; its exit code and report messages.
        std::pair<int, QStringList> Convert() const { return Finish(*Start()); }
        // `reportPath`, when given, receives the report's path.
        static std::pair<int, QStringList> Finish(QProcess& process, QString* reportPath = nullptr)
        {
            if (!process.waitForFinished(120000)) {
                ADD_FAILURE() << "pivaro did not end";
                process.kill();
                process.waitForFinished();
                return {-1, {}};
            }
            const QString report = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
            if (reportPath)
                *reportPath = report;
            return {process.exitCode(), ReportMessages(report)};
        }
    };

    void SetUp() override
    {
        // Stored through the first desk only: the reference is on the server, so the second desk
        // finds the same rows.
        Connection& admin = first.connection;
        StoreEmetteurEtCollectivite(admin);
        StoreTiers(admin, TypTiersFournisseur, kKnownSupplier, QStringLiteral("41235678900027"),
                   QStringLiteral("B 412 356 789"));
        // The desks' programs open the server themselves.
        first.connection.Disconnect();
        second.connection.Disconnect();
    }

    // Ends the session of the desk that waits for a lock, once it waits, as a
    // server restart or a network failure would; then `holder` lets go.
    void EndWaitingSession(PgDatabase& holder) const
    {
        // Sessions waiting for a lock, limited to this test's database so that other sessions on
        // the same server are left alone.
        const QString waiting = QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = '") + server.Name()
                                + QStringLiteral("' AND wait_event_type = 'Lock'");
        QElapsedTimer clock;
        clock.start();
        while (server.Value(waiting) == QStringLiteral("<none>") && clock.elapsed() < 30000)
            QThread::msleep(10);
        // Must come before the rollback: once the lock is free the waiting session would go on,
        // and no connection would be lost.
        EXPECT_TRUE(server.Exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM (") + waiting
                                + QStringLiteral(") AS desk")));
        holder.Rollback();
    }

    // The count comes back as text, so it is compared with strings.
    QString Count(const QString& where) const
    {
        return server.Value(QStringLiteral("SELECT count(*) FROM TIERS WHERE ") + where);
    }

    // Declared before the desks, which are built from it, so that it also outlives them.
    ServerDatabase server;
    Desk first{server};
    Desk second{server};
};

// The two messages tell who inserted the supplier: the desk that writes the report, or another one
// that was faster.
const QString kAdded = QStringLiteral("[ATTENTION] => Le fournisseur a été ajouté au référentiel.");
const QString kAddedElsewhere =
    QStringLiteral("[ATTENTION] => Le fournisseur a été ajouté au référentiel par un autre poste.");

// A notice of the server (here a trigger's warning, as a server's before it
// ends a session) stays off the console, where it would come raw between the
// program's own lines.
TEST_F(TwoDesks, ServerNoticesDoNotReachTheConsole)
{
    server.Psql(QStringLiteral("CREATE FUNCTION pivaro_test_notice() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE WARNING 'avertissement du serveur'; RETURN NEW; END $$"));
    server.Psql(QStringLiteral(
        "CREATE TRIGGER pivaro_test_notice BEFORE INSERT ON TIERS FOR EACH ROW EXECUTE FUNCTION pivaro_test_notice()"));
    first.Write(QStringLiteral("amex.csv"),
                AmexStatement({QStringLiteral("F1")}, QStringLiteral("Nouvelle Papeterie")));
    const std::unique_ptr<QProcess> process = first.Start();
    const auto [exitCode, messages] = Desk::Finish(*process);
    EXPECT_TRUE(messages.contains(kAdded)) << messages.join('\n').toStdString();
    const QString err = QString::fromUtf8(process->readAllStandardError());
    EXPECT_FALSE(err.contains(QStringLiteral("avertissement du serveur"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("WARNING"))) << err.toStdString();
}

// The folders a desk converts and writes to are its own: neither the last one,
// the recent ones nor the output folder go into the shared reference, where
// the other desk would be offered them; an output folder that an earlier
// version left there is not read.
TEST_F(TwoDesks, EachDeskKeepsTheFoldersItConverts)
{
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(server.Exec(QStringLiteral("INSERT INTO PARAMETRE (PE_CLE, PE_VALEUR) VALUES ('XmlFolder', '")
                            + elsewhere.path() + QStringLiteral("')")));
    first.Write(QStringLiteral("premier.csv"), AmexStatement({QStringLiteral("F1")}));
    second.Write(QStringLiteral("second.csv"), AmexStatement({QStringLiteral("F2")}));
    EXPECT_EQ(first.Convert().first, 0);
    EXPECT_EQ(second.Convert().first, 0);

    EXPECT_EQ(FileNames(first.Home() + QStringLiteral("/Xml")), QStringList{QStringLiteral("premier.xml")});
    EXPECT_EQ(FileNames(second.Home() + QStringLiteral("/Xml")), QStringList{QStringLiteral("second.xml")});
    EXPECT_EQ(FileNames(elsewhere.path()), QStringList());

    EXPECT_EQ(server.Value(QStringLiteral("SELECT count(*) FROM PARAMETRE WHERE lower(PE_CLE) IN "
                                          "('lastcsvdir', 'recentcsvdirs')")),
              QStringLiteral("0"));
    for (const Desk* desk : {&first, &second}) {
        const QString settings = QString::fromUtf8(ReadFile(desk->Home() + QStringLiteral("/pivaro-poste.ini")));
        EXPECT_TRUE(settings.contains(QStringLiteral("LastCsvDir="))) << settings.toStdString();
        EXPECT_TRUE(settings.contains(QStringLiteral("RecentCsvDirs="))) << settings.toStdString();
    }
}

// The same statement dropped into both desks' folders, converted by both at
// the same moment: the database's unique key lets one of them through.
TEST_F(TwoDesks, TheSameStatementOnTwoDesksAtOnceIsConvertedOnce)
{
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        const QString name = QStringLiteral("releve-%1.csv").arg(trial);
        const QByteArray statement = AmexStatement({QStringLiteral("R%1").arg(trial)});
        first.Write(name, statement);
        second.Write(QStringLiteral("copie-") + name, statement);
        const std::unique_ptr<QProcess> a = first.Start();
        const std::unique_ptr<QProcess> b = second.Start();
        const auto [exitA, messagesA] = Desk::Finish(*a);
        const auto [exitB, messagesB] = Desk::Finish(*b);
        EXPECT_EQ(std::min(exitA, exitB), 0);
        EXPECT_EQ(std::max(exitA, exitB), 1);
        const QStringList& loser = exitA == 0 ? messagesB : messagesA;
        EXPECT_EQ(loser.filter(QStringLiteral(") : il n'est pas converti à nouveau. (530)")).size(), 1)
            << loser.join('\n').toStdString();
        const QString xml = name.chopped(4) + QStringLiteral(".xml");
        const int pesFiles = (QFileInfo::exists(first.Home() + QStringLiteral("/Xml/") + xml) ? 1 : 0)
                             + (QFileInfo::exists(second.Home() + QStringLiteral("/Xml/copie-") + xml) ? 1 : 0);
        EXPECT_EQ(pesFiles, 1);
        EXPECT_EQ(server.Value(QStringLiteral("SELECT count(*) FROM releveconverti WHERE rc_termine = 1")),
                  QString::number(trial + 1));
        EXPECT_EQ(server.Value(QStringLiteral("SELECT count(*) FROM releveconverti")), QString::number(trial + 1));
        // The refused copy keeps its name; it leaves the folder before the next trial.
        EXPECT_EQ(QFile::remove(first.csvDir + QLatin1Char('/') + name)
                      + QFile::remove(second.csvDir + QStringLiteral("/copie-") + name),
                  1);
    }
}

// Both desks' statements name the same new suppliers, one per invoice, so that
// their inserts interleave.
TEST_F(TwoDesks, SameNewSuppliersAtTheSameMomentAreAddedOnceAndNeitherRunFails)
{
    constexpr int kSuppliers = 30;
    int addedElsewhere = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // The round is part of each name, as in "Nouveau 3-7", so every round starts with 30
        // suppliers missing from the reference. The SIRET is the same on all lines: only the name
        // tells these suppliers apart.
        QStringList lines{kAmexHeader};
        for (int i = 0; i < kSuppliers; ++i)
            lines.append(AmexLine()
                             .Set(AmexColumn::Numero, "AX0042")
                             .Set(AmexColumn::Fournisseur, QStringLiteral("Nouveau %1-%2").arg(round).arg(i))
                             .Set(AmexColumn::NumFacture, QStringLiteral("F%1").arg(i))
                             .Set(AmexColumn::Siret, "41235678900027")
                             .Text());
        const QString file = QStringLiteral("releve-%1.csv").arg(round);
        first.Write(file, CsvBytes(lines));
        // The second desk has the same names in capitals: "NOUVEAU 3-7" and "Nouveau 3-7" share
        // the key "nouveau 3-7" and must end as one row.
        second.Write(file, CsvBytes(lines).toUpper());

        // Both are started before either is waited for; otherwise the second desk would simply
        // find the first one's suppliers.
        const auto one = first.Start();
        const auto two = second.Start();
        const auto [firstExit, firstReport] = Desk::Finish(*one);
        const auto [secondExit, secondReport] = Desk::Finish(*two);

        EXPECT_EQ(Count(QStringLiteral("TS_TYPE = 24 AND TS_NOM_CLE LIKE 'nouveau %1-%'").arg(round)),
                  QString::number(kSuppliers));
        // Which desk adds a given supplier depends on timing, so the additions are counted over
        // both reports: 30 in all, however they are split.
        const QStringList both = firstReport + secondReport;
        const QString shown = both.join(QLatin1Char('\n'));
        // Each supplier added by one desk; the other found it missing then added meanwhile, or found it.
        EXPECT_EQ(both.count(kAdded), kSuppliers) << shown.toStdString();
        addedElsewhere += both.count(kAddedElsewhere);
        EXPECT_TRUE(both.filter(QStringLiteral("(3022)")).isEmpty()) << shown.toStdString();
        EXPECT_FALSE(both.contains(QStringLiteral("[ERREUR] L'analyse a été interrompue."))) << shown.toStdString();
        // The new suppliers lack their address: each desk's file waits for them, whole.
        EXPECT_EQ(firstExit, 1);
        EXPECT_EQ(secondExit, 1);
        EXPECT_EQ(firstReport.filter(QStringLiteral("sont incomplètes")).size(), kSuppliers);
        EXPECT_EQ(secondReport.filter(QStringLiteral("sont incomplètes")).size(), kSuppliers);
        EXPECT_EQ(FileNames(first.csvDir), QStringList{file});
        EXPECT_EQ(FileNames(second.csvDir), QStringList{file});
        // A file left behind would be read again in the next round, and its 30 incomplete
        // suppliers would raise that round's count to 60.
        QFile::remove(first.csvDir + QLatin1Char('/') + file);
        QFile::remove(second.csvDir + QLatin1Char('/') + file);
    }
    // How often the desks collide varies from run to run, so the number is recorded for
    // information and not checked.
    RecordProperty("added_by_the_other_desk", addedElsewhere);
}

// A desk saving in the administration window holds its transaction open while the other converts.
TEST_F(TwoDesks, ARunSeesTheCommittedRowUntilTheOtherDeskSaves)
{
    PgDatabase other(server.Connexion(), std::chrono::seconds(5));
    other.Begin();
    // Not committed yet. PostgreSQL lets others read the row meanwhile and shows them its last
    // committed version, so the run neither waits nor sees the new name.
    other.Exec("UPDATE TIERS SET TS_NOM = 'Commune Nouvelle' WHERE TS_TYPE = 10");

    first.Write(QStringLiteral("avant.csv"), AmexStatement({QStringLiteral("F1")}));
    const auto [before, beforeReport] = first.Convert();
    EXPECT_EQ(before, 0) << beforeReport.join(QLatin1Char('\n')).toStdString();
    const QByteArray beforeXml = ReadFile(first.Home() + QStringLiteral("/Xml/avant.xml"));
    EXPECT_TRUE(beforeXml.contains("Commune de Test"));
    EXPECT_FALSE(beforeXml.contains("Commune Nouvelle"));

    // From here new reads see the new name. The second statement carries another invoice, F2, and
    // gets its own Xml file.
    other.Commit();
    first.Write(QStringLiteral("apres.csv"), AmexStatement({QStringLiteral("F2")}));
    const auto [after, afterReport] = first.Convert();
    EXPECT_EQ(after, 0) << afterReport.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ReadFile(first.Home() + QStringLiteral("/Xml/apres.xml")).contains("Commune Nouvelle"));
}

TEST_F(TwoDesks, BusyServerFailsTheFileWhichStaysToConvert)
{
    PgDatabase other(server.Connexion(), std::chrono::seconds(5));
    other.Begin();
    // Unlike the open UPDATE of the previous test, this lock conflicts even with a plain SELECT,
    // so the run cannot read any supplier.
    other.ExecuteScript("LOCK TABLE tiers IN ACCESS EXCLUSIVE MODE");

    first.Write(QStringLiteral("releve.csv"), AmexStatement({QStringLiteral("F1")}));
    const auto [exitCode, report] = first.Convert();
    // Released only after the run has ended, so the table stays locked throughout. The exit code
    // is 1, for a file that could not be converted, not the 2 of a program that cannot start.
    other.Rollback();
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(report.filter(QStringLiteral("Un autre programme utilise la base de données de référence")).isEmpty())
        << report.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FileNames(first.csvDir), QStringList{QStringLiteral("releve.csv")});
    EXPECT_TRUE(FileNames(first.Home() + QStringLiteral("/Xml")).isEmpty());
    // The desk keeps no reference of its own.
    EXPECT_FALSE(QFileInfo::exists(first.Home() + QStringLiteral("/pivaro.mdb")));

    // With the lock gone the same file converts without any repair; the "_conv" suffix marks it as
    // done.
    const auto [again, againReport] = first.Convert();
    EXPECT_EQ(again, 0) << againReport.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FileNames(first.csvDir), QStringList{QStringLiteral("releve_conv.csv")});
}

// The server ends the desk's session while a file reads the reference
// (restart, network): that file waits for the next run, whole; the next file
// of the run opens a new session.
TEST_F(TwoDesks, ConnectionLostDuringAFileFailsItAndTheNextRunConvertsIt)
{
    // Two files, so that the run has work left after the loss. The two invoices in a.csv let the
    // end of the test check that it is finally converted whole.
    first.Write(QStringLiteral("a.csv"), AmexStatement({QStringLiteral("F1"), QStringLiteral("F2")}));
    first.Write(QStringLiteral("b.csv"), AmexStatement({QStringLiteral("F3")}));
    // The desk's first read of TIERS waits for this lock, long enough to end its session there.
    PgDatabase holder(server.Connexion(), std::chrono::seconds(5));
    holder.Begin();
    holder.ExecuteScript("LOCK TABLE tiers IN ACCESS EXCLUSIVE MODE");
    const auto run = first.Start();
    EndWaitingSession(holder);

    QString reportPath;
    // The report's path is needed as well, because the traces are read separately from the
    // messages.
    const auto [exitCode, report] = Desk::Finish(*run, &reportPath);
    const std::string shown = report.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exitCode, 1) << shown;
    // Exactly one: only the file being read fails, and b.csv does not meet the loss again.
    EXPECT_EQ(report.filter(QStringLiteral("La connexion au serveur de la base de données de référence a été perdue."))
                  .size(),
              1)
        << shown;
    const QStringList traces = ReportTraces(reportPath);
    EXPECT_FALSE(traces.filter(QStringLiteral("Connection.")).isEmpty())
        << traces.join(QLatin1Char('\n')).toStdString();
    // The failed file keeps its name, which leaves it to the next run, and has no Xml file, not
    // even a partial one.
    EXPECT_EQ(FileNames(first.csvDir), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b_conv.csv")})) << shown;
    EXPECT_EQ(FileNames(first.Home() + QStringLiteral("/Xml")), QStringList{QStringLiteral("b.xml")});

    const auto [again, againReport] = first.Convert();
    EXPECT_EQ(again, 0) << againReport.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FileNames(first.csvDir), (QStringList{QStringLiteral("a_conv.csv"), QStringLiteral("b_conv.csv")}));
    // F2 is the last invoice of a.csv, so its presence shows that the second run did not stop
    // after the first.
    EXPECT_TRUE(ReadFile(first.Home() + QStringLiteral("/Xml/a.xml")).contains("F2"));
}

// Lost while a file adds its new suppliers: those added before stay, once.
TEST_F(TwoDesks, ConnectionLostWhileAddingSuppliersKeepsThoseAddedOnce)
{
    QStringList lines{kAmexHeader};
    for (int i = 0; i < 5; ++i)
        lines.append(AmexLine()
                         .Set(AmexColumn::Numero, "AX0042")
                         .Set(AmexColumn::Fournisseur, QStringLiteral("Nouveau %1").arg(i))
                         .Set(AmexColumn::NumFacture, QStringLiteral("F%1").arg(i))
                         .Set(AmexColumn::Siret, "41235678900027")
                         .Text());
    first.Write(QStringLiteral("a.csv"), CsvBytes(lines));
    // Another desk adding the third one: the desk's insert of it waits for that transaction.
    PgDatabase holder(server.Connexion(), std::chrono::seconds(5));
    holder.Begin();
    // Left uncommitted, the row is invisible to the desk, which finds the supplier missing and
    // tries to add it. PostgreSQL then makes that insert wait until it is known whether this one
    // stays.
    holder.ExecuteScript("INSERT INTO tiers (ts_type, ts_nom) VALUES (24, 'Nouveau 2')");
    const auto run = first.Start();
    EndWaitingSession(holder);
    const auto [exitCode, report] = Desk::Finish(*run);
    const std::string shown = report.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exitCode, 1) << shown;
    EXPECT_TRUE(report.contains(QStringLiteral("[ERREUR] La connexion au serveur de la base de données de référence "
                                               "a été perdue. (Ligne dans Csv: 4) (10)")))
        << shown;
    EXPECT_EQ(FileNames(first.csvDir), QStringList{QStringLiteral("a.csv")});
    EXPECT_TRUE(FileNames(first.Home() + QStringLiteral("/Xml")).isEmpty());
    // Lists the names in order, so a supplier added twice would appear twice instead of being
    // hidden by a count.
    const QString suppliers = QStringLiteral("SELECT string_agg(ts_nom, ', ' ORDER BY ts_nom) FROM tiers "
                                             "WHERE ts_type = 24 AND ts_nom LIKE 'Nouveau %'");
    // The first two were kept despite the failure of the file. "Nouveau 2" is in neither form: the
    // holder rolled its row back and the desk's session ended before its own insert.
    EXPECT_EQ(server.Value(suppliers), QStringLiteral("Nouveau 0, Nouveau 1"));

    const auto [again, againReport] = first.Convert();
    // Three of the five remain to be added; the two kept from the first run are found, not added
    // again.
    EXPECT_EQ(againReport.count(kAdded), 3) << againReport.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server.Value(suppliers), QStringLiteral("Nouveau 0, Nouveau 1, Nouveau 2, Nouveau 3, Nouveau 4"));
}

struct StartCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* connexion; // %1: a folder where no server listens
    const char* message;
};

// GoogleTest finds this function through the type's namespace and uses it to print the parameter;
// without it a failure would show raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

// Needs no server, hence a fixture of its own instead of TwoDesks.
class DeskThatCannotStart : public ::testing::TestWithParam<StartCase>
{};

TEST_P(DeskThatCannotStart, SaysWhyAndConvertsNothing)
{
    QTemporaryDir home;
    // An empty folder given as host: a host that starts with "/" is taken by libpq as the folder
    // of a Unix socket. None is there, so the connection fails at once, without any network.
    QTemporaryDir noServer;
    const QString csvDir = home.filePath(QStringLiteral("csv"));
    QDir().mkpath(csvDir);
    // A valid statement, so that only the failed start can explain why it is not converted.
    WriteFile(csvDir + QStringLiteral("/releve.csv"), AmexStatement({QStringLiteral("F1")}));
    WriteFile(home.filePath(QStringLiteral("pivaro.ini")),
              "[ReferentielPartage]\nConnexion=" + QString::fromUtf8(GetParam().connexion).arg(noServer.path()).toUtf8()
                  + "\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIVARO_HOME"), home.path());
    env.insert(QStringLiteral("PIVARO_CONSOLE"), QStringLiteral("1"));
    const Outcome run = RunProgram(QStringLiteral(PIVARO_BINARY_DIR "/pivaro"), {QStringLiteral("/c"), csvDir}, env);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().message))) << run.err.toStdString();
    // The start may stop at either of two places in Program.Main, and both are accepted.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Program.Main (line 90)"))
                || run.err.contains("Program.Main (line 84)"))
        << run.err.toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList{QStringLiteral("releve.csv")});
    // A desk set to use a shared reference must not fall back on a local database: its conversions
    // would then use other data than the other desks.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("pivaro.mdb"))));
}

// The last argument names each test after its case, ending in "/Refused" or "/Password" instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Settings, DeskThatCannotStart,
                         ::testing::Values(StartCase{"Refused", "host=%1 dbname=pivaro", "refuse la connexion"},
                                           StartCase{"Password", "host=%1 dbname=pivaro password=secret",
                                                     "pivaro.ini contient un mot de passe"}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pivaro

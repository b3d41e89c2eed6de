// Runs the real program in console mode on folders of statements.
#include "app/EndToEndFixture.h"
#include "common/CasePrinter.h"
#include "common/XmlCheck.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/types.h>
#endif

using namespace pivaro;
using namespace pivaro::testing;

namespace {

// Each test starts the program as a child process on the fixture's home and csvDir folders, then
// judges it by what it leaves: exit code, stderr, the report path on stdout, report messages, file
// names and stored parameters. The expected exit codes are 0 when everything was converted or
// nothing was left to do, 1 when a statement failed or the run was interrupted, and 2 when the run
// could not start. Tests that predict a report's name ask today.Changed() once the run is over,
// because that name depends on the day. The reference database is opened through the shared
// connection only before or after a run, and disconnected again.
const QString kUsage = QStringLiteral("UTILISATION : pivaro [/a | /c csv_path]");

TEST_F(EndToEndTest, ConvertsAFolderThenFindsNothingNew)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1"), QStringLiteral("F2")}));
    Write(QStringLiteral("bnp.csv"), BnpStatement(QStringLiteral("K1")));

    // The added slash matters further down: LastCsvDir is expected without it.
    const Outcome first = Pivaro({QStringLiteral("/c"), csvDir + QLatin1Char('/')});
    // This has to be asked after the run: if the day changed meanwhile, TodayReport(1) may name
    // another file than the one written. GTEST_SKIP returns, so no check below is reached.
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Equality, not a search: any other text on stdout fails here.
    EXPECT_EQ(first.out, TodayReport(1) + QLatin1Char('\n')); // the report's path instead of a viewer
    EXPECT_EQ(ReportMessages(ReportOf(first)).last(),
              QStringLiteral("[INFO] Conversion terminée avec succès. 2 fichiers convertis."));
    const QString xmlDir = home + QStringLiteral("/Xml");
    EXPECT_EQ(FileNames(xmlDir), QStringList({QStringLiteral("amex.xml"), QStringLiteral("bnp.xml")}));
    for (const QString& name : FileNames(xmlDir))
        ExpectValidPesFile(xmlDir + QLatin1Char('/') + name);
    // The suffix is what the second run depends on. The folder still holds two CSV files, but both
    // are marked as converted.
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex_conv.csv"), QStringLiteral("bnp_conv.csv")}));
    // Without its final separator; on Windows, with the backslashes it was given.
    const QString shown = QDir::toNativeSeparators(csvDir);
    EXPECT_EQ(Param(QStringLiteral("LastCsvDir")), shown);

#ifdef _WIN32
    const Outcome second = Pivaro({QStringLiteral("/c=") + csvDir}); // "-c" is Linux's only
#else
    // The switch and its folder form one argument here, where the first run gave them as two.
    const Outcome second = Pivaro({QStringLiteral("-c=") + csvDir});
#endif
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // A second run on the same day takes the next number, so the first report is not overwritten.
    EXPECT_EQ(ReportOf(second), TodayReport(2));
    // The whole list is compared, so these two lines must be the only messages of a run with
    // nothing to do.
    EXPECT_EQ(ReportMessages(ReportOf(second)),
              QStringList({QStringLiteral("[INFO] Recherche des fichiers CSV du dossier ") + shown
                               + QStringLiteral(" à convertir."),
                           QStringLiteral("[INFO] Aucun nouveau fichier à convertir. Traitement terminé.")}));
}

// One good statement, one whose supplier is unknown and one in an unknown format. The failures do
// not end the run: the last message counts all three files, and the exit code is 1 although one
// was converted.
TEST_F(EndToEndTest, SomeFilesFailedExitsWithOne)
{
    Write(QStringLiteral("1-bon.csv"), AmexStatement({QStringLiteral("F1")}));
    Write(QStringLiteral("2-fournisseur.csv"),
          AmexStatement({QStringLiteral("F2")}, QStringLiteral("Quincaillerie Moderne")));
    Write(QStringLiteral("3-inconnu.csv"), UnknownStatement());

    const Outcome run = Pivaro({QStringLiteral("/C"), csvDir});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] Fournisseur Quincaillerie Moderne manquant.")));
    // filter keeps the messages that contain the text, so exactly one may carry this number. The
    // supplier message above is matched whole and has none.
    EXPECT_EQ(messages.filter(QStringLiteral("(515)")).size(), 1);
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 3."));
    // Only the converted statement takes the suffix. The two others keep their names, so a later
    // run can pick them up again.
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("1-bon_conv.csv"), QStringLiteral("2-fournisseur.csv"),
                                              QStringLiteral("3-inconnu.csv")}));
    // The missing supplier is now in the reference data, waiting to be completed.
    Connection::Shared().Connect(home + QStringLiteral("/pivaro.mdb"));
    // The statement writes this name with capitals, and the lower-case key must find it too. Being
    // an EXPECT, a failure here still lets Disconnect run.
    EXPECT_NE(Connection::Shared().GetFournisseur(QStringLiteral("quincaillerie moderne")), nullptr);
    Connection::Shared().Disconnect();
}

// One command line and what it must produce. The name becomes part of the test's name, so
// GoogleTest needs it unique and made of letters and digits. The other texts are UTF-8 and go
// through fill before use.
struct CommandLineCase
{
    const char* name;
    std::vector<const char*> arguments; // "{dir}" stands for the statements folder, "{home}" for the program folder
    int exitCode;
    const char* stderrHolds; // empty: nothing at all on stderr
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class CommandLineTest : public EndToEndTest, public ::testing::WithParamInterface<CommandLineCase>
{};

// No statement is written, so the cases that expect 0 are runs that find nothing to convert.
// Arguments and expected message go through the same fill, which makes a path in the message match
// the path that was given.
TEST_P(CommandLineTest, ExitCodeAndMessage)
{
    // A "/" after a folder is the system's separator: Windows reads a "/" as a switch.
    const auto fill = [&](const char* text) {
        const QString sep = QDir::separator();
        // The order of the replacements counts: once "{dir}" is replaced, "{dir}/" can no longer
        // be found and its slash would stay. On Windows "{home}/absent" first becomes
        // "{home}\absent", then the full path.
        return QString::fromUtf8(text)
            .replace(QStringLiteral("{dir}/"), QStringLiteral("{dir}") + sep)
            .replace(QStringLiteral("{home}/"), QStringLiteral("{home}") + sep)
            .replace(QStringLiteral("{dir}"), QDir::toNativeSeparators(csvDir))
            .replace(QStringLiteral("{home}"), QDir::toNativeSeparators(home));
    };
    QStringList arguments;
    for (const char* a : GetParam().arguments) {
#ifdef _WIN32
        // One such argument skips the whole case before the program is started, as with the third
        // argument of ConversionTwice.
        if (a[0] == '-')
            GTEST_SKIP() << "switches written with '-' come from Linux's argv; Windows reads its command line";
#endif
        arguments.append(fill(a));
    }
    const Outcome run = Pivaro(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err.toStdString();
    const QString expected = fill(GetParam().stderrHolds);
    // Every string contains the empty string, so an empty expectation needs its own exact
    // comparison; contains would accept any error text.
    if (expected.isEmpty())
        EXPECT_EQ(run.err, QString());
    else
        EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();
    // A run that could not start has no report, so no path may be printed.
    if (GetParam().exitCode == 2) {
        EXPECT_EQ(run.out, QString());
    }
}

// The cases fix how switches combine. A repeated switch gives the usage text, but /a beside /c
// opens the administration. An unknown switch is an error alone and ignored beside a valid /c.
// "/c" with no value gives the usage text, while "/c=" is an empty folder name, hence the two
// spaces in its message. Quotes around a folder and its final separator are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"NoArgument", {}, 2, "Le menu principal nécessite un affichage graphique"},
        CommandLineCase{"OnlyBlanks", {"  "}, 2, "Le menu principal nécessite un affichage graphique"},
        // Only blanks make an empty command line; a tab is text that names no switch.
        CommandLineCase{"OnlyATab", {"\t"}, 2, "UTILISATION : pivaro [/a | /c csv_path]"},
        CommandLineCase{"Administration", {"/a"}, 2, "La fenêtre d'administration nécessite un affichage"},
        CommandLineCase{"AdministrationUpperCase", {"-A"}, 2, "La fenêtre d'administration nécessite"},
        CommandLineCase{
            "AdministrationWinsOverConversion", {"/c", "{dir}", "/a"}, 2, "La fenêtre d'administration nécessite"},
        CommandLineCase{"AdministrationTwice", {"/a", "/A"}, 2, "UTILISATION : pivaro [/a | /c csv_path]"},
        CommandLineCase{"ConversionTwice", {"/c", "{dir}", "-c={dir}"}, 2, "UTILISATION : pivaro [/a | /c csv_path]"},
        CommandLineCase{"BareFolder", {"{dir}"}, 2, "UTILISATION : pivaro [/a | /c csv_path]"},
        CommandLineCase{"UnknownSwitch", {"/x"}, 2, "UTILISATION : pivaro [/a | /c csv_path]"},
        CommandLineCase{"UnknownDashSwitch", {"-x"}, 2, "UTILISATION : pivaro [/a | /c csv_path]"},
        CommandLineCase{"ConversionWithoutFolder", {"/c"}, 2, "UTILISATION : pivaro [/a | /c csv_path]"},
        CommandLineCase{"MissingFolder", {"/c", "{home}/absent"}, 2, "Le dossier {home}/absent n'existe pas."},
        CommandLineCase{"EmptyFolderValue", {"/c="}, 2, "Le dossier  n'existe pas."},
        CommandLineCase{"FileNotFolder", {"/c", "{home}/pivaro.mdb"}, 2, "Le dossier {home}/pivaro.mdb n'existe pas."},
        CommandLineCase{"QuotedFolderWithFinalSeparator", {"/c", "\"{dir}/\""}, 0, ""},
        CommandLineCase{"OtherParametersIgnored", {"/v", "/c", "{dir}"}, 0, ""}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

// With the database gone, a command line that is wrong in itself must still get the usage text,
// not a database error.
TEST_F(EndToEndTest, UsageComesBeforeTheDatabaseIsOpened)
{
    QFile::remove(home + QStringLiteral("/pivaro.mdb"));
    const Outcome run = Pivaro({QStringLiteral("/a"), QStringLiteral("/a")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(kUsage)) << run.err.toStdString();
    // This is the trace line that a missing database produces in the next test; its absence shows
    // the run never got that far.
    EXPECT_FALSE(run.err.contains(QStringLiteral("Program.Main"))) << run.err.toStdString();
}

TEST_F(EndToEndTest, MissingDatabaseIsShownWithItsTrace)
{
    QFile::remove(home + QStringLiteral("/pivaro.mdb"));
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 2);
    // The line number is part of the expected text and is compared literally, as are the four
    // spaces before it.
    EXPECT_TRUE(run.err.contains(QStringLiteral("    Program.Main (line 90)\n"))) << run.err.toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    // SQLite can create a missing file when it opens it. An empty one left here would make the
    // next run find a database where there is none.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/pivaro.mdb"))); // not made by the attempt
}

TEST_F(EndToEndTest, RunThatCannotStartIsShownAndNothingIsStored)
{
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Logs")));
    // Numbers 1 to 998 are free, yet the run must fail: numbering goes on from the highest report
    // of the day and does not fill gaps.
    WriteFile(TodayReport(999), "dernier rapport");
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    // After midnight the new day would have no report 999, and the run could start normally.
    if (today.Changed())
        GTEST_SKIP() << kCrossedMidnight;
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("999"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("    Program.Main (line 260)\n    Program.Convert (line 90)\n")))
        << run.err.toStdString();
    EXPECT_EQ(run.out, QString()); // no viewer
    // The folder must not be remembered by a run that never started.
    EXPECT_EQ(Param(QStringLiteral("LastCsvDir")), QStringLiteral("<absent>"));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
}

TEST_F(EndToEndTest, ParametersChooseTheOutputFolderAndTheSuffix)
{
    Connection::Shared().Connect(home + QStringLiteral("/pivaro.mdb"));
    Connection::Shared().SetParam(QStringLiteral("XmlFolder"), home + QStringLiteral("/PES"));
    Connection::Shared().SetParam(QStringLiteral("CsvSuffix"), QStringLiteral("_fait"));
    // Disconnected before the program starts, so that the test does not hold the database the
    // program is about to open.
    Connection::Shared().Disconnect();
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The test never creates this folder, so the program has to make it.
    EXPECT_EQ(FileNames(home + QStringLiteral("/PES")), QStringList({QStringLiteral("amex.xml")}));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex_fait.csv")}));
}

} // namespace

#ifndef _WIN32
namespace {

// Both signals are tried in turn on the same home folder. The database and the Logs folder carry
// over from the first pass to the second, while the statements and PES files are made anew.
TEST_F(EndToEndTest, TerminationRequestsStopTheRunBetweenTwoLinesAndExitWithOne)
{
    // Many statements, so that the request comes while the run is under way whatever the machine's speed.
    constexpr int kFiles = 60;
    // Zero padding makes name order the same as number order: name(7, "csv") is r007.csv, r000
    // comes first and r059 last.
    const auto name = [](int i, const char* extension) {
        return QStringLiteral("r%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(QLatin1String(extension));
    };
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGINT");
        // Each file of each run another statement, which the register lets through.
        std::vector<QByteArray> statements;
        for (int file = 0; file < kFiles; ++file) {
            QStringList invoices;
            // The signal number and the file number keep invoices distinct across files and
            // passes: with SIGTERM as 15, file 3 and i = 7 give F15-3-7.
            for (int i = 0; i < 2000; ++i)
                invoices.append(QStringLiteral("F%1-%2-%3").arg(signalNumber).arg(file).arg(i));
            statements.push_back(AmexStatement(invoices));
        }
        // The first pass leaves renamed statements and PES files behind, which would upset the
        // counts below.
        QDir(csvDir).removeRecursively();
        QDir(home + QStringLiteral("/Xml")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(csvDir));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Xml")));
        for (int i = 0; i < kFiles; ++i)
            Write(name(i, "csv"), statements[i]);
        // This belongs to the last statement, r059, which the run should not reach before it is
        // stopped. Its content shows later whether it was touched.
        const QString earlier = home + QStringLiteral("/Xml/") + name(kFiles - 1, "xml");
        WriteFile(earlier, "PES d'une conversion précédente");
        // Logs is not cleared between passes, so the second run of the day writes report 2.
        const QString report = TodayReport(signalNumber == SIGTERM ? 1 : 2);
        const std::unique_ptr<QProcess> run = Start({QStringLiteral("/c"), csvDir});
        // The request comes once the first statement is converted.
        QElapsedTimer clock;
        clock.start();
        // Start does not wait for the end, so the report is polled while the program writes it.
        // The wait is bounded: after 30 seconds the signal is sent anyway.
        while (!ReadFile(report).contains("r000.csv converti.") && clock.elapsed() < 30000)
            QThread::msleep(2);
        ASSERT_EQ(::kill(static_cast<pid_t>(run->processId()), signalNumber), 0);
        ASSERT_TRUE(run->waitForFinished(60000));
        // Asked only once the process has ended, so a skip leaves no program running behind the
        // test.
        if (today.Changed())
            GTEST_SKIP() << kCrossedMidnight;
        // A process killed by the signal's default action would give CrashExit. NormalExit shows
        // that the program handled the request and ended by itself.
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->exitCode(), 1);
        // Each statement is converted whole, with its PES file, or left as it was; the last one's
        // earlier PES file stays.
        int converted = 0;
        for (int i = 0; i < kFiles; ++i) {
            const bool renamed =
                QFileInfo::exists(csvDir + QStringLiteral("/r%1_conv.csv").arg(i, 3, 10, QLatin1Char('0')));
            // The two must differ, so exactly one of r012_conv.csv and r012.csv exists: a
            // statement is neither lost nor present twice.
            EXPECT_NE(renamed, QFileInfo::exists(csvDir + QLatin1Char('/') + name(i, "csv"))) << i;
            // The last statement is left out because its earlier PES file exists without any
            // conversion.
            if (i < kFiles - 1) {
                EXPECT_EQ(renamed, QFileInfo::exists(home + QStringLiteral("/Xml/") + name(i, "xml"))) << i;
            }
            converted += renamed ? 1 : 0;
        }
        EXPECT_GE(converted, 1);
        // If every file was converted, the request came too late and the test would prove nothing
        // about stopping.
        EXPECT_LT(converted, kFiles);
        EXPECT_EQ(ReadFile(earlier), QByteArray("PES d'une conversion précédente"));
        // The extra one is the earlier r059.xml: 12 converted statements make 13 files. A partial
        // file left beside them would break the count.
        EXPECT_EQ(QDir(home + QStringLiteral("/Xml")).entryList(QDir::Files).size(), converted + 1);
        const QStringList messages = ReportMessages(report);
        EXPECT_TRUE(messages.contains(
            QStringLiteral("[ERREUR] La conversion a été arrêtée à la demande de l'utilisateur. (519)")))
            << messages.join('\n').toStdString();
        EXPECT_EQ(messages.filter(QStringLiteral("[INFO] Fichiers convertis avant l'arrêt : r000.csv")).size(), 1);
        // The total is all 60 files found, including those the run never reached.
        EXPECT_EQ(messages.last(),
                  QStringLiteral("[ATTENTION] Des erreurs sont survenues. %1 fichier(s) converti(s) sur %2.")
                      .arg(converted)
                      .arg(kFiles));
    }
}

} // namespace
#endif

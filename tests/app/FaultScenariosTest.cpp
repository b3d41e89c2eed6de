// The faults a scheduled run meets, on the real program: a folder it may not
// write, a full disk, a reference database that another program holds, a run
// killed on its way. Each leaves the user's files as the next run needs them.
#include "app/EndToEndFixture.h"
#include "base/Windows1252.h"
#include "common/CasePrinter.h"
#include "common/ErrorExpectations.h"
#include "common/XmlCheck.h"
#include "log/ReportFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace pivaro;
using namespace pivaro::testing;

namespace {

// Read and search rights with no write bit for owner, group or others: entries can be listed and
// opened, but none can be created, renamed or removed in a folder that carries them.
constexpr auto kEveryone = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                           | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// F0000 … from `first` on: the statements of other invoices are other statements.
QStringList Invoices(int count, int first = 0)
{
    QStringList numbers;
    for (int i = first; i < first + count; ++i)
        numbers.append(QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0')));
    return numbers;
}

// Hidden entries are listed too, so a temporary file left under a dotted name shows up in a
// comparison. A folder that does not exist gives an empty list as well, which is why the callers
// make it first.
QStringList AllFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

using FaultScenario = EndToEndTest;

TEST_F(FaultScenario, ReadOnlyXmlFolderFailsTheFileAndKeepsItsName)
{
    const Confinement user = UnprivilegedUser();
    if (!user.unavailable.isEmpty())
        GTEST_SKIP() << user.unavailable.toStdString();
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    const QString xmlDir = home + QStringLiteral("/Xml");
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    GiveToUnprivilegedUser(home);
    ASSERT_TRUE(QFile::setPermissions(xmlDir, kEveryone));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, user);
    QFile::setPermissions(xmlDir, kEveryone | QFileDevice::WriteOwner);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(
        messages.contains(QStringLiteral("[ERREUR] ")
                          + FileFailure("Impossible d'écrire le fichier", xmlDir + QStringLiteral("/amex.xml"), 70)
                          + QStringLiteral(" (70)")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    EXPECT_EQ(AllFiles(xmlDir), QStringList());
}

// A statement that cannot take its converted name: its PES file is whole and
// stays, the statement is converted again next time, and the report says why
// in words; nothing reaches the console but the program's own lines.
struct UnrenamedCase
{
    const char* name;
    int baseLength; // of the statement's name, without ".csv"
    bool readOnlyFolder;
    const char* cause;
    int number;
};
void PrintTo(const UnrenamedCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class UnrenamedStatement : public EndToEndTest, public ::testing::WithParamInterface<UnrenamedCase>
{};

TEST_P(UnrenamedStatement, KeepsItsPesFileAndSaysWhyInWords)
{
    const UnrenamedCase& c = GetParam();
    Confinement user;
    if (c.readOnlyFolder) {
        user = UnprivilegedUser();
        if (!user.unavailable.isEmpty())
            GTEST_SKIP() << user.unavailable.toStdString();
    }
#ifdef _WIN32
    if (c.baseLength)
        GTEST_SKIP() << "Windows limits the whole path, not one name, and says so differently";
#endif
    const QString base = c.baseLength ? QString(c.baseLength, QLatin1Char('r')) : QStringLiteral("releve");
    const QString name = base + QStringLiteral(".csv");
    Write(name, AmexStatement({QStringLiteral("F1")}));
    if (c.readOnlyFolder) {
        GiveToUnprivilegedUser(home);
        ASSERT_TRUE(QFile::setPermissions(csvDir, kEveryone));
    }

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, user);
    QFile::setPermissions(csvDir, kEveryone | QFileDevice::WriteOwner);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    const QString xml = home + QStringLiteral("/Xml/") + base + QStringLiteral(".xml");
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] ") + name + QStringLiteral(" ne peut pas être renommé en ")
                                  + base + QStringLiteral("_conv.csv (") + QString::fromUtf8(c.cause)
                                  + QStringLiteral(") : son fichier PES ") + QDir::toNativeSeparators(xml)
                                  + QStringLiteral(" est écrit, il sera converti à nouveau à la prochaine exécution. (")
                                  + QString::number(c.number) + QLatin1Char(')')))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    EXPECT_EQ(FileNames(csvDir), QStringList({name}));
    ExpectValidPesFile(xml);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnrenamedStatement,
    ::testing::Values(UnrenamedCase{"ReadOnlyFolder", 0, true, "dossier en lecture seule", 70},
                      // 251 characters: the converted name has 256, one more than a name may hold.
                      UnrenamedCase{"NameTooLong", 247, false, "nom trop long pour le système de fichiers", 75}),
    [](const ::testing::TestParamInfo<UnrenamedCase>& info) { return std::string(info.param.name); });

// The PES file's final name taken by a folder: its commit fails, so the
// statement fails and keeps its name, and the folder is left as it was.
TEST_F(FaultScenario, PesFileWhoseNameIsAFolderFailsTheStatement)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    const QString taken = home + QStringLiteral("/Xml/amex.xml");
    ASSERT_TRUE(QDir().mkpath(taken));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(messages.filter(QStringLiteral("[ERREUR] ")).size() == 1) << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    EXPECT_TRUE(QFileInfo(taken).isDir());
    EXPECT_EQ(AllFiles(home + QStringLiteral("/Xml")), QStringList());
}

// The reports' folder closed to the user: the run cannot start, and says where it cannot write.
TEST_F(FaultScenario, ReadOnlyLogsFolderNamesTheReportThatCannotBeWritten)
{
    const Confinement user = UnprivilegedUser();
    if (!user.unavailable.isEmpty())
        GTEST_SKIP() << user.unavailable.toStdString();
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    const QString logs = home + QStringLiteral("/Logs");
    ASSERT_TRUE(QDir().mkpath(logs));
    GiveToUnprivilegedUser(home);
    ASSERT_TRUE(QFile::setPermissions(logs, kEveryone));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, user);
    QFile::setPermissions(logs, kEveryone | QFileDevice::WriteOwner);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("pivaro: ERREUR : Impossible d'écrire le fichier ") + logs
                                 + QStringLiteral("/RAPPORT_")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral(" : Permission refusée (70)\n"))) << run.err.toStdString();
    EXPECT_EQ(AllFiles(logs), QStringList());
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
}

// What stands where the reference database should be: the message says what
// it is and what to do.
struct DatabaseFileCase
{
    const char* name;
    QByteArray content; // empty: a folder
    const char* message;
};
void PrintTo(const DatabaseFileCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class DatabaseInPlace : public EndToEndTest, public ::testing::WithParamInterface<DatabaseFileCase>
{};

TEST_P(DatabaseInPlace, IsSaidInWordsAndLeftAsItIs)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    const QString file = home + QStringLiteral("/pivaro.mdb");
    ASSERT_TRUE(QFile::remove(file));
    if (GetParam().content.isEmpty())
        ASSERT_TRUE(QDir().mkdir(file));
    else
        WriteFile(file, GetParam().content);

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().message).arg(QDir::toNativeSeparators(file))))
        << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    if (!GetParam().content.isEmpty()) {
        EXPECT_EQ(ReadFile(file), GetParam().content);
    }
}

// The start of an Access 2000 file: a page of the Jet engine.
QByteArray JetDatabase()
{
    QByteArray page(4096, '\0');
    page.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    return page;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseInPlace,
    ::testing::Values(DatabaseFileCase{"AccessDatabase", JetDatabase(),
                                       "Le fichier %1 est une base de données Access, celle d'un programme précédent : "
                                       "pivaro a besoin d'un nouveau référentiel. Mettez cette base de côté, créez-en "
                                       "une nouvelle avec pivaro-initdb, puis saisissez à nouveau les tiers ou "
                                       "recopiez-les depuis l'ancienne base. (26)"},
                      DatabaseFileCase{"Folder", QByteArray(),
                                       "La base de données %1 ne peut pas être ouverte : c'est un dossier, pas un "
                                       "fichier. (75)"}),
    [](const ::testing::TestParamInfo<DatabaseFileCase>& info) { return std::string(info.param.name); });

TEST_F(FaultScenario, FullDiskFailsTheFileWithoutLeavingAPartialXml)
{
    const QString xmlDir = home + QStringLiteral("/Xml");
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    const QString listing = home + QStringLiteral("/left-on-the-disk.txt");
    const Confinement small = SmallFileSystem(xmlDir, 24, listing);
    if (!small.unavailable.isEmpty())
        GTEST_SKIP() << small.unavailable.toStdString();
    Write(QStringLiteral("a-petit.csv"), AmexStatement({QStringLiteral("F1")}));
    Write(QStringLiteral("b-grand.csv"), AmexStatement(Invoices(300)));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, small);
    ASSERT_NE(run.exitCode, 77) << "no tmpfs could be mounted: " << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(messages.contains(QStringLiteral("[INFO] Fichier a-petit.csv converti.")));
    EXPECT_TRUE(
        messages.contains(QStringLiteral("[ERREUR] ")
                          + FileFailure("Impossible d'écrire le fichier", xmlDir + QStringLiteral("/b-grand.xml"), 61)
                          + QStringLiteral(" (61)")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a-petit_conv.csv"), QStringLiteral("b-grand.csv")}));
    EXPECT_EQ(QString::fromUtf8(ReadFile(listing)), QStringLiteral("a-petit.xml\n"));
}

// A PES file smaller than one piece meets the full disk at its single write,
// just before it is committed.
TEST_F(FaultScenario, SmallPesFileOnAFullDiskFailsTheFileWithoutAShortXml)
{
    const QString xmlDir = home + QStringLiteral("/Xml");
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    const QString listing = home + QStringLiteral("/left-on-the-disk.txt");
    const Confinement small = SmallFileSystem(xmlDir, 12, listing);
    if (!small.unavailable.isEmpty())
        GTEST_SKIP() << small.unavailable.toStdString();
    // About 8 KB of PES each: the second finds one free page.
    Write(QStringLiteral("a.csv"), AmexStatement(Invoices(5)));
    Write(QStringLiteral("b.csv"), AmexStatement(Invoices(5, 5)));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, small);
    ASSERT_NE(run.exitCode, 77) << "no tmpfs could be mounted: " << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(messages.contains(QStringLiteral("[INFO] Fichier a.csv converti.")));
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] ")
                                  + FileFailure("Impossible d'écrire le fichier", xmlDir + QStringLiteral("/b.xml"), 61)
                                  + QStringLiteral(" (61)")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("a_conv.csv"), QStringLiteral("b.csv")}));
    EXPECT_EQ(QString::fromUtf8(ReadFile(listing)), QStringLiteral("a.xml\n"));
}

// The reports' disk has room for the report but not for the summary page: the
// statements are converted all the same, and the page's failure is a line of
// its own; no page, not even an empty one, is left.
TEST_F(FaultScenario, SummaryPageOnAFullDiskIsAnErrorLineOfItsOwn)
{
    const QString logs = home + QStringLiteral("/Logs");
    ASSERT_TRUE(QDir().mkpath(logs));
    const QString listing = home + QStringLiteral("/left-on-the-disk.txt");
    const QString copy = home + QStringLiteral("/copie-des-rapports");
    ASSERT_TRUE(QDir().mkpath(copy));
    const Confinement small = SmallFileSystem(logs, 16, listing, QString(), copy);
    if (!small.unavailable.isEmpty())
        GTEST_SKIP() << small.unavailable.toStdString();
    // A row per invoice on the page, a few lines in the report.
    Write(QStringLiteral("grand.csv"), AmexStatement(Invoices(400)));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, small);
    ASSERT_NE(run.exitCode, 77) << "no tmpfs could be mounted: " << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QString report = ReportOf(run);
    const QStringList messages = ReportMessages(copy + QLatin1Char('/') + QFileInfo(report).fileName());
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] Le récapitulatif ")
                                  + QDir::toNativeSeparators(ReportFiles::SummaryOf(report))
                                  + QStringLiteral(" n'a pas pu être écrit : Disque plein (61)")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(), QStringLiteral("[INFO] Conversion terminée avec succès. 1 fichiers convertis."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("grand_conv.csv")}));
    EXPECT_EQ(QString::fromUtf8(ReadFile(listing)), QFileInfo(report).fileName() + QLatin1Char('\n'));
}

// The reports' disk full from the start: the report cannot take a line. The
// message names it, and no empty report is left.
TEST_F(FaultScenario, ReportOnAFullDiskIsNamedAndNotLeftEmpty)
{
    const QString logs = home + QStringLiteral("/Logs");
    ASSERT_TRUE(QDir().mkpath(logs));
    const QString listing = home + QStringLiteral("/left-on-the-disk.txt");
    const Confinement full =
        SmallFileSystem(logs, 16, listing, QStringLiteral("dd if=/dev/zero of=\"$0/plein\" bs=4k 2>/dev/null"));
    if (!full.unavailable.isEmpty())
        GTEST_SKIP() << full.unavailable.toStdString();
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, full);
    ASSERT_NE(run.exitCode, 77) << "no tmpfs could be mounted: " << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("pivaro: ERREUR : Impossible d'écrire le fichier ")
                                 + QDir::toNativeSeparators(TodayReport(1)) + QStringLiteral(" : Disque plein (61)")))
        << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadFile(listing)), QStringLiteral("plein\n"));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
}

// The reference database's disk full when the run stores the folder it
// converted: the run went through, its report says so with a warning, and the
// report's path is printed as always.
// The reference's disk is full: the statement cannot get its row in the
// register, so it is not converted (no PES file, its name kept); the folder that
// cannot be stored either is a warning at the end of the run, not a failure of it.
TEST_F(FaultScenario, FolderThatCannotBeStoredIsAWarningAtTheEndOfTheRun)
{
    const QString base = home + QStringLiteral("/base");
    ASSERT_TRUE(QDir().mkpath(base));
    const QString original = home + QStringLiteral("/pivaro-original.mdb");
    ASSERT_TRUE(QFile::rename(home + QStringLiteral("/pivaro.mdb"), original));
    // The database seen through a link: its journal goes beside it, on the full disk.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/pivaro.mdb"), home + QStringLiteral("/pivaro.mdb")));
    const Confinement full = SmallFileSystem(base, 1024, QString(),
                                             QStringLiteral("cp \"%1\" \"$0/pivaro.mdb\" && "
                                                            "dd if=/dev/zero of=\"$0/plein\" bs=4k 2>/dev/null")
                                                 .arg(original));
    if (!full.unavailable.isEmpty())
        GTEST_SKIP() << full.unavailable.toStdString();
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, full);
    ASSERT_NE(run.exitCode, 77) << "no tmpfs could be mounted: " << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    ASSERT_FALSE(ReportOf(run).isEmpty()) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(
        messages.contains(QStringLiteral("[ERREUR] Le disque de la base de données de référence est plein. (13)")))
        << messages.join('\n').toStdString();
    EXPECT_TRUE(
        messages.contains(QStringLiteral("[ATTENTION] Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1.")))
        << messages.join('\n').toStdString();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(
        QStringLiteral("[ATTENTION] Le dossier converti n'a pas pu être retenu pour la prochaine conversion : ")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Xml/amex.xml")));
}

// Holds the lock for the whole length of the run, then checks that the program gave up before it
// touched a statement, made the output folder or announced a report.
TEST_F(FaultScenario, DatabaseLockedPastTheBusyTimeoutStopsBeforeAnyFile)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    sqlite3* other = nullptr; // another program that holds the reference database
    // Opened without the create flag, so a wrong path fails here and does not make an empty
    // database whose lock would hinder nobody.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db.File()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // EXCLUSIVE takes the lock at once. A plain BEGIN is deferred and locks nothing until the
    // first statement that reads or writes, so the run would meet no obstacle.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    // Released before the checks, so that a failed one cannot leave the database locked.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // 2 is the code of a run stopped as a whole; a run that goes through its files and fails on
    // some of them ends with 1, as in the full disk tests.
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    // 5 is SQLITE_BUSY, the code SQLite returns when another connection holds the lock.
    EXPECT_TRUE(run.err.contains(QStringLiteral("(5)"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Program.Main (line 90)"))) << run.err.toStdString();
    // Standard output carries the path of the report in the other tests; empty, it shows that the
    // run stopped before it had one to give.
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Xml")));
}

#ifndef _WIN32
TEST_F(FaultScenario, KilledInTheMiddleOfARunLeavesNoPartialXmlNorACsvRenamedWithoutItsXml)
{
    // Forty statements of 500 invoices make the run long enough to be caught between its first
    // conversion and its last.
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i)
        Write(QStringLiteral("releve%1.csv").arg(i, 2, 10, QLatin1Char('0')), AmexStatement(Invoices(500)));
    const std::unique_ptr<QProcess> process = Start({QStringLiteral("/c"), csvDir});
    ASSERT_TRUE(process->waitForStarted());

    // Killed once the run is under way: after its first converted file, while
    // it reads or writes the next ones.
    const QString report = TodayReport(1);
    QElapsedTimer waited;
    waited.start();
    // Polls the report every 2 ms, so the kill falls soon after the first conversion is written
    // down. The limit of 120 seconds keeps a stuck run from blocking the test.
    while (!ReadFile(report).contains("converti.") && process->state() == QProcess::Running
           && waited.elapsed() < 120000)
        QThread::msleep(2);
    ASSERT_EQ(process->state(), QProcess::Running) << "the run ended before it could be killed";
    ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
    // SIGKILL gives the program no chance to tidy up, but its end must still be awaited: the
    // folders are examined only once nothing can write to them.
    process->waitForFinished();

    const QString xmlDir = home + QStringLiteral("/Xml");
    int renamed = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QString base = QStringLiteral("releve%1").arg(i, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(base.toStdString());
        const bool converted = QFileInfo::exists(csvDir + QLatin1Char('/') + base + QStringLiteral("_conv.csv"));
        // The two names exclude each other: both present would mean a copy, none a lost statement.
        // Renaming in one step leaves exactly one, whenever the kill comes.
        EXPECT_NE(converted, QFileInfo::exists(csvDir + QLatin1Char('/') + base + QStringLiteral(".csv")));
        const QString xml = xmlDir + QLatin1Char('/') + base + QStringLiteral(".xml");
        // The rule holds in one direction only. A renamed statement must have its PES file, while
        // a PES file may stand beside a statement not yet renamed, if the kill fell between the
        // two steps.
        if (converted) {
            ++renamed;
            EXPECT_TRUE(QFileInfo::exists(xml)) << "a statement renamed without its PES file";
        }
        // Checked for statements not yet renamed too, since a PES file under its final name must
        // be whole even when the run had no time to finish with its statement.
        if (QFileInfo::exists(xml)) // complete, never cut short
            ExpectValidPesFile(xml);
    }
    // With this lower bound and the upper one below, the kill is known to have fallen inside the
    // run. With 0 or 40 statements renamed, the loop above would pass without having tested an
    // interruption.
    EXPECT_GE(renamed, 1);
    EXPECT_LT(renamed, kFiles) << "the run ended before it was killed";
}
#endif

// What a run killed while it wrote a PES file over an earlier one leaves: the
// earlier file kept aside, and the new one complete or not yet in place.
struct KeptAsideCase
{
    const char* name;
    // True stands for a kill after the new file took its name but before the earlier one was
    // removed; false for a kill between setting the earlier one aside and putting the new one in
    // its place.
    bool newFileInPlace;
};

class KeptAside : public EndToEndTest, public ::testing::WithParamInterface<KeptAsideCase>
{};

// No statement is written, so the repair must happen even when the run has nothing to convert.
// With both files present the new one wins and the one aside goes; with only the one aside, it
// gets its name back and the report says so.
TEST_P(KeptAside, NextRunLeavesNoFileAsideInTheXmlFolder)
{
    const QString xmlDir = home + QStringLiteral("/Xml");
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    // Plain words stand in for PES content: they are enough to tell which of the two files ended
    // up as mars.xml.
    WriteFile(xmlDir + QStringLiteral("/mars.xml.precedent"), "earlier");
    if (GetParam().newFileInPlace)
        WriteFile(xmlDir + QStringLiteral("/mars.xml"), "new");

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(AllFiles(xmlDir), QStringList({QStringLiteral("mars.xml")}));
    EXPECT_EQ(ReadFile(xmlDir + QStringLiteral("/mars.xml")), GetParam().newFileInPlace ? "new" : "earlier");
    // Compares presence with what the case expects, so the message is also required to be absent
    // when the new file was already in place and nothing was put back.
    EXPECT_EQ(
        ReportMessages(ReportOf(run))
            .contains(QStringLiteral(
                "[INFO] Le fichier PES mars.xml, mis de côté par une conversion interrompue, est remis en place.")),
        !GetParam().newFileInPlace);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptAside, ::testing::Values(KeptAsideCase{"NewFileInPlace", true}, KeptAsideCase{"EarlierFileOnly", false}),
    [](const ::testing::TestParamInfo<KeptAsideCase>& info) { return std::string(info.param.name); });

#ifdef PIVARO_FAILING_READ
// The disk fails in the middle of a statement: the rest is not taken for its end.
TEST_F(FaultScenario, ReadErrorInTheMiddleOfAStatementFailsTheFile)
{
    Write(QStringLiteral("abime.csv"), AmexStatement(Invoices(1000)));
    Write(QStringLiteral("bon.csv"), AmexStatement({QStringLiteral("F1")}));
    ASSERT_GT(QFileInfo(csvDir + QStringLiteral("/abime.csv")).size(), 2 * 65536);
    Confinement failing;
    failing.environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PIVARO_FAILING_READ));
    failing.environment.insert(QStringLiteral("PIVARO_TEST_FAILING_FILE"), QStringLiteral("abime.csv"));
    failing.environment.insert(QStringLiteral("PIVARO_TEST_FAILING_AT"), QStringLiteral("65536"));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, failing);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    EXPECT_TRUE(
        messages.contains(QStringLiteral("[ERREUR] ")
                          + FileFailure("Impossible de lire le fichier", csvDir + QStringLiteral("/abime.csv"), 75)
                          + QStringLiteral(" (75)")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("abime.csv"), QStringLiteral("bon_conv.csv")}));
    EXPECT_EQ(FileNames(home + QStringLiteral("/Xml")), QStringList({QStringLiteral("bon.xml")}));
}
#endif

#ifdef PIVARO_NO_HARD_LINKS
// A PES folder on a share without hard links: the earlier PES file is kept by
// a copy instead. A statement converted replaces it; one that fails leaves it
// as it was; nothing is left aside.
TEST_F(FaultScenario, WithoutHardLinksEarlierPesFilesAreKeptByACopy)
{
    const QString xmlDir = home + QStringLiteral("/Xml");
    ASSERT_TRUE(QDir().mkpath(xmlDir));
    WriteFile(xmlDir + QStringLiteral("/bon.xml"), "PES précédent de bon");
    WriteFile(xmlDir + QStringLiteral("/manque.xml"), "PES précédent de manque");
    Write(QStringLiteral("bon.csv"), AmexStatement({QStringLiteral("F1")}));
    Write(QStringLiteral("manque.csv"), AmexStatement({QStringLiteral("F2")}, QStringLiteral("Fournisseur inconnu")));
    Confinement noLinks;
    noLinks.environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PIVARO_NO_HARD_LINKS));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, noLinks);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    const QStringList messages = ReportMessages(ReportOf(run));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."))
        << messages.join('\n').toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("bon_conv.csv"), QStringLiteral("manque.csv")}));
    EXPECT_EQ(AllFiles(xmlDir), QStringList({QStringLiteral("bon.xml"), QStringLiteral("manque.xml")}));
    ExpectValidPesFile(xmlDir + QStringLiteral("/bon.xml"));
    EXPECT_EQ(ReadFile(xmlDir + QStringLiteral("/manque.xml")), QByteArray("PES précédent de manque"));
}
#endif

#ifdef PIVARO_SWAPPED_BEFORE_LOCK
// A statement replaced between its opening and its lock (another tool saving
// it through a temporary file): the lock holds the old file, not the one of
// that name. The run leaves the new one alone, under its name, for the next run.
TEST_F(FaultScenario, StatementReplacedBeforeItsLockIsLeftForTheNextRun)
{
    Write(QStringLiteral("releve.csv"), AmexStatement({QStringLiteral("F1")}));
    const QByteArray replacement = AmexStatement({QStringLiteral("F2"), QStringLiteral("F3")});
    WriteSettledFile(csvDir + QStringLiteral("/releve.csv.nouveau"), replacement);
    Confinement swapped;
    swapped.environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PIVARO_SWAPPED_BEFORE_LOCK));
    swapped.environment.insert(QStringLiteral("PIVARO_TEST_SWAPPED_FILE"), QStringLiteral("releve.csv"));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, swapped);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("releve.csv")}));
    EXPECT_EQ(ReadFile(csvDir + QStringLiteral("/releve.csv")), replacement);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Xml/releve.xml")));
}
#endif

#ifdef PIVARO_RACED_MKDIR
// Two runs that start at the same moment on a new program folder: the other
// run makes "Logs" and "Xml" between this run's test and its own mkdir.
struct RaceCase
{
    const char* name;
    const char* makes; // what the other run leaves under the folder's name
    int exitCode;
};
void PrintTo(const RaceCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class ConcurrentStart : public EndToEndTest, public ::testing::WithParamInterface<RaceCase>
{};

TEST_P(ConcurrentStart, OnlyANonFolderInTheWayFails)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    Confinement raced;
    raced.environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PIVARO_RACED_MKDIR));
    // Both folders are raced, so the one for the reports and the one for the PES files each have
    // to bear being made by someone else.
    raced.environment.insert(QStringLiteral("PIVARO_TEST_RACED_FOLDERS"), QStringLiteral("Logs:Xml"));
    raced.environment.insert(QStringLiteral("PIVARO_TEST_RACE_MAKES"), QString::fromUtf8(GetParam().makes));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, raced);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err.toStdString();
    if (GetParam().exitCode == 0) {
        // Losing the race to another folder is no error at all: not even a warning may reach
        // standard error.
        EXPECT_EQ(run.err, QString());
        EXPECT_EQ(FileNames(home + QStringLiteral("/Xml")), QStringList({QStringLiteral("amex.xml")}));
        EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex_conv.csv")}));
    } else {
        EXPECT_TRUE(run.err.contains(QStringLiteral("Ce fichier existe déjà (58)"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("LibFileUtils.CreateDir (line 80)"))) << run.err.toStdString();
        // The run stopped before the statement was converted, so it keeps its name for the next
        // one.
        EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    }
}

INSTANTIATE_TEST_SUITE_P(Others, ConcurrentStart,
                         ::testing::Values(RaceCase{"FolderMadeMeanwhile", "folder", 0},
                                           RaceCase{"FileMadeMeanwhile", "file", 2}),
                         [](const ::testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });
#endif

// A statement still being copied over a slow share: a third of it, a pause,
// then the rest, with the run started during the pause.
TEST_F(FaultScenario, StatementStillBeingCopiedIsConvertedWhole)
{
    const QByteArray whole = AmexStatement(Invoices(30));
    const QString path = csvDir + QStringLiteral("/copie.csv");
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    // The same index cuts both parts, so they join without gap or overlap: of 100 bytes, 33 are
    // written here and the 67 from index 33 on after the pause.
    copy.write(whole.left(whole.size() / 3));
    // QFile buffers its writes. Without the flush the run might find an empty file, not one cut in
    // the middle.
    copy.flush();
    const std::unique_ptr<QProcess> process = Start({QStringLiteral("/c"), csvDir});
    // Long enough for the run to start and find the file while it is still a third of its size.
    // The message checked below proves that it did so and waited.
    QThread::msleep(1500);
    copy.write(whole.mid(whole.size() / 3));
    copy.close();
    ASSERT_TRUE(process->waitForFinished(120000));

    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    // The program prints the path of its report on standard output; the trim takes off the line
    // end so that the path can be opened.
    const QString report = QString::fromLocal8Bit(process->readAllStandardOutput()).trimmed();
    const QStringList messages = ReportMessages(report);
    EXPECT_TRUE(messages.contains(
        QStringLiteral("[INFO] Le fichier copie.csv vient d'être modifié : attente de la fin de son écriture.")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(), QStringLiteral("[INFO] Conversion terminée avec succès. 1 fichiers convertis."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("copie_conv.csv")}));
    const QByteArray xml = ReadFile(home + QStringLiteral("/Xml/copie.xml"));
    // One element for each invoice. A run that had read only the first third would give fewer than
    // 30, even with well-formed XML.
    EXPECT_EQ(xml.count("<FactureIndiv>"), 30);
}

#ifndef _WIN32
// A scheduled run started from a desktop session that has ended: the display
// it names is gone, and the run goes on in the console.
TEST_F(FaultScenario, DisplayThatIsGoneFallsBackToTheConsole)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    Confinement stale;
    stale.environment.insert(QStringLiteral("PIVARO_CONSOLE"), QStringLiteral("0"));
    stale.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString()); // the system's own choice
    stale.environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4917"));
    // Emptied so that a Wayland session on the machine running the tests is not offered to the
    // program in place of the missing X display.
    stale.environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir}, stale);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The change of mode is announced on standard error, yet the exit code stays 0: a missing
    // display is not a failed run.
    EXPECT_TRUE(run.err.contains(QStringLiteral("mode console"))) << run.err.toStdString();
    EXPECT_EQ(ReportMessages(ReportOf(run)).last(),
              QStringLiteral("[INFO] Conversion terminée avec succès. 1 fichiers convertis."));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex_conv.csv")}));
}
#endif

// Runs started at once on one folder of statements (a scheduled run and a
// user's, several desks on a share): each statement is converted by exactly
// one of them, and every run's report says what that run did. A race, so
// each case is tried several times.
class RunsAtOnce : public EndToEndTest, public ::testing::WithParamInterface<int>
{};

TEST_P(RunsAtOnce, ConvertEachStatementExactlyOnce)
{
    constexpr int kStatements = 30;
    constexpr int kTrials = 10;
    const QString xmlDir = home + QStringLiteral("/Xml");
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // A new folder for each trial, as the statements of the one before are still there under
        // their "_conv" names.
        const QString folder = csvDir + QStringLiteral("/essai%1").arg(trial);
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList bases;
        for (int i = 0; i < kStatements; ++i) {
            // The trial number is part of the name because the trials share one Xml folder:
            // e0-releve00.xml and e1-releve00.xml stay apart, and a file from an earlier trial
            // cannot pass for one of this trial.
            bases.append(QStringLiteral("e%1-releve%2").arg(trial).arg(i, 2, 10, QLatin1Char('0')));
            // The base name is also the invoice number, which lets the check at the end tell that
            // a PES file was made from its own statement.
            WriteSettledFile(folder + QLatin1Char('/') + bases.last() + QStringLiteral(".csv"),
                             AmexStatement({bases.last()}));
        }

        std::vector<std::unique_ptr<QProcess>> runs;
        // Started without waiting for one another, so that they compete for the same statements;
        // the waits come in a second loop.
        for (int r = 0; r < GetParam(); ++r)
            runs.push_back(Start({QStringLiteral("/c"), folder}));
        QStringList converted; // by every run, as their reports say
        for (const std::unique_ptr<QProcess>& run : runs) {
            ASSERT_TRUE(run->waitForFinished(120000));
            const QString err = QString::fromLocal8Bit(run->readAllStandardError());
            EXPECT_EQ(run->exitCode(), 0) << err.toStdString();
            const QStringList messages = ReportMessages(QString::fromLocal8Bit(run->readAllStandardOutput()).trimmed());
            // Anchored at both ends, so it keeps the line written for each file and not the
            // closing "fichiers convertis." line.
            const QStringList mine =
                messages.filter(QRegularExpression(QStringLiteral("^\\[INFO\\] Fichier .* converti\\.$")));
            ASSERT_FALSE(messages.isEmpty());
            // A run that starts once the others are done finds nothing left.
            const QString nothingLeft = QStringLiteral("[INFO] Aucun nouveau fichier à convertir. Traitement terminé.");
            // Only a run with no conversion and the "nothing left" message is let off. Another run
            // must close with the count of its own conversions, even 0 if it saw statements but
            // the others took them.
            if (!mine.isEmpty() || messages.last() != nothingLeft) {
                EXPECT_EQ(
                    messages.last(),
                    QStringLiteral("[INFO] Conversion terminée avec succès. %1 fichiers convertis.").arg(mine.size()))
                    << messages.join('\n').toStdString();
            }
            converted += mine;
        }
        converted.sort();
        EXPECT_EQ(converted.size(), kStatements) << converted.join('\n').toStdString();
        // The total alone is not enough: 29 statements with one of them converted twice also give
        // 30 lines. Comparing with the set shows up the double.
        EXPECT_EQ(converted.size(), QSet<QString>(converted.begin(), converted.end()).size());
        for (const QString& base : bases) {
            EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + base + QStringLiteral("_conv.csv")))
                << base.toStdString();
            const QByteArray xml = ReadFile(xmlDir + QLatin1Char('/') + base + QStringLiteral(".xml"));
            // The quoted number shows whose content it is, and the closing tag at the very end
            // that nothing was cut off or added by two runs writing the same file.
            EXPECT_TRUE(xml.contains("\"" + base.toUtf8() + "\"") && xml.endsWith("</PESFacture>"))
                << base.toStdString() << " has no complete PES file";
        }
        // An earlier PES file set aside during a conversion must not outlive the runs, whichever
        // of them put it there.
        EXPECT_EQ(QDir(xmlDir).entryList({QStringLiteral("*.precedent")}, QDir::Files), QStringList());
    }
}

// Two runs give the plain contest; ten raise the chance that several reach the same statement at
// the same moment.
INSTANTIATE_TEST_SUITE_P(Runs, RunsAtOnce, ::testing::Values(2, 10),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// Bytes from outside (a supplier's name holding a line feed, as the reader
// keeps it; a file name holding one) cannot forge a line of the report.
TEST_F(FaultScenario, LineBreaksFromOutsideCannotForgeAReportLine)
{
#ifdef _WIN32
    GTEST_SKIP() << "a Windows file name cannot hold a line break";
#endif
    // After its line feed, the name has the shape of a genuine report line: time, tab, level, tab,
    // message. Written as it stands, it would read as a successful end of nine files.
    const QString forged = QStringLiteral("Quincaillerie\n12:00:00\t[INFO]      \tConversion terminée avec succès. "
                                          "9 fichiers convertis.");
    Write(QStringLiteral("fournisseur.csv"), AmexStatement({QStringLiteral("F1")}, forged));
    Write(QStringLiteral("saut\nde ligne.csv"), UnknownStatement());

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // Report lines end with CR LF, so after this split a CR or LF still inside a line can only be
    // a stray one. The time at the start of a line is looked for as well, in case the break came
    // through as a full CR LF.
    const QStringList lines = Windows1252::Decode(ReadFile(ReportOf(run))).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("12:00:00"))) << line.toStdString();
    }
    const QStringList messages = ReportMessages(ReportOf(run));
    // The line feed of the file name becomes a space, which keeps the message readable and on one
    // line.
    EXPECT_TRUE(messages.contains(QStringLiteral("[INFO] Détection du format de saut de ligne.csv")))
        << messages.join('\n').toStdString();
    // The tabs inside the name are kept: only line breaks are replaced, and the text stays behind
    // the real level of its own line.
    EXPECT_TRUE(messages.contains(QStringLiteral("[ERREUR] Fournisseur Quincaillerie 12:00:00\t[INFO]      \t"
                                                 "Conversion terminée avec succès. 9 fichiers convertis. manquant.")))
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 0 fichier(s) converti(s) sur 2."));
    // A trace still spans its own lines, each under the first.
    const QStringList traces = ReportTraces(ReportOf(run));
    ASSERT_FALSE(traces.isEmpty());
    // Guards the other side: breaks are replaced in names from outside, while a trace keeps its
    // own and is not flattened into one line.
    EXPECT_TRUE(traces.first().contains(QStringLiteral("\r\n"))) << traces.first().toStdString();
}

// The output folder parameter: empty means the default, a relative folder is
// taken in the program folder and made like any other.
struct XmlFolderCase
{
    const char* name;
    // Stored as the user would type it; "./PES" must lead to the same place as "PES".
    const char* parameter;
    const char* folder; // where the PES file goes, in the program folder
};
void PrintTo(const XmlFolderCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class XmlFolderParameter : public EndToEndTest, public ::testing::WithParamInterface<XmlFolderCase>
{};

TEST_P(XmlFolderParameter, PesFileGoesInTheProgramFolder)
{
    // Stored before the start, since the program reads its parameters in its own process. The
    // folders named by the cases are not made here, so the run has to create them, both levels of
    // "Sortie/PES" included.
    StoreParam(QStringLiteral("XmlFolder"), QString::fromUtf8(GetParam().parameter));
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    EXPECT_EQ(FileNames(home + QLatin1Char('/') + QString::fromUtf8(GetParam().folder)),
              QStringList({QStringLiteral("amex.xml")}));
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex_conv.csv")}));
    // Not in the folder the program was started from.
    EXPECT_TRUE(QDir(workingFolder.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Values, XmlFolderParameter,
                         ::testing::Values(XmlFolderCase{"Empty", "", "Xml"},
                                           XmlFolderCase{"Relative", "Sortie/PES", "Sortie/PES"},
                                           XmlFolderCase{"RelativeWithDot", "./PES", "PES"}),
                         [](const ::testing::TestParamInfo<XmlFolderCase>& info) {
                             return std::string(info.param.name);
                         });

#ifndef _WIN32
// A statement copied from an old Windows share under a Latin-1 name.
TEST_F(FaultScenario, FileNameThatIsNotUtf8IsListedAndFailsWithAClearMessage)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    // 0xE9 is "é" in Latin-1, but in UTF-8 it opens a three-byte sequence, which the dot after it
    // breaks. The name is built as bytes because a QString would be encoded to valid UTF-8.
    const QByteArray latin1 = QFile::encodeName(csvDir) + "/Relev\xe9.csv";
    {
        QFile file;
        // Opened through the system call, which takes the bytes as they are; QFile is then given
        // the descriptor only to write the content.
        const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // AutoCloseHandle hands the descriptor over to the QFile, whose destructor at the end of
        // the block flushes and closes it before the run starts.
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write(AmexStatement({QStringLiteral("F2")}));
    }

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList messages = ReportMessages(ReportOf(run));
    // The message shows the name decoded, with its "é", so that the user can recognise the file to
    // rename.
    EXPECT_TRUE(messages.contains(QStringLiteral(
        "[ERREUR] Le nom du fichier Relevé.csv n'est pas écrit en UTF-8, l'encodage des noms de fichiers de ce "
        "système : ce fichier ne peut pas être ouvert. Renommez-le, puis relancez la conversion. (75)")))
        << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("[INFO] Fichier amex.csv converti.")));
    EXPECT_EQ(messages.last(),
              QStringLiteral("[ATTENTION] Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."));
    // Asked with the raw bytes, for the same reason as at its creation: a QString path would look
    // for another name.
    EXPECT_EQ(::access(latin1.constData(), F_OK), 0) << "the statement keeps its name";
}

// A hidden file stays out of the run whatever its name, as the folder's ordinary listing leaves it.
TEST_F(FaultScenario, HiddenFileWhoseNameIsNotUtf8IsNotListed)
{
    Write(QStringLiteral("amex.csv"), AmexStatement({QStringLiteral("F1")}));
    // The same invalid byte behind a leading dot, which is what makes a file hidden here. An empty
    // file is enough, as it must not be opened.
    const QByteArray hidden = QFile::encodeName(csvDir) + "/.Relev\xe9.csv";
    const int fd = ::open(hidden.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const Outcome run = Pivaro({QStringLiteral("/c"), csvDir});
    // The visible file with such a name makes the run end with 1; hidden, it neither fails the run
    // nor enters the count, which stays at one.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReportMessages(ReportOf(run)).last(),
              QStringLiteral("[INFO] Conversion terminée avec succès. 1 fichiers convertis."));
}
#endif

} // namespace

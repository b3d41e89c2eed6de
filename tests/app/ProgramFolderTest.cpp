// Where a copy of the real program keeps its data: PIVARO_HOME, the folder
// beside it when that holds a reference database, else the user's data folder,
// made with a new database at the first start. On Windows that folder is
// %APPDATA%\Pivaro: a copy installed in Program Files writes nothing beside itself.
#include "app/ConversionFixtures.h"
#include "app/ProgramRun.h"
#include "base/Platform.h"
#include "common/CasePrinter.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

#ifdef _WIN32
const QString kProgram = QStringLiteral("pivaro.exe");
#else
const QString kProgram = QStringLiteral("pivaro");
#endif

// A copy of the program alone in a folder, as a package or the installer
// puts it, a user of its own and a folder of statements.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        bin = root.filePath(QStringLiteral("bin"));
        home = root.filePath(QStringLiteral("home"));
#ifdef _WIN32
        dataRoot = root.filePath(QStringLiteral("AppData"));
        dataFolder = dataRoot + QStringLiteral("/Pivaro");
#else
        dataRoot = home + QStringLiteral("/.local");
        dataFolder = dataRoot + QStringLiteral("/share/pivaro");
#endif
#ifdef _WIN32
        // The profile's known folder, which no variable moves.
        pesFolder = QDir::fromNativeSeparators(Platform::DocumentsFolder()) + QStringLiteral("/Pivaro/PES");
#else
        pesFolder = home + QStringLiteral("/Documents/Pivaro/PES");
#endif
        csvDir = root.filePath(QStringLiteral("Relevés"));
        for (const QString& folder : {bin, home, csvDir})
            ASSERT_TRUE(QDir().mkpath(folder));
        program = bin + QLatin1Char('/') + kProgram;
        ASSERT_TRUE(QFile::copy(QStringLiteral(PIVARO_BINARY_DIR "/") + kProgram, program));
    }

    Outcome Pivaro(const QString& pivaroHome = QString(), const QString& workingFolder = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PIVARO_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        if (!pivaroHome.isEmpty())
            env.insert(QStringLiteral("PIVARO_HOME"), pivaroHome);
        if (withHome)
            env.insert(QStringLiteral("HOME"), homeVariable.isEmpty() ? home : homeVariable);
        else
            env.remove(QStringLiteral("HOME"));
        env.insert(QStringLiteral("APPDATA"), QDir::toNativeSeparators(dataRoot));
        env.insert(QStringLiteral("PIVARO_CONSOLE"), QStringLiteral("1"));
        // Windows reads a "/" as the start of a switch: paths go with the system's separators.
        Outcome run = RunProgram(program, {QStringLiteral("/c"), QDir::toNativeSeparators(csvDir)}, env, workingFolder);
        run.err = QDir::fromNativeSeparators(run.err);
        return run;
    }

    bool withHome = true;
    QString homeVariable; // HOME when not `home`
    QTemporaryDir root;
    QString bin;
    QString home;
    QString dataRoot; // made only for the user's data folder
    QString dataFolder;
    QString pesFolder; // the installed copy's default output folder
    QString csvDir;
    QString program;
};

TEST_F(ProgramFolderTest, FirstStartMakesTheUsersDataFolderWithANewDatabaseThatLaterRunsKeep)
{
    const Outcome first = Pivaro();
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(dataFolder + QStringLiteral("/Logs/RAPPORT_"))) << first.out.toStdString();
    EXPECT_EQ(FileNames(bin), QStringList({kProgram})); // nothing beside the program
    // The PES files where the user sees them; the reports with the data.
    EXPECT_TRUE(QFileInfo(pesFolder).isDir()) << pesFolder.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataFolder + QStringLiteral("/Xml")));

    // The new database holds the country table.
    Connection::Shared().Connect(dataFolder + QStringLiteral("/pivaro.mdb"));
    EXPECT_EQ(Connection::Shared().GetCodeInsee3FromAlpha3(QStringLiteral("DEU")), 109);
    Connection::Shared().Disconnect();

    // The next run works in the same database: the supplier it lacks is added there.
    WriteSettledFile(csvDir + QStringLiteral("/amex.csv"), AmexStatement({QStringLiteral("F1")}));
    const Outcome second = Pivaro();
    EXPECT_EQ(second.exitCode, 1) << second.err.toStdString();
    EXPECT_TRUE(second.out.startsWith(dataFolder + QStringLiteral("/Logs/RAPPORT_"))) << second.out.toStdString();
    EXPECT_EQ(FileNames(dataFolder + QStringLiteral("/Logs")).size(), 2);
    Connection::Shared().Connect(dataFolder + QStringLiteral("/pivaro.mdb"));
    EXPECT_NE(Connection::Shared().GetFournisseur(kKnownSupplier), nullptr);
    Connection::Shared().Disconnect();
}

TEST_F(ProgramFolderTest, PortableCopyKeepsItsDataBesideItself)
{
    Schema::CreateDatabase(bin + QStringLiteral("/pivaro.mdb"));
    const Outcome run = Pivaro();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(bin + QStringLiteral("/Logs/RAPPORT_"))) << run.out.toStdString();
    EXPECT_TRUE(QFileInfo(bin + QStringLiteral("/Xml")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dataRoot));
}

#ifdef _WIN32
// The administrator's pivaro.ini beside an installed program (Program Files) is read before the user's own:
// its connection string, refused here for its password, names that file.
TEST_F(ProgramFolderTest, InstalledCopyReadsTheMachineWidePivaroIniFirst)
{
    WriteFile(bin + QStringLiteral("/pivaro.ini"), "[ReferentielPartage]\nConnexion=host=srv password=secret\n");
    const Outcome run = Pivaro();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(bin + QStringLiteral("/pivaro.ini"))) // with "/", as Pivaro() gives it
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("contient un mot de passe"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataFolder + QStringLiteral("/pivaro.mdb")));
}
#endif

TEST_F(ProgramFolderTest, PivaroHomeWinsAndIsNeverGivenANewDatabase)
{
    Schema::CreateDatabase(bin + QStringLiteral("/pivaro.mdb"));
    // A shared folder that is not mounted yet looks like an empty one.
    const QString shared = root.filePath(QStringLiteral("partage"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const Outcome run = Pivaro(shared);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("    Program.Main (line 90)\n"))) << run.err.toStdString();
    EXPECT_EQ(FileNames(shared), QStringList());
    EXPECT_EQ(FileNames(bin), QStringList({kProgram, QStringLiteral("pivaro.mdb")}));
    EXPECT_FALSE(QFileInfo::exists(dataRoot));
}

TEST_F(ProgramFolderTest, DataFolderThatCannotBeMadeIsShownInFrench)
{
    WriteFile(dataRoot, "un fichier à la place du dossier");
    const Outcome run = Pivaro();
    EXPECT_EQ(run.exitCode, 2);
    // The folder that cannot be made is the first one under the file in the way.
    const QString firstMissing =
        dataRoot + QLatin1Char('/') + dataFolder.mid(dataRoot.size() + 1).section(QLatin1Char('/'), 0, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Impossible de créer le référentiel ") + dataFolder
                                 + QStringLiteral("/pivaro.mdb : Impossible de créer le dossier ") + firstMissing
                                 + QStringLiteral(" : Chemin d'accès introuvable (76)")))
        << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("    Program.Main (line 85)\n    Program.PrepareUserDataFolder (line 20)\n")))
        << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
}

// A relative PIVARO_HOME is the folder of that name where the program starts,
// for the reports and the PES files alike.
TEST_F(ProgramFolderTest, RelativePivaroHomeIsTakenOnceInTheWorkingFolder)
{
    const QString relhome = root.filePath(QStringLiteral("relhome"));
    ASSERT_TRUE(QDir().mkpath(relhome));
    Schema::CreateDatabase(relhome + QStringLiteral("/pivaro.mdb"));
    const Outcome run = Pivaro(QStringLiteral("relhome"), root.path());
    EXPECT_TRUE(run.out.startsWith(relhome + QStringLiteral("/Logs/RAPPORT_"))) << run.out.toStdString();
    // The run makes the folder of the PES files where the reports are.
    EXPECT_TRUE(QFileInfo(relhome + QStringLiteral("/Xml")).isDir());
    EXPECT_FALSE(QFileInfo::exists(relhome + QStringLiteral("/relhome")));
}

// PIVARO_HOME naming nothing or a file: said in words, before anything is looked for there.
struct NamedFolderCase
{
    const char* name;
    bool file; // a file of that name, else nothing
    const char* message;
};
void PrintTo(const NamedFolderCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class NamedProgramFolder : public ProgramFolderTest, public ::testing::WithParamInterface<NamedFolderCase>
{};

TEST_P(NamedProgramFolder, IsSaidToBeMissingOrNoFolder)
{
    const QString named = root.filePath(QStringLiteral("partage"));
    if (GetParam().file)
        WriteFile(named, "un fichier");
    WriteSettledFile(csvDir + QStringLiteral("/amex.csv"), AmexStatement({QStringLiteral("F1")}));

    const Outcome run = Pivaro(named);
    EXPECT_EQ(run.exitCode, 2);
    // The run's messages come back with "/" whatever the system (see Pivaro()).
    EXPECT_EQ(run.err, QStringLiteral("pivaro: ERREUR : Le dossier du programme ") + named
                           + QStringLiteral(" (PIVARO_HOME) ") + QString::fromUtf8(GetParam().message)
                           + QLatin1Char('\n'));
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    EXPECT_EQ(QFileInfo(named).isFile(), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedProgramFolder,
                         ::testing::Values(NamedFolderCase{"Missing", false, "n'existe pas."},
                                           NamedFolderCase{"File", true, "n'est pas un dossier."}),
                         [](const ::testing::TestParamInfo<NamedFolderCase>& info) {
                             return std::string(info.param.name);
                         });

#ifndef _WIN32
// A home that is not there (HOME=/nonexistent, as some services have): named.
TEST_F(ProgramFolderTest, MissingHomeFolderIsNamed)
{
    homeVariable = root.filePath(QStringLiteral("absent"));
    const Outcome run = Pivaro();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Le dossier personnel ") + homeVariable
                                 + QStringLiteral(" (variable HOME) n'existe pas : pivaro ne sait pas où ranger")))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(homeVariable));
    EXPECT_EQ(run.out, QString());
}

// A job started without HOME (a service, a bare cron entry): nothing is made at the root.
TEST_F(ProgramFolderTest, NoHomeFolderStopsWithoutMakingADatabase)
{
    const bool strayBefore = QFileInfo::exists(QStringLiteral("/.local/share/pivaro"));
    WriteSettledFile(csvDir + QStringLiteral("/amex.csv"), AmexStatement({QStringLiteral("F1")}));
    withHome = false;
    const Outcome run = Pivaro();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Aucun dossier personnel n'est défini (variable HOME)")))
        << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("/.local/share/pivaro")), strayBefore);
    EXPECT_EQ(FileNames(csvDir), QStringList({QStringLiteral("amex.csv")}));
    EXPECT_EQ(FileNames(bin), QStringList({QStringLiteral("pivaro")}));
}

#endif

} // namespace

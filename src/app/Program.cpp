#include "app/Program.h"

#include "app/CommandParser.h"
#include "app/ConversionRun.h"
#include "app/Parameters.h"
#include "app/PivaroConverter.h"
#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "base/LibUtils.h"
#include "base/Platform.h"
#include "base/UserInterface.h"
#include "store/Connection.h"
#include "store/DeskSettings.h"
#include "store/Schema.h"

#include <QFileInfo>

namespace pivaro::Program {

Mode RunMode = Mode::MainMenu;

namespace {

using Window = UserInterface::Window;

const QString kUsage = QStringLiteral("UTILISATION : pivaro [/a | /c csv_path]");

void ShowCritical(const QString& text) { UserInterface::Installed().ShowMessage(text, UserInterface::Icon::Critical); }

// Opens a window of the program; a console run offers the batch conversion only.
int OpenWindow(Window window, const QString& name)
{
    if (UserInterface::Installed().ShowWindow(window))
        return ExitSuccess;
    ShowCritical(name
                 + QStringLiteral(" nécessite un affichage graphique. En mode console, seule la conversion "
                                  "par lots est disponible : pivaro /c csv_path"));
    Connection::Shared().Disconnect();
    return ExitShownMessage;
}

// An installed program keeps its folder among the user's data; at its first
// start that folder gets a new reference database, so that the menu opens at
// once. A folder named by PIVARO_HOME is never filled this way: it may be a
// shared folder that is not mounted yet.
void PrepareUserDataFolder()
{
    Step step("Program.PrepareUserDataFolder");
    step = 10; const Platform::ProgramFolderChoice folder = Platform::LocateProgramFolder();
    if (folder.Origin != Platform::ProgramFolderOrigin::UserDataFolder)
        return;
    // A job started without a home (HOME unset) must not make a stray database at the root.
    step = 15;
    if (folder.Path.isEmpty())
        RaiseError(step, PlatformError::PathNotFound,
                   Platform::MissingUserFolder()
                       + QStringLiteral(" : pivaro ne sait pas où ranger son référentiel. Définissez ou corrigez la "
                                        "variable, ou PIVARO_HOME pour le dossier du programme, puis relancez."));
    const QString file = folder.Path + Platform::PathSeparator() + Platform::DatabaseFileName();
    try {
        if (QFileInfo::exists(file))
            return;
        step = 20; LibFileUtils::CreateDir(folder.Path);
        step = 30; Schema::CreateDatabase(file);
    } catch (...) {
        const PivaroError e = CurrentError();
        // Another start made it a moment ago: that one is as good.
        if (e.Number == PlatformError::FileAlreadyExists)
            return;
        RaiseError(step, e.Number,
                   QStringLiteral("Impossible de créer le référentiel ") + file + QStringLiteral(" : ")
                       + e.Description);
    }
}

// A folder named by PIVARO_HOME that is not there (a share not mounted, a
// mistyped name): said before anything is looked for in it. Empty when it is.
QString NamedProgramFolderProblem()
{
    const Platform::ProgramFolderChoice folder = Platform::LocateProgramFolder();
    if (folder.Origin != Platform::ProgramFolderOrigin::Environment)
        return QString();
    const QFileInfo info(folder.Path);
    if (info.isDir())
        return QString();
    const QString named = QStringLiteral("Le dossier du programme ") + folder.Path + QStringLiteral(" (PIVARO_HOME) ");
    return named + (info.exists() ? QStringLiteral("n'est pas un dossier.") : QStringLiteral("n'existe pas."));
}

} // namespace

int Main(const QStringList& arguments)
{
    Step step("Program.Main");
    CommandParser parser;
    const Platform::CommandLine line = Platform::ProgramCommandLine(arguments);
    const QString commandLine = CommandParser::TextOf(line);
    try {
        step = 20; parser.ParseCommandLine(line);
    } catch (...) {
        step = 40; ShowCritical(kUsage);
        return ExitShownMessage;
    }

    const auto exitShown = [] { return ExitShownMessage; };
    return ShowingError(step, exitShown, [&] {
        step = 70; Platform::AnchorProgramFolder();
        step = 75; const QString folderProblem = NamedProgramFolderProblem();
        if (!folderProblem.isEmpty()) {
            ShowCritical(folderProblem);
            return ExitShownMessage;
        }
        step = 80; Connection& connection = Connection::Shared();
        // A desk of a shared reference has no database file of its own.
        step = 84;
        const QString server = DeskSettings::ServerConnexion(
            DeskSettings::SettingsFiles(Platform::LocateProgramFolder(), Platform::MachineSettingsFolder()));
        step = 85;
        if (server.isEmpty())
            PrepareUserDataFolder();
        step = 90;
        if (server.isEmpty())
            connection.Connect(Platform::InProgramFolder(Platform::DatabaseFileName()));
        else
            connection.ConnectServer(server, Platform::InProgramFolder(DeskSettings::kDeskFileName));
        step = 100;
        if (LibUtils::TrimBlanks(commandLine).isEmpty()) {
            step = 110; RunMode = Mode::MainMenu;
            step = 120; return OpenWindow(Window::MainMenu, QStringLiteral("Le menu principal"));
        }
        step = 130;
        if (parser.isParamPresent(QStringLiteral("a"))) {
            step = 140; RunMode = Mode::Administration;
            step = 150; return OpenWindow(Window::Administration, QStringLiteral("La fenêtre d'administration"));
        }
        step = 160;
        if (parser.isParamPresent(QStringLiteral("c"))) {
            step = 170; RunMode = Mode::BatchConversion;
            step = 180; const QString value = parser.Param(QStringLiteral("c"));
            int exitCode = ExitShownMessage;
            step = 190;
            if (value == QStringLiteral("#c#")) {
                step = 200; ShowCritical(kUsage);
            } else {
                step = 220; const QString folder = LibFileUtils::FolderPath(LibFileUtils::Unquote(value));
                // An empty path names nothing, although Qt would read it as the current folder; a file is no folder.
                step = 230;
                if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
                    step = 240; ShowCritical(QStringLiteral("Le dossier ") + folder + QStringLiteral(" n'existe pas."));
                } else {
                    step = 260; exitCode = Convert(folder) ? ExitSuccess : ExitFilesFailed;
                }
            }
            step = 290; connection.Disconnect();
            return exitCode;
        }
        step = 310; ShowCritical(kUsage);
        connection.Disconnect();
        return ExitShownMessage;
    });
}

bool Convert(const QString& csvPath)
{
    Step step("Program.Convert");
    UserInterface& ui = UserInterface::Installed();
    const Parameters parameters;
    // Outlives the progress display, which listens to its progress.
    PivaroConverter converter;
    bool progressShown = false;
    const auto endProgress = [&] {
        if (progressShown)
            ui.EndProgress();
    };
    return WithTrace(step, endProgress, [&] {
        step = 30; const QString viewer = parameters.LogViewer();
        ConversionRun run(converter, parameters, {40, 50, 80, 90, 100});
        run.BeforeConvert = [&] {
            step = 60; ui.BeginProgress(converter.ProgressEvt(), &converter.Stop());
            progressShown = true;
        };
        // Ctrl+C or a termination request ends the run as the Arrêter button does.
        const Platform::StopOnSignals stopOnSignals(converter.Stop());
        run.Run(step, csvPath);
        step = 110; progressShown = false;
        ui.EndProgress();
        step = 120; ui.StartViewer(viewer, converter.LogFilename());
        return converter.AllConverted();
    });
}

} // namespace pivaro::Program

#include "app/Program.h"
#include "base/LibErrors.h"
#include "base/Platform.h"
#include "log/ConsoleUserInterface.h"
#include "ui/QtUserInterface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <memory>

namespace {

// Program::Main with the installed interface; a failure that escapes it is shown.
int RunMain()
{
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    try {
        return pivaro::Program::Main(arguments);
    } catch (...) {
        pivaro::ShowErrorMessage();
        return pivaro::Program::ExitShownMessage;
    }
}

} // namespace

int main(int argc, char** argv)
{
    pivaro::Platform::PrepareRuntime();
    // With no organization name, the user's data folder is ~/.local/share/pivaro.
    QCoreApplication::setApplicationName(QStringLiteral("pivaro"));
    int exitCode = pivaro::Program::ExitShownMessage;

    // Without a display (or with PIVARO_CONSOLE=1), a batch run on the console.
    // A display named but gone (a job started from a session that has ended)
    // would make Qt abort: it is tried first in a child process.
    bool console = pivaro::Platform::IsConsoleMode();
    if (!console && !pivaro::Platform::SucceedsInChildProcess([&] { QGuiApplication probe(argc, argv); })) {
        console = true;
        pivaro::Platform::WriteText(stderr, QStringLiteral("Aucun affichage ne peut être ouvert : pivaro travaille en "
                                                           "mode console.\n"));
    }
    if (console) {
        pivaro::Platform::UseCallersConsole();
        QCoreApplication app(argc, argv);
        pivaro::ConsoleUserInterface console;
        pivaro::UserInterface::Install(&console);
        exitCode = RunMain();
        pivaro::UserInterface::Install(nullptr);
        return exitCode;
    }

    QApplication app(argc, argv);
    pivaro::QtUserInterface windows;
    pivaro::UserInterface::Install(&windows);
    exitCode = RunMain();
    // The menu lives until it is closed; a /c run or a message has nothing left open.
    if (exitCode == pivaro::Program::ExitSuccess && pivaro::QtUserInterface::HasOpenWindow())
        exitCode = app.exec();
    pivaro::UserInterface::Install(nullptr);
    return exitCode;
}

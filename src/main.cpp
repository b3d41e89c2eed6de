#include "app/Program.h"
#include "base/LibErrors.h"
#include "log/ConsoleUserInterface.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // With no organization name, the user's data folder is ~/.local/share/pivaro.
    QCoreApplication::setApplicationName(QStringLiteral("pivaro"));

    // The windows come with a later version: every run talks through the console.
    pivaro::ConsoleUserInterface console;
    pivaro::UserInterface::Install(&console);

    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();

    int exitCode = pivaro::Program::ExitShownMessage;
    try {
        exitCode = pivaro::Program::Main(arguments);
    } catch (...) {
        pivaro::ShowErrorMessage();
    }
    pivaro::UserInterface::Install(nullptr);
    return exitCode;
}

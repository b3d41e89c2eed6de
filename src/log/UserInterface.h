#pragma once
#include <QString>

namespace pivaro {

class ProgressEvent;

// Everything the program shows to its user goes through the installed
// UserInterface: the windows, the console, or a recording one in tests.
class UserInterface
{
public:
    enum Level { LevelInformation = 0, LevelWarning = 1, LevelError = 2, LevelFatal = 3 };
    enum class Icon { Information, Warning, Critical, Question };

    virtual ~UserInterface() = default;

    // The log message box: a message and, when not empty, its trace.
    virtual void ShowLogMessage(const QString& message, const QString& trace, int level) = 0;
    // A plain message box with an OK button.
    virtual void ShowMessage(const QString& text, Icon icon, const QString& caption = QStringLiteral("pivaro")) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& text, Icon icon, const QString& caption = QStringLiteral("pivaro")) = 0;
    // The progress display of a batch run, from Begin to End.
    virtual void BeginProgress(ProgressEvent& progress) = 0;
    virtual void EndProgress() = 0;
    // Opens a report in the viewer, without waiting; fails with a PivaroError.
    virtual void StartViewer(const QString& viewer, const QString& file) = 0;

    // The installed interface (the console one until main installs another).
    static UserInterface& Installed();
    // Installs `ui`, which stays owned by the caller; nullptr restores the console.
    static void Install(UserInterface* ui);
};

} // namespace pivaro

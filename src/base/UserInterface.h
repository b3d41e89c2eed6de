#pragma once
#include <QString>

namespace pivaro {

class ProgressEvent;
class StopRequest;

// Everything the program shows to its user goes through the installed
// UserInterface: the windows, the console, or a recording one in tests.
class UserInterface
{
public:
    // Levels of the log message box, in this order.
    enum class Level { Information = 0, Warning = 1, Error = 2, Fatal = 3 };
    enum class Icon { Information, Warning, Critical, Question };
    // The windows that the program's start opens.
    enum class Window { MainMenu, Administration };
    enum class Answer { Yes, No, Cancel };

    virtual ~UserInterface() = default;

    // The log message box: a message and, when not empty, its trace.
    virtual void ShowLogMessage(const QString& message, const QString& trace, Level level) = 0;
    // A plain message box with an OK button.
    virtual void ShowMessage(const QString& text, Icon icon, const QString& caption = QStringLiteral("pivaro")) = 0;
    // A Yes/No question; true for Yes. No is the default answer: every such
    // question deletes or stores what is incomplete, so Enter never says yes.
    virtual bool AskYesNo(const QString& text, Icon icon, const QString& caption = QStringLiteral("pivaro")) = 0;
    // A Yes/No/Cancel question; Yes is the default answer, Escape cancels.
    virtual Answer AskYesNoCancel(const QString& text, Icon icon, const QString& caption) = 0;
    // The progress display of a batch run, from Begin to End; with `stop`, the
    // display offers to stop the run, which then asks it there.
    virtual void BeginProgress(ProgressEvent& progress, StopRequest* stop = nullptr) = 0;
    virtual void EndProgress() = 0;
    // Opens a report in the viewer, without waiting; fails with a PivaroError.
    virtual void StartViewer(const QString& viewer, const QString& file) = 0;
    // Opens a document (a summary page) with the system's program for it, the
    // browser for a page, without waiting; fails with a PivaroError.
    virtual void OpenDocument(const QString& file) = 0;
    // Shows a folder in the system's file manager, without waiting; fails with a PivaroError.
    virtual void OpenFolder(const QString& folder) = 0;
    // Opens `window` modeless; false when this interface has no windows.
    virtual bool ShowWindow(Window window) = 0;

    // The level shown for a plain message box with that icon.
    static Level LevelOf(Icon icon);

    // The installed interface; until one is installed, a bare one that writes
    // messages on stderr and has no windows.
    static UserInterface& Installed();
    // Installs `ui`, which stays owned by the caller; nullptr restores the bare one.
    static void Install(UserInterface* ui);
};

} // namespace pivaro

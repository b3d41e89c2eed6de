/*
 * Decides which interface the program talks through: the installed one, or else a fallback that
 * writes to stderr and answers without asking. Installed() reads the pointer afresh on each call,
 * so a reference kept across an Install still leads to the earlier interface. The owner of an
 * installed interface must install another one or nullptr before destroying it.
 */
#include "base/UserInterface.h"

#include "base/Platform.h"

namespace pivaro {

namespace {

// What talks to the user before main installs an interface: never waits, never opens a window.
class BareUserInterface : public UserInterface
{
public:
    void ShowLogMessage(const QString& message, const QString& trace, Level) override
    {
        Write(trace.isEmpty() ? message : message + QLatin1Char('\n') + trace);
    }
    void ShowMessage(const QString& text, Icon, const QString&) override { Write(text); }
    bool AskYesNo(const QString& text, Icon, const QString&) override
    {
        Write(text);
        // Nobody can answer here, so nothing that needs a yes is done.
        return false;
    }
    Answer AskYesNoCancel(const QString& text, Icon, const QString&) override
    {
        Write(text);
        return Answer::Cancel;
    }
    void BeginProgress(ProgressEvent&, StopRequest*) override {}
    void EndProgress() override {}
    void StartViewer(const QString&, const QString& file) override { Write(file); }
    void OpenDocument(const QString& file) override { Write(file); }
    void OpenFolder(const QString& folder) override { Write(folder); }
    bool ShowWindow(Window) override { return false; }

private:
    static void Write(const QString& text)
    {
        Platform::WriteText(stderr, QStringLiteral("pivaro: ") + text + QLatin1Char('\n'));
    }
};

UserInterface* installed = nullptr;

} // namespace

UserInterface::Level UserInterface::LevelOf(Icon icon)
{
    switch (icon) {
        case Icon::Critical: return Level::Error;
        case Icon::Warning: return Level::Warning;
        // Question has no level of its own and shares that of Icon::Information.
        default: return Level::Information;
    }
}

UserInterface& UserInterface::Installed()
{
    static BareUserInterface bare;
    return installed ? *installed : bare;
}

void UserInterface::Install(UserInterface* ui) { installed = ui; }

} // namespace pivaro

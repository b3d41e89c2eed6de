#pragma once
#include "base/Subscription.h"
#include "base/UserInterface.h"

#include <cstdio>

namespace pivaro {

// Console mode: messages and traces on stderr, progress on stderr (updated in
// place on a terminal, silent otherwise), the report's path on stdout instead
// of a viewer. Never waits for input: a question is answered No.
class ConsoleUserInterface : public UserInterface
{
public:
    explicit ConsoleUserInterface(std::FILE* err = stderr, std::FILE* out = stdout);
    ~ConsoleUserInterface() override;

    void ShowLogMessage(const QString& message, const QString& trace, Level level) override;
    void ShowMessage(const QString& text, Icon icon, const QString& caption) override;
    bool AskYesNo(const QString& text, Icon icon, const QString& caption) override;
    // Nothing is done: the question is left as asked.
    Answer AskYesNoCancel(const QString& text, Icon icon, const QString& caption) override;
    void BeginProgress(ProgressEvent& progress, StopRequest* stop = nullptr) override;
    void EndProgress() override;
    void StartViewer(const QString& viewer, const QString& file) override;
    // The document's path on stdout, as for a report.
    void OpenDocument(const QString& file) override;
    // The folder's path on stdout, as the report's.
    void OpenFolder(const QString& folder) override;
    bool ShowWindow(Window window) override;

private:
    void WriteErr(const QString& text);
    void ShowProgressLine(const QString& title, double progress);

    std::FILE* err_;
    std::FILE* out_;
    bool errIsTerminal_;
    Subscription progressSubscription_;
    bool progressLineShown_ = false;
};

} // namespace pivaro

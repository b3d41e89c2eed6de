#pragma once
#include "base/UserInterface.h"

#include <QPointer>
#include <QTranslator>

namespace pivaro {

class frmProgress;

// The desktop program: the windows, message boxes and the report viewer.
class QtUserInterface : public UserInterface
{
public:
    QtUserInterface();
    ~QtUserInterface() override;

    void ShowLogMessage(const QString& message, const QString& trace, Level level) override;
    void ShowMessage(const QString& text, Icon icon, const QString& caption) override;
    bool AskYesNo(const QString& text, Icon icon, const QString& caption) override;
    Answer AskYesNoCancel(const QString& text, Icon icon, const QString& caption) override;
    void BeginProgress(ProgressEvent& progress, StopRequest* stop = nullptr) override;
    void EndProgress() override;
    // Starts `viewer` with the file as its one argument, no shell in between;
    // fails with error 53 when it cannot start.
    void StartViewer(const QString& viewer, const QString& file) override;
    // The desktop's own program for the file, no shell in between; fails with
    // error 53 when the file is not there, 75 when nothing opens it.
    void OpenDocument(const QString& file) override;
    // The file manager through the desktop's own association, no shell in between;
    // fails with error 76 when the folder is not there, 75 when nothing opens it.
    void OpenFolder(const QString& folder) override;
    bool ShowWindow(Window window) override;

    // True while a window that the program lives for is open.
    static bool HasOpenWindow();

private:
    QPointer<frmProgress> progress_;
    QTranslator qtTranslations_;
};

} // namespace pivaro

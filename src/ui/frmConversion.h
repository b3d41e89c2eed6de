#pragma once
#include "base/LogEvents.h"
#include "base/Subscription.h"
#include "ui/ProgressDisplay.h"

#include <QDialog>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace pivaro {

class ConversionResults;
struct PartyToComplete;
class FolderBrowser;
class LinkLabel;
class PivaroConverter;

// The interactive conversion: the user picks a folder, runs the batch driver
// on it, follows its progress and latest message, and opens its report.
class frmConversion : public QDialog, private LogListener
{
    Q_OBJECT
public:
    explicit frmConversion(QWidget* parent = nullptr);
    ~frmConversion() override;

    // Progress bar 0, "0 %", no title nor message, report link hidden.
    void ResetDisplay();
    // Runs the conversion of `folder`, stores it as the last folder and shows the report link.
    void Convert(const QString& folder);
    // The window's converter, the same for every run while the window is open.
    PivaroConverter& Converter() const { return *converter_; }
    bool IsRunning() const { return running_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void butConvert_Click();
    // Checks the folder, then converts it; the button's click and "Convertir à nouveau".
    void StartRun(const QString& folder);
    // Asks the run to stop at the next line.
    void StopRun();
    void CompleteParty(const PartyToComplete& party);
    // The register on the row that refused a file; the run may be made again once that row is gone.
    void ShowRegistered(qint64 id);
    // Runs `show` on the window's thread: at once there, queued from the run's.
    void OnWindowThread(const std::function<void()>& show);
    void ShowLogOnWindowThread(const QString& message);
    void lblShowReport_Click();
    void butClose_Click();
    void SetRunning(bool running);
    void ShowLog(const QString& message);
    // The summary's icon, and what the run did under it.
    void ShowOutcome();
    // The window takes the height of what it shows now.
    void FitContent();

    void LogInfo(const QString& source, const QString& message) override;
    void LogWarning(const QString& source, const QString& message) override;
    void LogError(const QString& source, const QString& message) override;
    void LogFatal(const QString& source, const QString& message) override;

    QLabel* lblConversion;
    FolderBrowser* fbCsvFolder;
    QPushButton* butConvert;
    QFrame* Line1;
    QLabel* lblLog;
    LinkLabel* lblShowReport;
    QLabel* imgSummary;
    ConversionResults* results_;
    QFrame* Line2;
    QPushButton* butClose;
    ProgressDisplay display_; // lblTitle, pbConvert, lblPercent

    std::unique_ptr<PivaroConverter> converter_;
    Subscription progressEvt_;
    Subscription logevts_;
    bool running_ = false;
    bool closeAfterRun_ = false;
    QString lastFolder_;  // of the last run, for "Convertir à nouveau"
    QString currentFile_; // the file under way in a run
};

} // namespace pivaro

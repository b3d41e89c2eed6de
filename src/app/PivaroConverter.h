#pragma once
#include "app/ConversionOutcome.h"
#include "base/LogEvents.h"
#include "base/Platform.h"
#include "base/ProgressEvent.h"
#include "base/StopRequest.h"
#include "store/ReleveConverti.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace pivaro {

class Releve;
class StatementFile;
class Step;
class SummaryPage;

// Converts every CSV statement of a folder that does not carry the suffix
// yet, one PES file each, and writes the run's report.
class PivaroConverter
{
public:
    PivaroConverter();
    ~PivaroConverter();

    QString CsvSuffix;
    // Told the name of each file as its conversion begins, on the run's thread.
    std::function<void(const QString& name)> FileStarted;
    // What the caller keeps of a run that started (the folder last converted),
    // done while the report is open: a failure there is a warning of the
    // report, not the run's.
    std::function<void()> AfterRun;
    // As the XmlFolder parameter: empty means the default folder, a relative one is in the program folder.
    QString XmlFolder;
    // A statement modified less than QuietTime ago may still be being copied: it
    // is converted once its size and time have stayed the same for QuietTime,
    // or left for the next run when it still changes after SettleLimit.
    std::chrono::milliseconds QuietTime{2000};
    std::chrono::milliseconds SettleLimit{60000};

    // The report of the last run; empty before the first one.
    QString LogFilename() const { return logFilename_; }
    // The summary page beside it; empty when the last run converted nothing.
    QString SummaryFilename() const { return outcome_.SummaryFile; }
    ProgressEvent& ProgressEvt() { return progressEvt_; }
    // May be requested from any thread while a run goes on: the file under way
    // stops before its next line, is left as it was, and no other file follows.
    StopRequest& Stop() { return stop_; }
    std::shared_ptr<LogEvents> LogEvts() const { return logEvts_; }

    // Returns normally when the run went through, also after a logged fatal
    // failure or a stop; fails only when the run cannot start (folders, report).
    // A stop requested before the run is forgotten.
    void Convert(const QString& csvPath);

    // What the last run did: it reached its end, and every listed file was converted.
    // A summary page that could not be written counts as a failure of the run.
    bool AllConverted() const { return runCompleted_ && converted_ == listed_ && !summaryFailed_; }
    // What the last run did to each listed file, and the parties that made files fail.
    const ConversionOutcome& Outcome() const { return outcome_; }

private:
    struct ListedFile
    {
        QString name;
        bool nameNotUtf8 = false; // shown as well as it can be; it cannot be opened
    };

    // The earlier PES files that a run stopped on its way (killed) left aside.
    void PutBackInterruptedPesFiles();
    QList<ListedFile> ListFilesToConvert(const QString& csvPath) const;
    // Steps 230 to 290 of the run, each file converted or its failure logged, until a stop.
    void ConvertFiles(Step& step, const QString& csvPath, const QList<ListedFile>& files);
    // One listed file: converted, left to another run, or failing.
    void ConvertListed(Step& step, const QString& csvPath, const ListedFile& listed, FileOutcome& outcome,
                       QSet<QString>& xmlNames);
    // The summary page and the report's last line.
    void SumUp(Step& step);
    void ConvertCsv(StatementFile& statement, const QString& xmlFilename);
    // The register's row of the statement just written, as its PES file and the summary hold it.
    ReleveConverti RegisterRow(const QString& xmlFilename, const Releve& releve) const;
    QString GetNewLogFilename();
    void LogInfo(const QString& message);
    void LogWarning(const QString& message);
    // After a stop: the files converted before it, which the summary counts.
    void LogConvertedBeforeStop();
    // The caller's AfterRun, its failure a warning of the report.
    void RunAfterRun();
    void RemoveEmptyReport() const;
    // Each party once in the run's outcome.
    void AddParties(const PartiesToComplete& parties) noexcept;
    void AddProgress(double amount, const QString& title);
    // Reports the run's progress; `onlyWhenChanged` leaves out a report that
    // shows what the last one showed (a phase reports at every line).
    void Report(const QString& title, double progress, bool onlyWhenChanged);
    // The first error that the report gives while a file is converted is its reason.
    class FirstErrorOfFile : public LogListener
    {
    public:
        FileOutcome* file = nullptr;
        void LogError(const QString&, const QString& message) override;
        void LogFatal(const QString&, const QString& message) override;
    };
    // The points of a file's share that a phase owning `percentOfFile` % of it adds when it ends,
    // unrounded: whole points would vanish in a run of more than 100 files.
    double PhaseShare(int percentOfFile) const;
    // The whole percentage shown for `progress`.
    static double ShownProgress(double progress);
    // Reports the progress of a phase that owns `percentOfFile` % of a file's share
    // as the run's, until the subscription goes.
    Subscription FollowPhase(ProgressEvent& phase, int percentOfFile);

    double ProgressPerFile = 0;
    double ProgressDone = 0;
    QString logFilename_;
    std::unique_ptr<SummaryPage> summary_; // the run's, while it runs
    QString xmlFolder_;                    // the run's output folder, from XmlFolder
    ProgressEvent progressEvt_;
    StopRequest stop_;
    std::shared_ptr<LogEvents> logEvts_;
    ConversionOutcome outcome_;
    FirstErrorOfFile firstError_;
    QString lastTitle_;
    double lastProgress_ = -1;
    int listed_ = 0;
    int converted_ = 0;
    bool runCompleted_ = false;
    bool summaryFailed_ = false;
};

} // namespace pivaro

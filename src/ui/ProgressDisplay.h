#pragma once
#include <QString>

class QLabel;
class QProgressBar;

namespace pivaro {

// The title label, progress bar and percent label through which the progress
// window and the conversion window show a run's progress reports.
class ProgressDisplay
{
public:
    ProgressDisplay(QLabel* title, QProgressBar* bar, QLabel* percent);

    // Range 0 to 100, no text in the bar, bold percent label.
    void SetUp();
    // Shows one report, then paints it at once: the run blocks the window's
    // thread, so nothing else would. User input waits until the run ends.
    void ReportProgress(const QString& title, double progress);
    // Bar at 0, "0 %", no title.
    void Reset();

    // The nearest whole percentage, halves to the even neighbour, then " %".
    static QString PercentText(double progress);

private:
    QLabel* title_;
    QProgressBar* bar_;
    QLabel* percent_;
};

} // namespace pivaro

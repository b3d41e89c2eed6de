#pragma once
#include <QString>

class QLabel;
class QLayout;
class QProgressBar;
class QVBoxLayout;

namespace pivaro {

// The title label "lblTitle", the progress bar and the bold percent label
// "lblPercent" through which the progress window and the conversion window
// show a run's progress reports: the title above, the percentage beside the
// bar.
class ProgressDisplay
{
public:
    // Creates the three controls in a layout of their own, showing no progress;
    // the bar's design size is in twips.
    ProgressDisplay(const char* barName, int barWidth, int barHeight);
    // The controls' layout, to be put in their window's.
    QLayout* Layout() const;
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
    QVBoxLayout* layout_;
};

} // namespace pivaro

#pragma once
#include <QString>

class QLabel;
class QProgressBar;

namespace pivaro {

class FormLayout;

// The title label "lblTitle", the progress bar and the bold percent label
// "lblPercent" through which the progress window and the conversion window
// show a run's progress reports.
class ProgressDisplay
{
public:
    // A design place in twips.
    struct Place
    {
        int left, top, width, height;
    };

    // Creates the three controls on the layout's window, showing no progress.
    ProgressDisplay(const FormLayout& layout, const char* barName, Place title, Place bar, Place percent);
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

/*
 * Sends each report to the listeners held when it starts: the loop walks a snapshot, so a handler
 * that connects or cancels listeners changes only later reports.
 */
#include "base/ProgressEvent.h"

namespace pivaro {

namespace {

double Clamp(double progress)
{
    if (!(progress >= 0.0)) // negative or not a number
        return 0.0;
    if (progress > 100.0)
        return 100.0;
    return progress;
}

} // namespace

Subscription ProgressEvent::Connect(Handler handler) { return handlers_.Add(std::move(handler)); }

void ProgressEvent::ReportProgress(const QString& title, double progress)
{
    const double value = Clamp(progress);
    for (const Handler& handler : handlers_.Snapshot())
        handler(title, value);
}

} // namespace pivaro

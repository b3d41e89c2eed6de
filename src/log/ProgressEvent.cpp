/*
 * Keeps listeners in a map by rising id and hands each one a title with a clamped progress value.
 */
#include "log/ProgressEvent.h"

#include <vector>

namespace pivaro {

int ProgressEvent::Connect(Handler handler)
{
    const int id = nextId_++;
    handlers_.emplace(id, std::move(handler));
    return id;
}

void ProgressEvent::Disconnect(int id) { handlers_.erase(id); }

double ProgressEvent::Clamp(double progress)
{
    if (!(progress >= 0.0)) // negative or not a number
        return 0.0;
    if (progress > 100.0)
        return 100.0;
    return progress;
}

void ProgressEvent::ReportProgress(const QString& title, double progress)
{
    const double value = Clamp(progress);
    // The handlers are copied first, so one that connects or disconnects listeners during the
    // calls does not disturb the loop.
    std::vector<Handler> handlers;
    handlers.reserve(handlers_.size());
    for (const auto& entry : handlers_)
        handlers.push_back(entry.second);
    for (const Handler& handler : handlers)
        handler(title, value);
}

} // namespace pivaro

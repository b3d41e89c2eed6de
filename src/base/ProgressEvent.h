#pragma once
#include "base/Subscription.h"

#include <QString>
#include <functional>

namespace pivaro {

// Event source through which long operations report how far they are.
class ProgressEvent
{
public:
    using Handler = std::function<void(const QString& title, double progress)>;

    // The handler is called until the subscription goes.
    Subscription Connect(Handler handler);

    // Clamps progress to 0..100 (a value that is not a number becomes 0) and
    // calls every listener in turn.
    void ReportProgress(const QString& title, double progress);

private:
    SubscriberList<Handler> handlers_;
};

} // namespace pivaro

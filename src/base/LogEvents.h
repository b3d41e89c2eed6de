#pragma once
#include "base/Subscription.h"

#include <QString>

namespace pivaro {

// Receives the events of a LogEvents; every handler does nothing by default.
class LogListener
{
public:
    virtual ~LogListener() = default;
    virtual void LogDebug(const QString& source, const QString& message);
    virtual void LogInfo(const QString& source, const QString& message);
    virtual void LogWarning(const QString& source, const QString& message);
    virtual void LogError(const QString& source, const QString& message);
    virtual void LogFatal(const QString& source, const QString& message);
};

// Event source of a conversion run's messages. Raising calls every attached
// listener in turn; without listeners it is a silent sink.
class LogEvents
{
public:
    // Listens until the subscription goes; a listener already attached gets an empty one.
    Subscription Attach(LogListener* listener);

    void raise_LogDebug(const QString& source, const QString& message);
    void raise_LogInfo(const QString& source, const QString& message);
    void raise_LogWarning(const QString& source, const QString& message);
    void raise_LogError(const QString& source, const QString& message);
    void raise_LogFatal(const QString& source, const QString& message);

private:
    template <class Handler> void Raise(Handler handler, const QString& source, const QString& message);
    SubscriberList<LogListener*> listeners_;
};

} // namespace pivaro

/*
 * Passes each log event, with its source and message, to the attached listeners in the order they
 * were attached. The five raise methods differ only in the handler they give to one common loop.
 */
#include "log/LogEvents.h"

#include <algorithm>

namespace pivaro {

void LogListener::LogDebug(const QString&, const QString&) {}
void LogListener::LogInfo(const QString&, const QString&) {}
void LogListener::LogWarning(const QString&, const QString&) {}
void LogListener::LogError(const QString&, const QString&) {}
void LogListener::LogFatal(const QString&, const QString&) {}

void LogEvents::Attach(LogListener* listener)
{
    // A null or already attached listener is ignored, so none gets an event twice. Only the
    // pointer is kept: a listener must be detached before it is destroyed.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void LogEvents::Detach(LogListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <class Handler>
void LogEvents::Raise(Handler handler, const QString& source, const QString& message)
{
    // A copy, so that a listener may detach itself while the event is raised.
    const std::vector<LogListener*> listeners = listeners_;
    // A listener attached during the loop waits for the next event; one detached by another is
    // still called in this round, so it must still exist.
    for (LogListener* listener : listeners)
        (listener->*handler)(source, message);
}

void LogEvents::raise_LogDebug(const QString& s, const QString& m) { Raise(&LogListener::LogDebug, s, m); }
void LogEvents::raise_LogInfo(const QString& s, const QString& m) { Raise(&LogListener::LogInfo, s, m); }
void LogEvents::raise_LogWarning(const QString& s, const QString& m) { Raise(&LogListener::LogWarning, s, m); }
void LogEvents::raise_LogError(const QString& s, const QString& m) { Raise(&LogListener::LogError, s, m); }
void LogEvents::raise_LogFatal(const QString& s, const QString& m) { Raise(&LogListener::LogFatal, s, m); }

} // namespace pivaro

/*
 * Passes each log message to the attached listeners, one handler per severity. The raise methods
 * differ only in the handler they hand to Raise, which calls it on every listener in a snapshot of
 * the list.
 */
#include "base/LogEvents.h"

namespace pivaro {

// Empty bodies rather than pure virtuals let a listener override only the severities it wants.
void LogListener::LogDebug(const QString&, const QString&) {}
void LogListener::LogInfo(const QString&, const QString&) {}
void LogListener::LogWarning(const QString&, const QString&) {}
void LogListener::LogError(const QString&, const QString&) {}
void LogListener::LogFatal(const QString&, const QString&) {}

Subscription LogEvents::Attach(LogListener* listener) { return listeners_.AddOnce(listener); }

template <class Handler> void LogEvents::Raise(Handler handler, const QString& source, const QString& message)
{
    // The call through a member pointer is still virtual, so a listener's override runs.
    for (LogListener* listener : listeners_.Snapshot())
        (listener->*handler)(source, message);
}

void LogEvents::raise_LogDebug(const QString& s, const QString& m) { Raise(&LogListener::LogDebug, s, m); }
void LogEvents::raise_LogInfo(const QString& s, const QString& m) { Raise(&LogListener::LogInfo, s, m); }
void LogEvents::raise_LogWarning(const QString& s, const QString& m) { Raise(&LogListener::LogWarning, s, m); }
void LogEvents::raise_LogError(const QString& s, const QString& m) { Raise(&LogListener::LogError, s, m); }
void LogEvents::raise_LogFatal(const QString& s, const QString& m) { Raise(&LogListener::LogFatal, s, m); }

} // namespace pivaro

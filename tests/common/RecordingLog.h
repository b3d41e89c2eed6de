#pragma once
#include "base/LogEvents.h"

#include <QString>
#include <string>
#include <vector>

namespace pivaro::testing {

// One report line per event: "I ", "W " or "E " then the message.
class RecordingLog : public LogListener
{
public:
    struct Entry
    {
        char level;
        QString source;
        QString message;
    };

    void LogInfo(const QString& source, const QString& message) override;
    void LogWarning(const QString& source, const QString& message) override;
    void LogError(const QString& source, const QString& message) override;

    std::vector<std::string> Lines() const;
    // The trace of the first error whose message starts with `start`.
    QString SourceOf(const QString& start) const;

    std::vector<Entry> entries;
};

} // namespace pivaro::testing

/*
 * Keeps log events in arrival order, each with a level letter, so that tests can compare the
 * report or look up an error's trace.
 */
#include "common/RecordingLog.h"

namespace pivaro::testing {

void RecordingLog::LogInfo(const QString& source, const QString& message) { entries.push_back({'I', source, message}); }

void RecordingLog::LogWarning(const QString& source, const QString& message)
{
    entries.push_back({'W', source, message});
}

void RecordingLog::LogError(const QString& source, const QString& message)
{
    entries.push_back({'E', source, message});
}

std::vector<std::string> RecordingLog::Lines() const
{
    std::vector<std::string> lines;
    // The source is left out: an entry with level W and message "abc" gives "W abc".
    for (const Entry& e : entries)
        lines.push_back(std::string(1, e.level) + ' ' + e.message.toStdString());
    return lines;
}

QString RecordingLog::SourceOf(const QString& start) const
{
    for (const Entry& e : entries)
        if (e.level == 'E' && e.message.startsWith(start))
            return e.source;
    // A visible text rather than an empty one, so that a missing error can't be mistaken for an
    // error with an empty source.
    return QStringLiteral("<no such error>");
}

} // namespace pivaro::testing

#pragma once
#include "base/LogEvents.h"

#include <QFile>
#include <QString>
#include <memory>

namespace pivaro {

// Writes every event of its source as a line of the report file
// (Windows-1252, CR LF). The file is complete once the logger is released.
class TextFileLogger : public LogListener
{
public:
    TextFileLogger() = default;
    ~TextFileLogger() override;
    TextFileLogger(const TextFileLogger&) = delete;
    TextFileLogger& operator=(const TextFileLogger&) = delete;

    // Creates the file, or empties it when it exists, and keeps it open.
    void SetFilename(const QString& path);
    // Listens to `evts` (a later call replaces the source).
    void SetEvents(std::shared_ptr<LogEvents> evts);
    // Debug events are written only when set; nothing in the program sets it.
    void SetLogDebug(bool logDebug) { logDebug_ = logDebug; }

    void LogDebug(const QString& source, const QString& message) override;
    void LogInfo(const QString& source, const QString& message) override;
    void LogWarning(const QString& source, const QString& message) override;
    void LogError(const QString& source, const QString& message) override;
    void LogFatal(const QString& source, const QString& message) override;

private:
    void Write(const QString& tag, const QString& source, const QString& message);

    QFile file_;
    std::shared_ptr<LogEvents> events_;
    Subscription subscription_;
    bool logDebug_ = false;
};

} // namespace pivaro

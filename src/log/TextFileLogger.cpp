#include "log/TextFileLogger.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "base/LibUtils.h"
#include "base/Windows1252.h"

#include <QStringList>
#include <QTime>

namespace pivaro {

namespace {

QString TimeOfDay() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }

// CR and LF written as blanks.
QString OnOneLine(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

TextFileLogger::~TextFileLogger()
{
    subscription_.Cancel();
    file_.close(); // a failure to close is not the caller's concern
}

void TextFileLogger::SetFilename(const QString& path)
{
    Step step("TextFileLogger.SetFilename");
    WithTrace(step, [&] {
        step = 20; file_.close();
        step = 30; file_.setFileName(path);
        // The driver has created a new name; an existing file is emptied, never appended to.
        step = 40; LibFileUtils::OpenFile(file_, QIODevice::WriteOnly | QIODevice::Truncate);
    });
}

void TextFileLogger::SetEvents(std::shared_ptr<LogEvents> evts)
{
    subscription_.Cancel();
    events_ = std::move(evts);
    if (events_)
        subscription_ = events_->Attach(this);
}

void TextFileLogger::LogDebug(const QString& source, const QString& message)
{
    if (logDebug_)
        Write(QStringLiteral("[DEBUG]   "), source, message);
}

void TextFileLogger::LogInfo(const QString& source, const QString& message)
{
    Write(QStringLiteral("[INFO]      "), source, message);
}

void TextFileLogger::LogWarning(const QString& source, const QString& message)
{
    Write(QStringLiteral("[ATTENTION] "), source, message);
}

void TextFileLogger::LogError(const QString& source, const QString& message)
{
    Write(QStringLiteral("[ERREUR]    "), source, message);
}

void TextFileLogger::LogFatal(const QString& source, const QString& message)
{
    Write(QStringLiteral("[ERR.FATALE]"), source, message);
}

void TextFileLogger::Write(const QString& tag, const QString& source, const QString& message)
{
    Step step("TextFileLogger.Write");
    WithTrace(step, [&] {
        step = 10;
        if (!file_.isOpen())
            return;
        // One event, one line: a line break that outside bytes brought into a
        // message (a field, a file name) must not forge a line of the report.
        step = 20; QString text = QStringLiteral("%1\t%2\t%3").arg(TimeOfDay(), tag, OnOneLine(message)) + kCrLf;
        step = 30;
        if (!source.isEmpty()) {
            // Every line of the trace starts under the first one.
            QStringList lines = source.split(kCrLf);
            for (QString& line : lines)
                line = OnOneLine(line);
            text += QStringLiteral("\t\t\t\tSource:\t") + lines.join(kCrLf + QStringLiteral("\t\t\t\t\t")) + kCrLf;
        }
        step = 40; const QByteArray bytes = Windows1252::Encode(text);
        // Flushed line by line: a user tailing the report sees each event as it comes.
        step = 50;
        if (file_.write(bytes) != bytes.size() || !file_.flush())
            RaiseFileError(file_);
    });
}

} // namespace pivaro

#pragma once
#include "base/LibErrors.h"
#include "base/LogEvents.h"
#include "builders/IReleveBuilder.h"
#include "csv/CsvParser.h"

#include <QString>
#include <memory>

namespace pivaro {

// Tells from a CSV file's first line which card issuer wrote it and creates
// the matching builder.
class CsvFormatDetector : public CsvParserListener
{
public:
    CsvFormatDetector();
    ~CsvFormatDetector() override;

    std::shared_ptr<LogEvents> LogEvts() const { return logEvts_; }
    void SetLogEvts(std::shared_ptr<LogEvents> evts) { logEvts_ = std::move(evts); }

    // Fails with 513 when the file is not recognised (515 already logged).
    void Detecte(const QString& csvFileName);
    // A new builder for the last recognised file, not yet attached to a parser.
    IReleveBuilderPtr GetReleveBuilder() const { return builder_; }

private:
    void OnReadLine(qint32 lineNum, const CsvFields& lineContent) override;
    // Logs 515 and fails with 513, as for an unrecognised first line.
    [[noreturn]] void RefuseEmptyFile();

    std::shared_ptr<CsvParser> myCsvParser;
    Subscription parserSubscription_;
    std::shared_ptr<LogEvents> logEvts_;
    IReleveBuilderPtr builder_;
    bool lineRead_ = false;
};

} // namespace pivaro

#include "common/BuilderTestSupport.h"
#include "csv/CsvParser.h"

namespace pivaro::testing {

ParseOutcome ParseWith(IReleveBuilder& builder, const QString& file, RecordingLog& log)
{
    auto evts = std::make_shared<LogEvents>();
    const Subscription listening = evts->Attach(&log);
    auto parser = std::make_shared<CsvParser>();
    parser->SetLogEvts(evts);
    builder.SetCsvParser(parser);
    ParseOutcome outcome;
    if (const std::optional<PivaroError> e = ErrorIfAny([&] { parser->Parse(file); })) {
        outcome.error = e->Number;
        outcome.source = e->Source;
    }
    outcome.releve = builder.GetReleve();
    return outcome;
}

} // namespace pivaro::testing

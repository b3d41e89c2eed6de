/*
 * Runs a builder over a statement file and hands back the error, its source and the statement
 * read. ParseStatement writes the file into the database's folder and passes it to ParseWith,
 * which connects log, parser and builder before the parse starts.
 */
#include "common/BuilderTestSupport.h"
#include "csv/CsvParser.h"

namespace pivaro::testing {

ParseOutcome ParseWith(IReleveBuilder& builder, const QString& file, RecordingLog& log,
                       const std::function<void(CsvParser&)>& prepare)
{
    auto evts = std::make_shared<LogEvents>();
    const Subscription listening = evts->Attach(&log);
    auto parser = std::make_shared<CsvParser>();
    parser->SetLogEvts(evts);
    builder.SetCsvParser(parser);
    if (prepare)
        prepare(*parser);
    ParseOutcome outcome;
    if (const std::optional<PivaroError> e = ErrorIfAny([&] { parser->Parse(file); })) {
        outcome.error = e->Number;
        outcome.source = e->Source;
    }
    // Fetched after a failed parse too, so that tests can count the invoices read before the
    // error.
    outcome.releve = builder.GetReleve();
    return outcome;
}

ParseOutcome ParseStatement(IReleveBuilder& builder, const TemporaryDatabase& db, const QString& name,
                            const QString& firstLine, const QStringList& lines, RecordingLog& log,
                            const std::function<void(CsvParser&)>& prepare)
{
    const QString file = WriteFile(QDir(db.Folder()).filePath(name), CsvBytes(QStringList{firstLine} + lines));
    return ParseWith(builder, file, log, prepare);
}

const Facture& FirstFacture(const ParseOutcome& out) { return **out.releve->Factures().begin(); }

TiersPtr AddPapeterieMartin(const TemporaryDatabase& db)
{
    return db.Add(TypTiersFournisseur, QStringLiteral("Papeterie Martin"), QStringLiteral("33333333333333"),
                  QStringLiteral("Paris B 333"));
}

} // namespace pivaro::testing

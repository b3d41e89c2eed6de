#pragma once
// Shared by the builder, detector and conversion tests: a parse of a statement
// file by a builder, with the report lines it gave.
#include "builders/IReleveBuilder.h"
#include "common/ErrorExpectations.h"
#include "common/RecordingLog.h"
#include "common/StatementLines.h"
#include "common/TemporaryDatabase.h"
#include "common/TestFiles.h"
#include "csv/CsvParser.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>

namespace pivaro::testing {

// The outcome of one parse of a statement file by a builder.
struct ParseOutcome
{
    qint32 error = 0; // 0: Parse returned normally
    QString source;
    RelevePtr releve;
};

// `prepare`, when given, sets the parser up first.
ParseOutcome ParseWith(IReleveBuilder& builder, const QString& file, RecordingLog& log,
                       const std::function<void(CsvParser&)>& prepare = nullptr);

// Writes `firstLine` then `lines` as the statement `name` of `db`'s folder, then parses it with `builder`.
ParseOutcome ParseStatement(IReleveBuilder& builder, const TemporaryDatabase& db, const QString& name,
                            const QString& firstLine, const QStringList& lines, RecordingLog& log,
                            const std::function<void(CsvParser&)>& prepare = nullptr);

// The statement's first invoice.
const Facture& FirstFacture(const ParseOutcome& out);

// The supplier of the sample lines, stored complete.
TiersPtr AddPapeterieMartin(const TemporaryDatabase& db);

} // namespace pivaro::testing

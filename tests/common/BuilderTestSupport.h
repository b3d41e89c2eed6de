#pragma once
// Shared by the builder, detector and conversion tests: a parse of a statement
// file by a builder, with the report lines it gave.
#include "builders/IReleveBuilder.h"
#include "common/ErrorExpectations.h"
#include "common/RecordingLog.h"
#include "common/StatementLines.h"
#include "common/TemporaryDatabase.h"
#include "common/TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>

namespace pivaro::testing {

// The outcome of one parse of a statement file by a builder.
struct ParseOutcome
{
    qint32 error = 0; // 0: Parse returned normally
    QString source;
    RelevePtr releve;
};

ParseOutcome ParseWith(IReleveBuilder& builder, const QString& file, RecordingLog& log);

} // namespace pivaro::testing

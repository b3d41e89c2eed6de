#pragma once
#include <QString>

namespace pivaro::testing {

// Runs `sql` on the database `file` with the sqlite3 command-line tool, as a
// user completing the reference data by hand does, and gives what it printed;
// a test failure when the tool fails.
QString RunSqliteTool(const QString& file, const QString& sql);

} // namespace pivaro::testing

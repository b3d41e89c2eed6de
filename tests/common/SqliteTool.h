#pragma once
#include <QString>

namespace pivaro::testing {

// Runs `sql` on the database `file` as a user completing the reference data
// with the sqlite3 tool does: through a connection of its own, statement after
// statement, stopping at the first failure. Gives what the tool prints (the
// rows, their columns joined by '|', NULL as nothing; after a line ".mode quote",
// SQL literals joined by ','); a test failure when a statement fails. The library stands in for the tool, which a
// Windows suite cannot count on.
QString RunSqliteTool(const QString& file, const QString& sql);

} // namespace pivaro::testing

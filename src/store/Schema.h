#pragma once
#include <QString>

struct sqlite3;

namespace pivaro {
class PgDatabase;
}

namespace pivaro::Schema {

// The version of the reference's schema that this program makes and reads:
// PRAGMA user_version in the file (0, as the first schema left it, is 1), the
// table VERSIONSCHEMA on a server (none there is 1). Each version after the
// first is one step from the one before, so that a reference of any earlier
// version is brought up to date in one transaction.
constexpr int kVersion = 2;

// Creates a new reference database in `file`: the tables and the country
// table built into the program. Refuses a file that exists already and
// leaves it untouched.
void CreateDatabase(const QString& file);

// What CreateServerDatabase copied.
struct CopyCount
{
    int parties = 0;
    int parameters = 0;
    int registered = 0;   // rows of the register of converted statements
    int upgradedFrom = 0; // the version of an existing reference brought up to date; 0 when created
};

// Creates the reference's tables and the country table on the (empty)
// database of a PostgreSQL server named by a libpq connection string, and
// copies into it every party and parameter of the SQLite file `copyFrom` when
// one is given. One transaction: a database that holds parties already is
// refused, and a failure leaves the server as it was.
// A reference of an earlier version is brought up to date instead, when no
// file is to be copied (`upgradedFrom` tells its version).
CopyCount CreateServerDatabase(const QString& connexion, const QString& copyFrom);

// Fails, naming both versions, when the open reference file `file` is of a
// newer version than kVersion; gives its version otherwise.
int CheckFileVersion(sqlite3* db, const QString& file);
// Brings the open reference file up to kVersion in one transaction, or
// leaves it as it was.
void UpgradeFile(sqlite3* db, const QString& file);
// The same for a reference on a server.
void UpgradeServer(PgDatabase& server);

// The refusal of a reference of `version`, newer than kVersion; `reference`
// names it as the user reads it (a file's path, a server and database).
[[noreturn]] void RaiseNewerVersion(const QString& reference, int version);

} // namespace pivaro::Schema

#pragma once
#include <QString>

namespace pivaro::Schema {

// Creates a new reference database in `file`: the tables and the country
// table built into the program. Refuses a file that exists already and
// leaves it untouched.
void CreateDatabase(const QString& file);

// What CreateServerDatabase copied.
struct CopyCount
{
    int parties = 0;
    int parameters = 0;
};

// Creates the reference's tables and the country table on the (empty)
// database of a PostgreSQL server named by a libpq connection string, and
// copies into it every party and parameter of the SQLite file `copyFrom` when
// one is given. One transaction: a database that holds parties already is
// refused, and a failure leaves the server as it was.
CopyCount CreateServerDatabase(const QString& connexion, const QString& copyFrom);

} // namespace pivaro::Schema

#pragma once
#include <QString>

namespace pivaro::Schema {

// Creates a new reference database in `file`: the tables and the country
// table built into the program. Refuses a file that exists already and
// leaves it untouched.
void CreateDatabase(const QString& file);

} // namespace pivaro::Schema

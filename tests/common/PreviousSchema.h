#pragma once
// References as the first version of the program made them (schema version 1,
// before the register of converted statements), to check their upgrade.
#include <QString>

namespace pivaro::testing {

class ServerDatabase;

// A reference file of the first version in `file` (a new file), with the
// countries FRA (no INSEE code) and DEU (109), an issuer, a public body and a
// supplier "Dupont", and the parameter CsvSuffix "_fait".
void MakePreviousFile(const QString& file);

// The same tables and rows on `server`, an empty database.
void MakePreviousServer(const ServerDatabase& server);

} // namespace pivaro::testing

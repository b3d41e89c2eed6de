#include "store/Schema.h"

#include "base/LibErrors.h"
#include "base/Platform.h"
#include "store/CountryTable.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>
#include <sqlite3.h>

namespace pivaro::Schema {

namespace {

// TS_NOM_CLE holds the folded name that Connection writes. For the rows of
// other tools, the triggers give a row inserted without key the ASCII lower
// case of its name, and take the key off a row renamed without it, so that an
// old key never stands in the way; Connection makes such keys right (SQL alone
// folds ASCII only).
constexpr const char* kSchema = R"sql(
CREATE TABLE TIERS (
    TS_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    TS_TYPE INTEGER NOT NULL,
    TS_NOM TEXT DEFAULT '',
    TS_NOM_CLE TEXT,
    TS_SIRET TEXT DEFAULT '' COLLATE NOCASE,
    TS_RCS TEXT DEFAULT '',
    TS_ADR1 TEXT DEFAULT '',
    TS_ADR2 TEXT DEFAULT '',
    TS_ADR3 TEXT DEFAULT '',
    TS_CP TEXT DEFAULT '',
    TS_VILLE TEXT DEFAULT '',
    TS_CODEPAYS INTEGER
);
CREATE UNIQUE INDEX TIERS_TYPE_NOM ON TIERS (TS_TYPE, TS_NOM_CLE);
CREATE TRIGGER TIERS_NOM_CLE_DEFAUT AFTER INSERT ON TIERS
WHEN NEW.TS_NOM_CLE IS NULL
BEGIN
    UPDATE TIERS SET TS_NOM_CLE = lower(NEW.TS_NOM) WHERE TS_ID = NEW.TS_ID;
END;
CREATE TRIGGER TIERS_NOM_CLE_RENOMME AFTER UPDATE OF TS_NOM ON TIERS
WHEN NEW.TS_NOM IS NOT OLD.TS_NOM AND NEW.TS_NOM_CLE IS OLD.TS_NOM_CLE
BEGIN
    UPDATE TIERS SET TS_NOM_CLE = NULL WHERE TS_ID = NEW.TS_ID;
END;
CREATE TABLE PARAMETRE (
    PE_CLE TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    PE_VALEUR TEXT DEFAULT ''
);
CREATE TABLE REFERENTIELPAYS (
    PS_ALPHA3 TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    PS_INSEE3 INTEGER
);
)sql";

// The register of converted statements: one row per statement, its
// layout and number written into the PES file unique, and its bytes too (a
// statement without number is still one statement). Amounts in cents, the
// time of conversion in UTC as ISO 8601 text. RC_TERMINE is 0 from the row's
// insertion, which reserves the statement, until the CSV file is renamed.
constexpr const char* kRegister = R"sql(
CREATE TABLE RELEVECONVERTI (
    RC_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    RC_FORMAT TEXT NOT NULL,
    RC_NUMERO TEXT,
    RC_DATERELEVE TEXT,
    RC_FICHIER TEXT NOT NULL DEFAULT '',
    RC_SHA256 TEXT NOT NULL,
    RC_PES TEXT NOT NULL DEFAULT '',
    RC_FACTURES INTEGER NOT NULL DEFAULT 0,
    RC_HT INTEGER,
    RC_TVA INTEGER,
    RC_TTC INTEGER,
    RC_CONVERTI TEXT NOT NULL,
    RC_POSTE TEXT DEFAULT '',
    RC_UTILISATEUR TEXT DEFAULT '',
    RC_RAPPORT TEXT DEFAULT '',
    RC_TERMINE INTEGER NOT NULL DEFAULT 1
);
CREATE UNIQUE INDEX RELEVECONVERTI_NUMERO ON RELEVECONVERTI (RC_FORMAT, RC_NUMERO);
CREATE UNIQUE INDEX RELEVECONVERTI_SHA256 ON RELEVECONVERTI (RC_SHA256);
)sql";

// The step from each version to the next: kUpgrades[0] makes version 2 of version 1.
constexpr const char* kUpgrades[] = {kRegister};
static_assert(std::size(kUpgrades) + 1 == kVersion);

constexpr const char* kUserVersion = "PRAGMA user_version";

constexpr const char* kInsertCountry = "INSERT INTO REFERENTIELPAYS (PS_ALPHA3, PS_INSEE3) VALUES (?1, ?2)";

// Closes the database on every path out of CreateDatabase.
struct DatabaseHandle
{
    sqlite3* db = nullptr;
    ~DatabaseHandle() { sqlite3_close_v2(db); }
};

void FillCountries(sqlite3* db)
{
    SqliteStatement stmt(db, kInsertCountry);
    for (const CountryRow& row : CountryTable()) {
        sqlite3_reset(stmt.Handle());
        stmt.Bind(1, QString::fromLatin1(row.alpha3));
        if (row.insee3 < 0)
            stmt.BindNull(2);
        else
            stmt.Bind(2, static_cast<qint64>(row.insee3));
        stmt.Next();
    }
}

int UserVersion(sqlite3* db)
{
    SqliteStatement stmt(db, kUserVersion);
    if (!stmt.Next())
        RaisePlatformError(PlatformError::InvalidCall);
    // The first schema left the version at 0.
    return static_cast<int>(std::max<qint64>(1, stmt.Row().Integer(0, 0, std::numeric_limits<int>::max())));
}

// The steps after `version`, inside the caller's transaction.
void ApplyUpgrades(sqlite3* db, int version)
{
    for (int v = version; v < kVersion; ++v)
        ExecuteScript(db, kUpgrades[v - 1]);
    ExecuteScript(db, QByteArray("PRAGMA user_version = " + QByteArray::number(kVersion)).constData());
}

} // namespace

void RaiseNewerVersion(const QString& reference, int version)
{
    throw PivaroError(SQLITE_NOTADB,
                      QStringLiteral("La base de données de référence %1 est de la version %2 du schéma, plus récente "
                                     "que la version %3 que connaît ce programme : elle n'a pas été ouverte. Utilisez "
                                     "la version de Pivaro qui l'a mise à jour, ou une plus récente.")
                          .arg(reference)
                          .arg(version)
                          .arg(kVersion));
}

int CheckFileVersion(sqlite3* db, const QString& file)
{
    const int version = UserVersion(db);
    if (version > kVersion)
        RaiseNewerVersion(QDir::toNativeSeparators(file), version);
    return version;
}

void UpgradeFile(sqlite3* db, const QString& file)
{
    if (CheckFileVersion(db, file) == kVersion)
        return;
    // Read again once the file is held: another program may have done it meanwhile.
    WriteTransaction write(db);
    const int version = CheckFileVersion(db, file);
    if (version == kVersion)
        return;
    ApplyUpgrades(db, version);
    write.Commit();
}

void CreateDatabase(const QString& file)
{
    Step step("Schema.CreateDatabase");
    bool created = false;
    // Only a file this call created is removed, never one that was there before.
    const auto removeCreated = [&] {
        if (created)
            QFile::remove(file);
    };
    WithTrace(step, removeCreated, [&] {
        step = 10;
        // Exclusive creation: an existing file, even one made a moment ago by
        // someone else, is never opened, let alone changed.
        if (file.isEmpty())
            RaiseFileError(file, FileAccess::Write, ENOENT);
        if (!Platform::CreateNewFile(file))
            throw PivaroError(PlatformError::FileAlreadyExists,
                              QStringLiteral("Le fichier ") + QDir::toNativeSeparators(file)
                                  + QStringLiteral(" existe déjà : il n'a pas été modifié."));
        created = true;
        step = 20; DatabaseHandle handle;
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &handle.db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK)
            RaiseDatabaseError(handle.db, handle.db ? sqlite3_extended_errcode(handle.db) : rc);
        sqlite3_extended_result_codes(handle.db, 1);
        step = 30; ExecuteScript(handle.db, "BEGIN");
        step = 40; ExecuteScript(handle.db, kSchema);
        ApplyUpgrades(handle.db, 1);
        step = 50; FillCountries(handle.db);
        step = 60; ExecuteScript(handle.db, "COMMIT");
    });
}

} // namespace pivaro::Schema

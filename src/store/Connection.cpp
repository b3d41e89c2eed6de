#include "store/Connection.h"

#include "base/LibErrors.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <limits>
#include <sqlite3.h>

namespace pivaro {

namespace {

// How long a call waits for another program (a batch, a window) holding the file.
constexpr int kBusyTimeoutMs = 5000;

// Columns of TIERS in the order every read selects them.
#define PIVARO_TIERS_COLUMNS                                                                                           \
    "TS_ID, TS_TYPE, TS_NOM, TS_SIRET, TS_RCS, TS_ADR1, TS_ADR2, TS_ADR3, TS_CP, TS_VILLE, TS_CODEPAYS"
enum TiersColumn { ColId, ColType, ColNom, ColSiret, ColRcs, ColAdr1, ColAdr2, ColAdr3, ColCp, ColVille, ColCodePays };

// Ordered by TS_ID so that "the first row" is the record entered first, not
// whatever order the unique index happens to deliver.
constexpr const char* kSelectTiersByType =
    "SELECT " PIVARO_TIERS_COLUMNS " FROM TIERS WHERE TS_TYPE = ?1 ORDER BY TS_ID";
// The folded key, or the name itself for a row whose key another tool filled with lower().
constexpr const char* kSelectTiersByName = "SELECT " PIVARO_TIERS_COLUMNS " FROM TIERS WHERE TS_TYPE = ?1 "
                                           "AND (TS_NOM_CLE = ?2 OR TS_NOM = ?3 COLLATE NOCASE) ORDER BY TS_ID";
constexpr const char* kSelectTiersBySiret = "SELECT " PIVARO_TIERS_COLUMNS " FROM TIERS WHERE TS_TYPE = ?1 "
                                            "AND TS_SIRET = ?2 COLLATE NOCASE ORDER BY TS_ID";
constexpr const char* kInsertTiers =
    "INSERT INTO TIERS (TS_TYPE, TS_NOM, TS_NOM_CLE, TS_SIRET, TS_RCS, TS_ADR1, TS_ADR2, TS_ADR3, TS_CP, "
    "TS_VILLE, TS_CODEPAYS) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
constexpr const char* kUpdateTiers =
    "UPDATE TIERS SET TS_TYPE = ?1, TS_NOM = ?2, TS_NOM_CLE = ?3, TS_SIRET = ?4, TS_RCS = ?5, TS_ADR1 = ?6, "
    "TS_ADR2 = ?7, TS_ADR3 = ?8, TS_CP = ?9, TS_VILLE = ?10, TS_CODEPAYS = ?11 WHERE TS_ID = ?12";
constexpr const char* kDeleteTiers = "DELETE FROM TIERS WHERE TS_ID = ?1";
constexpr const char* kSelectParam = "SELECT PE_VALEUR FROM PARAMETRE WHERE PE_CLE = ?1 COLLATE NOCASE";
constexpr const char* kUpdateParam = "UPDATE PARAMETRE SET PE_VALEUR = ?2 WHERE PE_CLE = ?1 COLLATE NOCASE";
constexpr const char* kInsertParam = "INSERT INTO PARAMETRE (PE_CLE, PE_VALEUR) VALUES (?1, ?2)";
constexpr const char* kSelectCountry = "SELECT PS_INSEE3 FROM REFERENTIELPAYS WHERE PS_ALPHA3 = ?1 COLLATE NOCASE";
constexpr const char* kCountPivaroTables = "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                           "AND name COLLATE NOCASE IN ('TIERS', 'PARAMETRE', 'REFERENTIELPAYS')";

// The columns that an insert and an update write, parameters 1 to 11.
void BindTiersColumns(SqliteStatement& stmt, const Tiers& t)
{
    const Adresse& adresse = t.Adresse();
    stmt.Bind(1, static_cast<qint64>(t.typTiers));
    stmt.Bind(2, t.Nom);
    stmt.Bind(3, t.Nom.toCaseFolded());
    stmt.Bind(4, t.Siret);
    stmt.Bind(5, t.RCS);
    stmt.Bind(6, adresse.Adr1);
    stmt.Bind(7, adresse.Adr2);
    stmt.Bind(8, adresse.Adr3);
    stmt.Bind(9, adresse.CP);
    stmt.Bind(10, adresse.Ville);
    // -1 (no country given) is stored as null, on insert and on update alike.
    if (adresse.CodePays == -1)
        stmt.BindNull(11);
    else
        stmt.Bind(11, static_cast<qint64>(adresse.CodePays));
    stmt.SetDuplicateDescription(QStringLiteral("Un tiers du même type portant le même nom (") + t.Nom
                                 + QStringLiteral(") existe déjà dans le référentiel."));
}

QString NativePath(const QString& file) { return QDir::toNativeSeparators(file); }

// Fails unless `db` holds the three tables of a reference database. A file
// that is not SQLite at all only shows it on the first read.
void CheckPivaroSchema(sqlite3* db, const QString& file)
{
    const PivaroError notPivaro(SQLITE_NOTADB, QStringLiteral("Le fichier ") + NativePath(file)
                                                   + QStringLiteral(" n'est pas une base de données Pivaro."));
    qint64 tables = 0;
    try {
        SqliteStatement check(db, kCountPivaroTables);
        if (check.Next())
            tables = check.Row().Integer(0, 0, std::numeric_limits<qint64>::max());
    } catch (const PivaroError& e) {
        if (e.Number == SQLITE_NOTADB)
            throw notPivaro;
        throw;
    }
    if (tables != 3)
        throw notPivaro;
}

} // namespace

Connection::Connection() : statements_(std::make_unique<StatementCache>()) {}

Connection::~Connection()
{
    statements_->Clear();
    sqlite3_close_v2(db_);
}

Connection& Connection::Shared()
{
    static Connection shared;
    return shared;
}

sqlite3* Connection::Db() const
{
    if (!db_)
        throw PivaroError(PlatformError::ObjectNotSet,
                          QStringLiteral("La base de données de référence n'est pas ouverte."));
    return db_;
}

void Connection::Connect(const QString& file)
{
    Step step("Connection.Connect");
    sqlite3* db = nullptr;
    try {
        step = 10; Disconnect();
        step = 20;
        // The file must be there: SQLite would take a missing or empty name for a new database.
        if (file.isEmpty())
            RaisePlatformError(PlatformError::FileNotFound);
        const QFileInfo info(file);
        if (!info.exists())
            RaiseFileError(file, ENOENT);
        if (info.isDir())
            RaiseFileError(file, EISDIR);
        step = 30;
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            if (!info.isReadable())
                throw PivaroError(PlatformError::PermissionDenied,
                                  QStringLiteral("Le fichier ") + NativePath(file)
                                      + QStringLiteral(" ne peut pas être lu : permission refusée."));
            RaiseDatabaseError(db, db ? sqlite3_extended_errcode(db) : rc);
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        step = 40; CheckPivaroSchema(db, file);
        step = 50;
        // SQLite quietly opens a file it may not write read-only; the program must write to it,
        // and the journal beside it.
        if (sqlite3_db_readonly(db, "main") == 1 || !QFileInfo(info.absolutePath()).isWritable())
            throw PivaroError(PlatformError::PermissionDenied,
                              QStringLiteral("La base de données ") + NativePath(file)
                                  + QStringLiteral(" ne peut pas être modifiée : le fichier ou son dossier "
                                                   "est en lecture seule."));
        step = 60; db_ = db;
    } catch (...) {
        sqlite3_close_v2(db);
        PropagateError(step);
    }
}

void Connection::Disconnect()
{
    Step step("Connection.Disconnect");
    try {
        step = 10;
        if (db_) {
            step = 20; sqlite3* db = db_;
            db_ = nullptr;
            statements_->Clear();
            const int rc = sqlite3_close_v2(db);
            if (rc != SQLITE_OK)
                RaiseDatabaseError(nullptr, rc);
        }
    } catch (...) {
        PropagateError(step);
    }
}

TiersPtr Connection::FirstTiers(SqliteStatement& stmt)
{
    if (!stmt.Next())
        return nullptr;
    return GetTiersFromRecordSet(stmt.Handle());
}

QList<TiersPtr> Connection::GetTiersList(qint32 type)
{
    QList<TiersPtr> list;
    SqliteStatement stmt(Db(), kSelectTiersByType, *statements_);
    stmt.Bind(1, static_cast<qint64>(type));
    while (stmt.Next())
        list.append(GetTiersFromRecordSet(stmt.Handle()));
    return list;
}

TiersPtr Connection::GetTiers(qint32 type, const QString& name)
{
    Step step("Connection.GetTiers");
    try {
        step = 10; const bool byName = !name.isEmpty();
        SqliteStatement stmt(Db(), byName ? kSelectTiersByName : kSelectTiersByType, *statements_);
        step = 20; stmt.Bind(1, static_cast<qint64>(type));
        if (byName) {
            stmt.Bind(2, name.toCaseFolded());
            stmt.Bind(3, name);
        }
        step = 30; return FirstTiers(stmt);
    } catch (...) {
        PropagateError(step);
    }
}

TiersPtr Connection::GetTiersFromRecordSet(sqlite3_stmt* row)
{
    Step step("Connection.GetTiersFromRecordSet");
    try {
        step = 10; const SqliteRow r(row);
        auto t = std::make_shared<Tiers>();
        constexpr qint64 int32Min = std::numeric_limits<qint32>::min();
        constexpr qint64 int32Max = std::numeric_limits<qint32>::max();
        t->InternalId = static_cast<qint32>(r.Integer(ColId, int32Min, int32Max));
        step = 20; t->typTiers = static_cast<qint32>(r.Integer(ColType, int32Min, int32Max));
        step = 30; t->Nom = r.Text(ColNom);
        t->Siret = r.Text(ColSiret);
        t->RCS = r.Text(ColRcs);
        step = 40; Adresse& adresse = t->Adresse();
        adresse.Adr1 = r.Text(ColAdr1);
        adresse.Adr2 = r.Text(ColAdr2);
        adresse.Adr3 = r.Text(ColAdr3);
        adresse.CP = r.Text(ColCp);
        adresse.Ville = r.Text(ColVille);
        step = 50;
        if (!r.IsNull(ColCodePays))
            adresse.CodePays = static_cast<qint16>(
                r.Integer(ColCodePays, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
        return t;
    } catch (...) {
        PropagateError(step);
    }
}

TiersPtr Connection::GetEmetteur()
{
    Step step("Connection.GetEmetteur");
    try {
        step = 10; return GetTiers(TypTiersEmetteur, QString());
    } catch (...) {
        PropagateError(step);
    }
}

TiersPtr Connection::GetCollectivite()
{
    Step step("Connection.GetCollectivite");
    try {
        step = 10; return GetTiers(TypTiersCollectivite, QString());
    } catch (...) {
        PropagateError(step);
    }
}

TiersPtr Connection::GetCFI(const QString& Nom)
{
    Step step("Connection.GetCFI");
    try {
        step = 10; return GetTiers(TypTiersCFI, Nom);
    } catch (...) {
        PropagateError(step);
    }
}

TiersPtr Connection::GetCFIParNum(const QString& NumCFI)
{
    Step step("Connection.GetCFIParNum");
    try {
        step = 10; SqliteStatement stmt(Db(), kSelectTiersBySiret, *statements_);
        step = 20; stmt.Bind(1, static_cast<qint64>(TypTiersCFI));
        stmt.Bind(2, NumCFI);
        step = 30; return FirstTiers(stmt);
    } catch (...) {
        PropagateError(step);
    }
}

QList<TiersPtr> Connection::GetCFIs()
{
    Step step("Connection.GetCFIs");
    try {
        step = 10; return GetTiersList(TypTiersCFI);
    } catch (...) {
        PropagateError(step);
    }
}

TiersPtr Connection::GetFournisseur(const QString& Nom)
{
    Step step("Connection.GetFournisseur");
    try {
        step = 10; return GetTiers(TypTiersFournisseur, Nom);
    } catch (...) {
        PropagateError(step);
    }
}

QList<TiersPtr> Connection::GetFournisseurs()
{
    Step step("Connection.GetFournisseurs");
    try {
        step = 10; return GetTiersList(TypTiersFournisseur);
    } catch (...) {
        PropagateError(step);
    }
}

qint32 Connection::AddTiers(const Tiers& t)
{
    Step step("Connection.AddTiers");
    try {
        step = 10; SqliteStatement stmt(Db(), kInsertTiers, *statements_);
        step = 20; BindTiersColumns(stmt, t);
        step = 30; stmt.Next();
        return static_cast<qint32>(sqlite3_last_insert_rowid(db_));
    } catch (...) {
        PropagateError(step);
    }
}

void Connection::UpdateTiers(const Tiers& t)
{
    Step step("Connection.UpdateTiers");
    try {
        step = 10; SqliteStatement stmt(Db(), kUpdateTiers, *statements_);
        step = 20; BindTiersColumns(stmt, t);
        stmt.Bind(12, static_cast<qint64>(t.InternalId));
        step = 30; stmt.Next();
    } catch (...) {
        PropagateError(step);
    }
}

void Connection::DeleteTiers(const Tiers& t)
{
    Step step("Connection.DeleteTiers");
    try {
        step = 10; SqliteStatement stmt(Db(), kDeleteTiers, *statements_);
        step = 20; stmt.Bind(1, static_cast<qint64>(t.InternalId));
        step = 30; stmt.Next();
    } catch (...) {
        PropagateError(step);
    }
}

void Connection::SetParam(const QString& paramKey, const QString& paramValue)
{
    Step step("Connection.SetParam");
    try {
        step = 10; sqlite3* db = Db();
        {
            SqliteStatement update(db, kUpdateParam, *statements_);
            update.Bind(1, paramKey);
            update.Bind(2, paramValue);
            step = 20; update.Next();
        }
        step = 30;
        if (sqlite3_changes(db) > 0)
            return;
        step = 40; SqliteStatement insert(db, kInsertParam, *statements_);
        insert.Bind(1, paramKey);
        insert.Bind(2, paramValue);
        step = 50; insert.Next();
    } catch (...) {
        PropagateError(step);
    }
}

QString Connection::GetParam(const QString& paramKey, const QString& defaultValue)
{
    Step step("Connection.GetParam");
    try {
        step = 10; SqliteStatement stmt(Db(), kSelectParam, *statements_);
        stmt.Bind(1, paramKey);
        step = 20;
        if (!stmt.Next())
            return defaultValue;
        step = 30;
        // A value that another tool left null reads as an empty one.
        const SqliteRow row = stmt.Row();
        return row.IsNull(0) ? QString() : row.Text(0);
    } catch (...) {
        PropagateError(step);
    }
}

qint16 Connection::GetCodeInsee3FromAlpha3(const QString& alpha3)
{
    Step step("Connection.GetCodeInsee3FromAlpha3");
    try {
        step = 10; SqliteStatement stmt(Db(), kSelectCountry, *statements_);
        stmt.Bind(1, alpha3);
        step = 20;
        if (!stmt.Next())
            return -1;
        step = 30; const SqliteRow row = stmt.Row();
        if (row.IsNull(0))
            return -1;
        return static_cast<qint16>(
            row.Integer(0, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
    } catch (...) {
        PropagateError(step);
    }
}

} // namespace pivaro

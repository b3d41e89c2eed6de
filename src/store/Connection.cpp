#include "store/Connection.h"

#include "base/LibErrors.h"
#include "store/PgDatabase.h"
#include "store/Schema.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <limits>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace pivaro {

namespace {

// Columns of TIERS in the order every read selects them.
#define PIVARO_TIERS_COLUMNS                                                                                           \
    "TS_ID, TS_TYPE, TS_NOM, TS_SIRET, TS_RCS, TS_ADR1, TS_ADR2, TS_ADR3, TS_CP, TS_VILLE, TS_CODEPAYS"
enum TiersColumn { ColId, ColType, ColNom, ColSiret, ColRcs, ColAdr1, ColAdr2, ColAdr3, ColCp, ColVille, ColCodePays };

// Ordered by TS_ID so that "the first row" is the record entered first, not
// whatever order the unique index happens to deliver.
constexpr const char* kSelectTiersByType =
    "SELECT " PIVARO_TIERS_COLUMNS " FROM TIERS WHERE TS_TYPE = ?1 ORDER BY TS_ID";
// The rows that may bear a name: those whose key is its folded form, and those
// without key (renamed by another tool, or two names that fold alike). Both
// halves are searches of the (TS_TYPE, TS_NOM_CLE) index; the caller checks TS_NOM.
constexpr const char* kSelectTiersByKey = "SELECT " PIVARO_TIERS_COLUMNS " FROM TIERS WHERE TS_TYPE = ?1 "
                                          "AND TS_NOM_CLE = ?2 UNION ALL SELECT " PIVARO_TIERS_COLUMNS
                                          " FROM TIERS WHERE TS_TYPE = ?1 AND TS_NOM_CLE IS NULL ORDER BY 1";
constexpr const char* kSelectTiersBySiret = "SELECT " PIVARO_TIERS_COLUMNS " FROM TIERS WHERE TS_TYPE = ?1 "
                                            "AND TS_SIRET = ?2 COLLATE NOCASE ORDER BY TS_ID";
constexpr const char* kInsertTiers =
    "INSERT INTO TIERS (TS_TYPE, TS_NOM, TS_NOM_CLE, TS_SIRET, TS_RCS, TS_ADR1, TS_ADR2, TS_ADR3, TS_CP, "
    "TS_VILLE, TS_CODEPAYS) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
constexpr const char* kUpdateTiers =
    "UPDATE TIERS SET TS_TYPE = ?1, TS_NOM = ?2, TS_NOM_CLE = ?3, TS_SIRET = ?4, TS_RCS = ?5, TS_ADR1 = ?6, "
    "TS_ADR2 = ?7, TS_ADR3 = ?8, TS_CP = ?9, TS_VILLE = ?10, TS_CODEPAYS = ?11 WHERE TS_ID = ?12";
constexpr const char* kDeleteTiers = "DELETE FROM TIERS WHERE TS_ID = ?1";
// The rows whose key may not be their folded name. For a name of ASCII alone
// (as many characters as bytes), lower() is the folded form: SQL passes over
// those whose key is it, and only the others are folded by the program.
constexpr const char* kSelectNameKeys = "SELECT TS_ID, TS_NOM, TS_NOM_CLE FROM TIERS WHERE TS_NOM_CLE IS NOT "
                                        "lower(TS_NOM) OR length(TS_NOM) <> length(CAST(TS_NOM AS BLOB)) "
                                        "ORDER BY TS_ID";
constexpr const char* kClearNameKey = "UPDATE TIERS SET TS_NOM_CLE = NULL WHERE TS_ID = ?1";
constexpr const char* kSetNameKey = "UPDATE TIERS SET TS_NOM_CLE = ?2 WHERE TS_ID = ?1";
constexpr const char* kDataVersion = "PRAGMA data_version";
constexpr const char* kSelectParam = "SELECT PE_VALEUR FROM PARAMETRE WHERE PE_CLE = ?1 COLLATE NOCASE";
// One statement: two runs that store a parameter at once never both insert it.
// The key's NOCASE rule is the primary key's, so the conflict ignores letter case.
constexpr const char* kUpsertParam = "INSERT INTO PARAMETRE (PE_CLE, PE_VALEUR) VALUES (?1, ?2) "
                                     "ON CONFLICT (PE_CLE) DO UPDATE SET PE_VALEUR = excluded.PE_VALEUR";
constexpr const char* kSelectCountry = "SELECT PS_INSEE3 FROM REFERENTIELPAYS WHERE PS_ALPHA3 = ?1 COLLATE NOCASE";
constexpr const char* kCountPivaroTables = "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                           "AND name COLLATE NOCASE IN ('TIERS', 'PARAMETRE', 'REFERENTIELPAYS')";

QString DuplicateDescription(const Tiers& t)
{
    return QStringLiteral("Un tiers du même type portant le même nom (") + t.Nom
           + QStringLiteral(") existe déjà dans le référentiel.");
}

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
    stmt.SetDuplicateDescription(DuplicateDescription(t));
}

// A row whose TS_NOM_CLE is not the folded form of its TS_NOM.
struct StaleKey
{
    qint64 id;
    QString key; // null for a row without name
};

std::vector<StaleKey> StaleKeys(sqlite3* db, StatementCache& statements)
{
    std::vector<StaleKey> stale;
    SqliteStatement stmt(db, kSelectNameKeys, statements);
    while (stmt.Next()) {
        const SqliteRow row = stmt.Row();
        const QString key = row.IsNull(1) ? QString() : row.Text(1).toCaseFolded();
        const bool hasKey = !row.IsNull(2);
        if (key.isNull() ? hasKey : (!hasKey || row.Text(2) != key))
            stale.push_back(
                {row.Integer(0, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()), key});
    }
    return stale;
}

// Writes the keys, inside the caller's transaction. A key that another row of
// the same type holds already (two names that differ only by letter case,
// written by another tool) stays null: the program refuses such a pair, and
// the lookups still see the row.
void FixKeys(sqlite3* db, StatementCache& statements, const std::vector<StaleKey>& stale)
{
    for (const StaleKey& row : stale) {
        SqliteStatement clear(db, kClearNameKey, statements);
        clear.Bind(1, row.id);
        clear.Next();
    }
    for (const StaleKey& row : stale) {
        if (row.key.isNull())
            continue;
        SqliteStatement set(db, kSetNameKey, statements);
        set.Bind(1, row.id);
        set.Bind(2, row.key);
        try {
            set.Next();
        } catch (const PivaroError& e) {
            if (e.Number != SQLITE_CONSTRAINT_UNIQUE)
                throw;
        }
    }
}

QString NativePath(const QString& file) { return QDir::toNativeSeparators(file); }

// Fails unless `db` holds the three tables of a reference database. A file
// that is not SQLite at all only shows it on the first read.
// The file of an earlier program of the same name: an Access (Jet or ACE)
// database, which starts with the engine's name after four bytes.
bool IsAccessDatabase(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = f.read(19).mid(4);
    return start == "Standard Jet DB" || start == "Standard ACE DB";
}

PivaroError NotPivaro(const QString& file)
{
    if (IsAccessDatabase(file))
        return PivaroError(SQLITE_NOTADB,
                           QStringLiteral("Le fichier ") + NativePath(file)
                               + QStringLiteral(" est une base de données Access, celle d'un programme précédent : "
                                                "pivaro a besoin d'un nouveau référentiel. Mettez cette base de côté, "
                                                "créez-en une nouvelle avec pivaro-initdb, puis saisissez à nouveau "
                                                "les tiers ou recopiez-les depuis l'ancienne base."));
    return PivaroError(SQLITE_NOTADB, QStringLiteral("Le fichier ") + NativePath(file)
                                          + QStringLiteral(" n'est pas une base de données Pivaro."));
}

void CheckPivaroSchema(sqlite3* db, const QString& file)
{

    qint64 tables = 0;
    try {
        SqliteStatement check(db, kCountPivaroTables);
        if (check.Next())
            tables = check.Row().Integer(0, 0, std::numeric_limits<qint64>::max());
    } catch (const PivaroError& e) {
        if (e.Number == SQLITE_NOTADB)
            throw NotPivaro(file);
        throw;
    }
    if (tables != 3)
        throw NotPivaro(file);
}

} // namespace

Connection::Connection(std::chrono::milliseconds busyTimeout)
    : busyTimeout_(busyTimeout), statements_(std::make_unique<StatementCache>())
{
}

Connection::~Connection()
{
    server_.reset();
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

Connection::Transaction::Transaction(Connection& connection) : connection_(&connection)
{
    connection_->BeginTransaction();
}

Connection::Transaction::~Transaction()
{
    if (connection_)
        connection_->RollbackTransaction();
}

void Connection::Transaction::Commit()
{
    connection_->CommitTransaction();
    connection_ = nullptr;
}

void Connection::BeginTransaction()
{
    Step step("Connection.BeginTransaction");
    WithTrace(step, [&] {
        step = 10;
        if (server_) {
            server_->Begin();
            serverTransaction_ = true;
            pendingDeskParams_.clear();
        } else
            ExecuteScript(Db(), "BEGIN IMMEDIATE");
    });
}

void Connection::CommitTransaction()
{
    Step step("Connection.CommitTransaction");
    const auto rollBack = [this] { RollbackTransaction(); };
    WithTrace(step, rollBack, [&] {
        step = 10;
        if (!server_) {
            ExecuteScript(Db(), "COMMIT");
            return;
        }
        server_->Commit();
        serverTransaction_ = false;
        step = 20; const auto pending = std::exchange(pendingDeskParams_, {});
        WriteDeskParams(pending);
    });
}

void Connection::RollbackTransaction()
{
    if (server_) {
        serverTransaction_ = false;
        pendingDeskParams_.clear();
        server_->Rollback();
        return;
    }
    if (!db_)
        return;
    // A failed write may have ended the transaction already.
    if (sqlite3_get_autocommit(db_) == 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Name keys repaired inside went with it.
    keysChecked_ = false;
}

void Connection::Connect(const QString& file)
{
    Step step("Connection.Connect");
    sqlite3* db = nullptr;
    const auto closeDb = [&] { sqlite3_close_v2(db); };
    WithTrace(step, closeDb, [&] {
        step = 10; Disconnect();
        // The file must be there: SQLite would take a missing or empty name for a new database.
        step = 20;
        if (file.isEmpty())
            RaisePlatformError(PlatformError::FileNotFound);
        const QFileInfo info(file);
        if (!info.exists())
            RaiseFileError(file, FileAccess::Read, ENOENT);
        if (info.isDir())
            throw PivaroError(PlatformError::PathFileAccessError,
                              QStringLiteral("La base de données ") + NativePath(file)
                                  + QStringLiteral(" ne peut pas être ouverte : c'est un dossier, pas un fichier."));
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
        sqlite3_busy_timeout(db, static_cast<int>(busyTimeout_.count()));
        step = 40; CheckPivaroSchema(db, file);
        // A newer reference is refused before anything else is said of it.
        step = 45; Schema::CheckFileVersion(db, file);
        // SQLite quietly opens a file it may not write read-only; the program must write to it,
        // and the journal beside it.
        step = 50;
        if (sqlite3_db_readonly(db, "main") == 1 || !QFileInfo(info.absolutePath()).isWritable())
            throw PivaroError(PlatformError::PermissionDenied,
                              QStringLiteral("La base de données ") + NativePath(file)
                                  + QStringLiteral(" ne peut pas être modifiée : le fichier ou son dossier "
                                                   "est en lecture seule."));
        step = 55; Schema::UpgradeFile(db, file);
        step = 60; db_ = db;
        file_ = file;
        keysChecked_ = false;
    });
}

void Connection::Disconnect()
{
    Step step("Connection.Disconnect");
    WithTrace(step, [&] {
        step = 10; server_.reset();
        if (!db_)
            return;
        step = 20; sqlite3* db = std::exchange(db_, nullptr);
        statements_->Clear();
        const int rc = sqlite3_close_v2(db);
        if (rc != SQLITE_OK)
            RaiseDatabaseError(nullptr, rc);
    });
}

TiersPtr Connection::FirstTiers(SqliteStatement& stmt)
{
    if (!stmt.Next())
        return nullptr;
    return GetTiersFromRecordSet(stmt.Row());
}

QList<TiersPtr> Connection::GetTiersList(qint32 type)
{
    if (server_)
        return ServerGetTiersList(type);
    QList<TiersPtr> list;
    SqliteStatement stmt(Db(), kSelectTiersByType, *statements_);
    stmt.Bind(1, static_cast<qint64>(type));
    while (stmt.Next())
        list.append(GetTiersFromRecordSet(stmt.Row()));
    return list;
}

TiersPtr Connection::FirstNamed(qint32 type, const QString& folded)
{
    SqliteStatement stmt(Db(), kSelectTiersByKey, *statements_);
    stmt.Bind(1, static_cast<qint64>(type));
    stmt.Bind(2, folded);
    while (stmt.Next()) {
        const SqliteRow row = stmt.Row();
        if (!row.IsNull(ColNom) && row.Text(ColNom).toCaseFolded() == folded)
            return GetTiersFromRecordSet(row);
    }
    return nullptr;
}

qint64 Connection::DataVersion()
{
    SqliteStatement stmt(Db(), kDataVersion, *statements_);
    if (!stmt.Next())
        RaisePlatformError(PlatformError::InvalidCall);
    return stmt.Row().Integer(0, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

bool Connection::CheckNameKeys()
{
    // Read before the table, so that a change made in between is seen next time.
    const qint64 version = DataVersion();
    if (keysChecked_ && version == keysVersion_)
        return false;
    if (!StaleKeys(Db(), *statements_).empty()) {
        if (sqlite3_get_autocommit(db_) == 0) {
            FixKeys(db_, *statements_, StaleKeys(db_, *statements_));
        } else {
            WriteTransaction write(db_);
            FixKeys(db_, *statements_, StaleKeys(db_, *statements_));
            write.Commit();
        }
    }
    keysChecked_ = true;
    keysVersion_ = version;
    return true;
}

TiersPtr Connection::GetTiers(qint32 type, const QString& name)
{
    Step step("Connection.GetTiers");
    return WithTrace(step, [&]() -> TiersPtr {
        step = 10;
        if (server_)
            return ServerGetTiers(step, type, name);
        if (name.isEmpty()) {
            SqliteStatement stmt(Db(), kSelectTiersByType, *statements_);
            step = 20; stmt.Bind(1, static_cast<qint64>(type));
            step = 30; return FirstTiers(stmt);
        }
        // A name not found under its key may be under one that another program
        // left wrong: the keys are made right, then the name is looked for again.
        const QString folded = name.toCaseFolded();
        step = 30; TiersPtr found = FirstNamed(type, folded);
        step = 40;
        if (!found && CheckNameKeys()) {
            step = 50; found = FirstNamed(type, folded);
        }
        return found;
    });
}

template <class Row> TiersPtr Connection::GetTiersFromRecordSet(const Row& r)
{
    Step step("Connection.GetTiersFromRecordSet");
    return WithTrace(step, [&] {
        step = 10; auto t = std::make_shared<Tiers>();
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
    });
}

TiersPtr Connection::GetEmetteur()
{
    Step step("Connection.GetEmetteur");
    return WithTrace(step, [&] {
        step = 10; return GetTiers(TypTiersEmetteur, QString());
    });
}

TiersPtr Connection::GetCollectivite()
{
    Step step("Connection.GetCollectivite");
    return WithTrace(step, [&] {
        step = 10; return GetTiers(TypTiersCollectivite, QString());
    });
}

TiersPtr Connection::GetCFI(const QString& Nom)
{
    Step step("Connection.GetCFI");
    return WithTrace(step, [&] {
        step = 10; return GetTiers(TypTiersCFI, Nom);
    });
}

TiersPtr Connection::GetCFIParNum(const QString& NumCFI)
{
    Step step("Connection.GetCFIParNum");
    return WithTrace(step, [&] {
        if (server_)
            return ServerGetCFIParNum(step, NumCFI);
        step = 10; SqliteStatement stmt(Db(), kSelectTiersBySiret, *statements_);
        step = 20; stmt.Bind(1, static_cast<qint64>(TypTiersCFI));
        stmt.Bind(2, NumCFI);
        step = 30; return FirstTiers(stmt);
    });
}

QList<TiersPtr> Connection::GetCFIs()
{
    Step step("Connection.GetCFIs");
    return WithTrace(step, [&] {
        step = 10; return GetTiersList(TypTiersCFI);
    });
}

TiersPtr Connection::GetFournisseur(const QString& Nom)
{
    Step step("Connection.GetFournisseur");
    return WithTrace(step, [&] {
        step = 10; return GetTiers(TypTiersFournisseur, Nom);
    });
}

QList<TiersPtr> Connection::GetFournisseurs()
{
    Step step("Connection.GetFournisseurs");
    return WithTrace(step, [&] {
        step = 10; return GetTiersList(TypTiersFournisseur);
    });
}

qint32 Connection::AddTiers(const Tiers& t)
{
    Step step("Connection.AddTiers");
    return WithTrace(step, [&] { return WriteTiersRow(step, t, false); });
}

void Connection::UpdateTiers(const Tiers& t)
{
    Step step("Connection.UpdateTiers");
    WithTrace(step, [&] { WriteTiersRow(step, t, true); });
}

// The keys are made right first, and checked again inside the write
// transaction, so that the unique index refuses every name that folds like
// another of its type. The first check commits its repairs: a refused row
// does not take them back.
qint32 Connection::WriteTiersRow(Step& step, const Tiers& t, bool rewrite)
{
    if (server_)
        return ServerWriteTiersRow(step, t, rewrite);
    step = 10; CheckNameKeys();
    WriteTransaction write(db_);
    // Repairs made inside go with this transaction, whatever becomes of it:
    // the keys are looked at again next time.
    if (CheckNameKeys())
        keysChecked_ = false;
    SqliteStatement stmt(db_, rewrite ? kUpdateTiers : kInsertTiers, *statements_);
    step = 20; BindTiersColumns(stmt, t);
    if (rewrite)
        stmt.Bind(12, static_cast<qint64>(t.InternalId));
    step = 30; stmt.Next();
    if (rewrite) {
        // The schema's trigger clears the key of a row renamed with the key
        // unchanged (a change of letter case only): it is written again.
        SqliteStatement key(db_, kSetNameKey, *statements_);
        key.Bind(1, static_cast<qint64>(t.InternalId));
        key.Bind(2, t.Nom.toCaseFolded());
        key.SetDuplicateDescription(DuplicateDescription(t));
        key.Next();
    }
    // An identity beyond 32 bits (a row written by another tool) cannot be held: the row is not kept.
    const qint64 id = rewrite ? static_cast<qint64>(t.InternalId) : sqlite3_last_insert_rowid(db_);
    if (id > std::numeric_limits<qint32>::max())
        RaisePlatformError(PlatformError::Overflow);
    write.Commit();
    return static_cast<qint32>(id);
}

void Connection::DeleteTiers(const Tiers& t)
{
    Step step("Connection.DeleteTiers");
    WithTrace(step, [&] {
        if (server_)
            return ServerDeleteTiers(step, t);
        step = 10; SqliteStatement stmt(Db(), kDeleteTiers, *statements_);
        step = 20; stmt.Bind(1, static_cast<qint64>(t.InternalId));
        step = 30; stmt.Next();
    });
}

void Connection::SetParam(const QString& paramKey, const QString& paramValue, ParamScope scope)
{
    Step step("Connection.SetParam");
    WithTrace(step, [&] {
        if (server_)
            return ServerSetParam(step, paramKey, paramValue, scope);
        step = 10; SqliteStatement upsert(Db(), kUpsertParam, *statements_);
        upsert.Bind(1, paramKey);
        upsert.Bind(2, paramValue);
        step = 20; upsert.Next();
    });
}

QString Connection::GetParam(const QString& paramKey, const QString& defaultValue, ParamScope scope)
{
    Step step("Connection.GetParam");
    return WithTrace(step, [&] {
        if (server_)
            return ServerGetParam(step, paramKey, defaultValue, scope);
        step = 10; SqliteStatement stmt(Db(), kSelectParam, *statements_);
        stmt.Bind(1, paramKey);
        step = 20;
        if (!stmt.Next())
            return defaultValue;
        // A value that another tool left null reads as an empty one.
        step = 30; const SqliteRow row = stmt.Row();
        return row.IsNull(0) ? QString() : row.Text(0);
    });
}

qint16 Connection::GetCodeInsee3FromAlpha3(const QString& alpha3)
{
    Step step("Connection.GetCodeInsee3FromAlpha3");
    return WithTrace(step, [&]() -> qint16 {
        if (server_)
            return ServerGetCodeInsee3FromAlpha3(step, alpha3);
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
    });
}

QString Connection::ReferenceName() const
{
    if (server_)
        return server_->Name();
    return db_ ? QDir::toNativeSeparators(file_) : QString();
}

template TiersPtr Connection::GetTiersFromRecordSet<PgRow>(const PgRow& row);

} // namespace pivaro

// Connection's routines on a PostgreSQL server (the shared reference). The
// schema keeps TS_NOM_CLE right for every writer, psql included (a trigger
// folds TS_NOM with pivaro_nom_cle), so a name is one index search.
#include "base/LibErrors.h"
#include "store/Connection.h"
#include "store/PgDatabase.h"
#include "store/Schema.h"

#include <QDir>
#include <QSettings>
#include <limits>
#include <sqlite3.h>

namespace pivaro {

namespace {

// Shared by the four selects on tiers, so that GetTiersFromRecordSet receives the same columns in
// the same order whichever query ran.
#define PIVARO_PG_TIERS_COLUMNS                                                                                        \
    "ts_id, ts_type, ts_nom, ts_siret, ts_rcs, ts_adr1, ts_adr2, ts_adr3, ts_cp, ts_ville, ts_codepays"

constexpr const char* kSelectTiersByType =
    "SELECT " PIVARO_PG_TIERS_COLUMNS " FROM tiers WHERE ts_type = $1 ORDER BY ts_id";
constexpr const char* kSelectFirstByType =
    "SELECT " PIVARO_PG_TIERS_COLUMNS " FROM tiers WHERE ts_type = $1 ORDER BY ts_id LIMIT 1";
// The name searched for is folded by the server's own pivaro_nom_cle, the function that makes the
// stored keys, so both sides follow the same rules.
constexpr const char* kSelectFirstByName = "SELECT " PIVARO_PG_TIERS_COLUMNS " FROM tiers WHERE ts_type = $1 "
                                           "AND ts_nom_cle = pivaro_nom_cle($2) ORDER BY ts_id LIMIT 1";
// Ignores case on both sides; a row whose ts_siret is null never matches.
constexpr const char* kSelectFirstBySiret = "SELECT " PIVARO_PG_TIERS_COLUMNS " FROM tiers WHERE ts_type = $1 "
                                            "AND lower(ts_siret) = lower($2) ORDER BY ts_id LIMIT 1";
// ts_nom_cle is not listed, because the trigger fills it from ts_nom.
constexpr const char* kInsertTiers = "INSERT INTO tiers (ts_type, ts_nom, ts_siret, ts_rcs, ts_adr1, ts_adr2, "
                                     "ts_adr3, ts_cp, ts_ville, ts_codepays) VALUES ($1, $2, $3, $4, $5, $6, $7, "
                                     "$8, $9, $10) RETURNING ts_id";
// The first ten parameters are those of the insert, in the same order, so TiersColumns serves
// both; the identity comes last, as $11.
constexpr const char* kUpdateTiers = "UPDATE tiers SET ts_type = $1, ts_nom = $2, ts_siret = $3, ts_rcs = $4, "
                                     "ts_adr1 = $5, ts_adr2 = $6, ts_adr3 = $7, ts_cp = $8, ts_ville = $9, "
                                     "ts_codepays = $10 WHERE ts_id = $11";
constexpr const char* kDeleteTiers = "DELETE FROM tiers WHERE ts_id = $1";
// One statement, so that two desks storing the same new key never clash.
constexpr const char* kUpsertParam = "INSERT INTO parametre (pe_cle, pe_valeur) VALUES ($1, $2) "
                                     "ON CONFLICT (lower(pe_cle)) DO UPDATE SET pe_valeur = EXCLUDED.pe_valeur";
// Folds the key as the upsert's conflict target does, so LastCsvDir and lastcsvdir are one
// parameter for writing and for reading.
constexpr const char* kSelectParam = "SELECT pe_valeur FROM parametre WHERE lower(pe_cle) = lower($1)";
constexpr const char* kSelectCountry =
    "SELECT ps_insee3 FROM referentielpays WHERE lower(ps_alpha3) = lower($1) LIMIT 1";
// to_regclass gives null for a table that does not exist, so each term is 1 or 0: a database
// without parametre gives 2, and only 3 means that all the tables are there.
constexpr const char* kCountPivaroTables = "SELECT (to_regclass('tiers') IS NOT NULL)::int "
                                           "+ (to_regclass('parametre') IS NOT NULL)::int "
                                           "+ (to_regclass('referentielpays') IS NOT NULL)::int";

// A desk's parameter in its own file.
QString DeskKey(const QString& paramKey) { return QStringLiteral("Poste/") + paramKey; }

// The text for a name already taken, given to Exec with inserts and updates alike, since a rename
// can clash too.
QString DuplicateDescription(const Tiers& t)
{
    return QStringLiteral("Un tiers du même type portant le même nom (") + t.Nom
           + QStringLiteral(") existe déjà dans le référentiel.");
}

// Fills $1 to $10 in the order shared by kInsertTiers and kUpdateTiers; a column added here has to
// be added to both, and moves the $11 of the update.
PgParams TiersColumns(const Tiers& t)
{
    const Adresse& adresse = t.Adresse();
    PgParams params;
    params.Integer(t.typTiers).Text(t.Nom).Text(t.Siret).Text(t.RCS);
    params.Text(adresse.Adr1).Text(adresse.Adr2).Text(adresse.Adr3).Text(adresse.CP).Text(adresse.Ville);
    // -1 stands for no country and is stored as null. A parameter is added in both cases, so the
    // count stays at ten.
    if (adresse.CodePays == -1)
        params.Null();
    else
        params.Integer(adresse.CodePays);
    return params;
}

// QSettings throws nothing and only records a status, so this is called once the file has been
// read or synced, to turn a failure into an error.
void CheckSettings(const QSettings& settings, const QString& file)
{
    if (settings.status() != QSettings::NoError)
        throw PivaroError(PlatformError::PathFileAccessError,
                          QStringLiteral("Le fichier ") + QDir::toNativeSeparators(file)
                              + QStringLiteral(" des paramètres du poste ne peut pas être lu ou écrit."));
}

} // namespace

// The new connection stays in a local variable until the table check and the schema upgrade have
// passed. If either throws, it is closed as the variable goes away, and server_ never holds a
// server that was not accepted.
void Connection::ConnectServer(const QString& connexion, const QString& deskFile)
{
    Step step("Connection.ConnectServer");
    WithTrace(step, [&] {
        step = 10; Disconnect();
        step = 20; auto server = std::make_unique<PgDatabase>(connexion, busyTimeout_);
        step = 30; const PgResult tables = server->Exec(kCountPivaroTables);
        // Comes before the upgrade, so that the schema of a database that is not Pivaro's is left
        // untouched.
        if (tables.Row(0).Integer(0, 0, 3) != 3)
            throw PivaroError(SQLITE_NOTADB, QStringLiteral("La base de données (") + server->Name()
                                                 + QStringLiteral(") n'est pas une base de données Pivaro."));
        step = 35; Schema::UpgradeServer(*server);
        step = 40; server_ = std::move(server);
        deskFile_ = deskFile;
    });
}

// An empty name asks for the first party of the type, the one with the lowest ts_id. That query
// has no $2, so the name is added only when the other one is chosen; the two tests of `name` have
// to agree.
TiersPtr Connection::ServerGetTiers(Step& step, qint32 type, const QString& name)
{
    step = 20; PgParams params;
    params.Integer(type);
    if (!name.isEmpty())
        params.Text(name);
    const PgResult result = server_->Exec(name.isEmpty() ? kSelectFirstByType : kSelectFirstByName, params);
    step = 30;
    if (result.Rows() == 0)
        return nullptr;
    return GetTiersFromRecordSet(result.Row(0));
}

// Takes no Step, so a failure is reported at the step the caller had reached. Gives an empty list
// when the type has no party.
QList<TiersPtr> Connection::ServerGetTiersList(qint32 type)
{
    const PgResult result = server_->Exec(kSelectTiersByType, PgParams().Integer(type));
    QList<TiersPtr> list;
    for (int i = 0; i < result.Rows(); ++i)
        list.append(GetTiersFromRecordSet(result.Row(i)));
    return list;
}

// Looks among parties of type TypTiersCFI only; when several share the number, the lowest ts_id is
// taken.
TiersPtr Connection::ServerGetCFIParNum(Step& step, const QString& NumCFI)
{
    step = 20; const PgResult result = server_->Exec(kSelectFirstBySiret, PgParams().Integer(TypTiersCFI).Text(NumCFI));
    step = 30;
    if (result.Rows() == 0)
        return nullptr;
    return GetTiersFromRecordSet(result.Row(0));
}

// One routine for both writes: `rewrite` chooses the statement and adds the identity that its
// WHERE clause needs.
qint32 Connection::ServerWriteTiersRow(Step& step, const Tiers& t, bool rewrite)
{
    step = 20; PgParams params = TiersColumns(t);
    if (rewrite)
        params.Integer(t.InternalId);
    step = 30;
    const PgResult result = server_->Exec(rewrite ? kUpdateTiers : kInsertTiers, params, DuplicateDescription(t));
    // The update returns no row to read, so the identity is the one the caller gave.
    if (rewrite)
        return t.InternalId;
    // Only the insert gets here, with the single row of its RETURNING clause. The bounds are those
    // of qint32, the type to which the value is then cast.
    return static_cast<qint32>(
        result.Row(0).Integer(0, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// The row is found by its identity alone; the other fields of `t` play no part.
void Connection::ServerDeleteTiers(Step& step, const Tiers& t)
{
    step = 20; const PgParams params = PgParams().Integer(t.InternalId);
    step = 30; server_->Exec(kDeleteTiers, params);
}

void Connection::ServerSetParam(Step& step, const QString& paramKey, const QString& paramValue, ParamScope scope)
{
    step = 10;
    // A desk parameter never reaches the server. Within a transaction it waits in
    // pendingDeskParams_; otherwise it goes to the file at once.
    if (scope == ParamScope::Desk) {
        if (serverTransaction_) {
            pendingDeskParams_.append({paramKey, paramValue});
            return;
        }
        WriteDeskParams({{paramKey, paramValue}});
        return;
    }
    step = 20; server_->Exec(kUpsertParam, PgParams().Text(paramKey).Text(paramValue));
}

// Takes a list so that all the parameters kept back during a transaction can go out in one sync.
// Where a key appears twice, the later value stands.
void Connection::WriteDeskParams(const QList<std::pair<QString, QString>>& params)
{
    // With nothing to write, the desk's file is neither opened nor created.
    if (params.isEmpty())
        return;
    QSettings desk(deskFile_, QSettings::IniFormat);
    for (const auto& [key, value] : params)
        desk.setValue(DeskKey(key), value);
    // setValue only changes the copy in memory. Without this sync the status checked next would
    // not yet show a failed write.
    desk.sync();
    CheckSettings(desk, deskFile_);
}

// A desk parameter is looked for first among the values not yet written, so that a save sees its
// own changes: after A then B for one key, it reads B while the file still holds the older value.
QString Connection::ServerGetParam(Step& step, const QString& paramKey, const QString& defaultValue, ParamScope scope)
{
    step = 10;
    if (scope == ParamScope::Desk) {
        // What the save under way has set, latest first.
        for (auto pending = pendingDeskParams_.crbegin(); pending != pendingDeskParams_.crend(); ++pending)
            if (pending->first.compare(paramKey, Qt::CaseInsensitive) == 0)
                return pending->second;
        const QSettings desk(deskFile_, QSettings::IniFormat);
        // Checked before the value is read; otherwise a file that cannot be read would pass for
        // one without the key, and the default would be returned.
        CheckSettings(desk, deskFile_);
        return desk.value(DeskKey(paramKey), defaultValue).toString();
    }
    step = 20; const PgResult result = server_->Exec(kSelectParam, PgParams().Text(paramKey));
    // The default is for a key that has no row; a stored value that is empty or null does not
    // bring it back.
    if (result.Rows() == 0)
        return defaultValue;
    // A value that another tool left null reads as an empty one.
    step = 30; const PgRow row = result.Row(0);
    return row.IsNull(0) ? QString() : row.Text(0);
}

// Gives -1 for an unknown country and for a known one whose ps_insee3 is null, so the caller
// cannot tell the two apart. It is also the value that TiersColumns stores as null.
qint16 Connection::ServerGetCodeInsee3FromAlpha3(Step& step, const QString& alpha3)
{
    step = 10; const PgResult result = server_->Exec(kSelectCountry, PgParams().Text(alpha3));
    step = 20;
    if (result.Rows() == 0)
        return -1;
    step = 30; const PgRow row = result.Row(0);
    if (row.IsNull(0))
        return -1;
    return static_cast<qint16>(row.Integer(0, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

} // namespace pivaro

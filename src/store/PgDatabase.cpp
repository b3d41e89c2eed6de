/*
 * Runs SQL on a PostgreSQL server through libpq and turns failures into PivaroError. Exec and
 * ExecuteScript take the same path: EnsureOpen restores a lost session, libpq runs the text, and
 * RaiseFailure translates a failed result with the help of CodeOf. Parameters leave as text arrays
 * built by PgParams, and values come back as text that PgRow converts. Begin sets inTransaction_,
 * Commit and Rollback clear it, and EnsureOpen refuses to reconnect while it is set.
 */
#include "store/PgDatabase.h"

#include "base/LibErrors.h"
#include "store/SqliteStatement.h"

#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <utility>

namespace pivaro {

namespace {

const QString kLost = QStringLiteral("La connexion au serveur de la base de données de référence a été perdue.");

QString LibpqMessage(const char* text) { return QString::fromUtf8(text).trimmed(); }

// The SQLite code of the same meaning as a server's SQLSTATE.
int CodeOf(const QByteArray& state)
{
    // Tested before the whole class 23, which would also match it: 23505 gives the unique code,
    // while 23503 falls through to the general constraint code.
    if (state == "23505")
        return SQLITE_CONSTRAINT_UNIQUE;
    if (state.startsWith("23"))
        return SQLITE_CONSTRAINT;
    // Lock timeout, deadlock, serialization failure: another desk holds the rows.
    if (state == "55P03" || state == "40P01" || state == "40001")
        return SQLITE_BUSY;
    if (state == "53100")
        return SQLITE_FULL;
    if (state == "42501")
        return SQLITE_PERM;
    if (state.startsWith("08") || state.startsWith("57P"))
        return SQLITE_IOERR;
    return SQLITE_ERROR;
}

} // namespace

PgParams& PgParams::Text(QStringView text)
{
    values_.push_back(text.toUtf8());
    nulls_.push_back(false);
    return *this;
}

PgParams& PgParams::Integer(qint64 value)
{
    values_.push_back(QByteArray::number(value));
    nulls_.push_back(false);
    return *this;
}

PgParams& PgParams::Null()
{
    // The empty placeholder keeps values_ and nulls_ the same length, so one index means the same
    // parameter in both.
    values_.emplace_back();
    nulls_.push_back(true);
    return *this;
}

// libpq takes a null pointer as SQL null, whereas an empty QByteArray still gives a valid pointer
// to "". Text("a") then Null() yields {"a", nullptr}, with lengths {1, 0}.
std::vector<const char*> PgParams::Values() const
{
    std::vector<const char*> values;
    for (std::size_t i = 0; i < values_.size(); ++i)
        values.push_back(nulls_[i] ? nullptr : values_[i].constData());
    return values;
}

std::vector<int> PgParams::Lengths() const
{
    std::vector<int> lengths;
    for (const QByteArray& value : values_)
        lengths.push_back(static_cast<int>(value.size()));
    return lengths;
}

bool PgRow::IsNull(int column) const { return PQgetisnull(result_, row_, column) == 1; }

QString PgRow::Text(int column) const
{
    // PQgetvalue returns an empty string for a null, so without this test a null would read as an
    // empty text.
    if (IsNull(column))
        RaisePlatformError(PlatformError::InvalidUseOfNull);
    return QString::fromUtf8(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
}

qint64 PgRow::Integer(int column, qint64 low, qint64 high) const { return IntegerFromText(Text(column), low, high); }

PgResult::~PgResult() { PQclear(result_); }

// The source is left with a null pointer, which PQclear accepts, so the result is freed once.
PgResult::PgResult(PgResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

int PgResult::Rows() const { return PQntuples(result_); }

// libpq gives the count as text, empty for a statement that has none; that converts to 0.
qint64 PgResult::Changed() const { return QByteArray(PQcmdTuples(result_)).toLongLong(); }

void CheckConnexion(const QString& connexion, const QString& ofWhere)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connexion.toUtf8().constData(), &error);
    if (!options) {
        // libpq leaves the error pointer null when it failed for want of memory.
        const QString reason = error ? LibpqMessage(error) : PlatformErrorDescription(PlatformError::OutOfMemory);
        PQfreemem(error);
        throw PivaroError(PlatformError::InvalidCall, QStringLiteral("La chaîne de connexion ") + ofWhere
                                                          + QStringLiteral(" n'est pas valide : ") + reason);
    }
    bool password = false;
    // The array lists the options libpq knows, not just those given, and ends with a null keyword;
    // hence the test on the value. An empty "password=" passes.
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val)
            password = true;
    PQconninfoFree(options);
    if (password)
        throw PivaroError(PlatformError::InvalidCall,
                          QStringLiteral("La chaîne de connexion ") + ofWhere
                              + QStringLiteral(" contient un mot de passe : retirez-le. Le mot de passe se met dans "
                                               "le fichier de mots de passe de PostgreSQL (~/.pgpass, PGPASSFILE, "
                                               "ou %APPDATA%\\postgresql\\pgpass.conf sous Windows) ou dans un "
                                               "fichier de services."));
}

PgDatabase::PgDatabase(const QString& connexion, std::chrono::milliseconds lockTimeout) : lockTimeout_(lockTimeout)
{
    CheckConnexion(connexion, QStringLiteral("de la base de données de référence"));
    const QByteArray conninfo = connexion.toUtf8();
    const char* keywords[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
    const char* values[] = {conninfo.constData(), "UTF8", "pivaro", nullptr};
    // The final 1 makes libpq expand dbname as a whole connection string. Later entries override
    // it, so UTF8 holds even if the string names another encoding, as the conversions here
    // require; the fallback name applies only when the string sets no application_name.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_)
        RaisePlatformError(PlatformError::OutOfMemory);
    // The server's notices (a warning before it ends a session, a trigger's
    // message) would reach stderr raw, between the program's own lines; the
    // failures they announce come back as errors of the calls, with their text.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Built before PQfinish, because Name() and the error text both read from the connection.
        const QString message = QStringLiteral("Le serveur de la base de données de référence (") + Name()
                                + QStringLiteral(") refuse la connexion ou ne répond pas : ")
                                + LibpqMessage(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw PivaroError(SQLITE_CANTOPEN, message);
    }
    // The destructor does not run when a constructor throws, so the connection is closed here.
    try {
        StartSession();
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgDatabase::~PgDatabase() { PQfinish(conn_); }

QString PgDatabase::Name() const
{
    return QStringLiteral("serveur ") + QString::fromUtf8(PQhost(conn_)) + QStringLiteral(", base ")
           + QString::fromUtf8(PQdb(conn_));
}

// These settings belong to the server session, so they are sent again after each reconnection. A
// bare number is in milliseconds: a timeout of 5000 ms gives "SET lock_timeout = 5000".
void PgDatabase::StartSession()
{
    // A desk waits that long for rows another desk is writing, then says the database is busy.
    // Notices (an object that exists already …) are no news for the user.
    const QByteArray set = "SET lock_timeout = " + QByteArray::number(qint64(lockTimeout_.count()))
                           + "; SET client_min_messages = warning";
    ExecuteScript(set.constData());
}

void PgDatabase::EnsureOpen()
{
    if (PQstatus(conn_) == CONNECTION_OK)
        return;
    if (inTransaction_)
        throw PivaroError(SQLITE_IOERR, kLost);
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
        throw PivaroError(SQLITE_IOERR, kLost);
    // StartSession comes back here through ExecuteScript, but the status is now OK, so the
    // recursion ends at the first test.
    StartSession();
}

PgResult PgDatabase::Exec(const char* sql, const PgParams& params, const QString& duplicateDescription)
{
    EnsureOpen();
    const std::vector<const char*> values = params.Values();
    const std::vector<int> lengths = params.Lengths();
    // Without parameter types the server infers them; the last 0 asks for results as text, which
    // PgRow expects. The PgResult owns the result at once, so it is cleared even when RaiseFailure
    // throws.
    PgResult result(PQexecParams(conn_, sql, params.Count(), nullptr, values.data(), lengths.data(), nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.Handle());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        RaiseFailure(result.Handle(), duplicateDescription);
    return result;
}

void PgDatabase::ExecuteScript(const char* sql)
{
    EnsureOpen();
    // Unlike PQexecParams, PQexec accepts several statements; it stops at the first that fails and
    // returns the last result.
    PgResult result(PQexec(conn_, sql));
    const ExecStatusType status = PQresultStatus(result.Handle());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        RaiseFailure(result.Handle(), QString());
}

void PgDatabase::RaiseFailure(const pg_result* result, const QString& duplicateDescription)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // A failure without SQLSTATE comes from libpq rather than the server, and is reported as a
    // lost connection.
    if (!state || PQstatus(conn_) != CONNECTION_OK)
        throw PivaroError(SQLITE_IOERR, kLost);
    const int code = CodeOf(QByteArray(state));
    if (code == SQLITE_CONSTRAINT_UNIQUE && !duplicateDescription.isEmpty())
        throw PivaroError(PlatformError::DatabaseDuplicateKey, duplicateDescription);
    const QString message = LibpqMessage(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    // Compared by state because CodeOf gives SQLITE_ERROR for both the missing table and the
    // missing column, as for many other failures.
    if (qstrcmp(state, "42P01") == 0 || qstrcmp(state, "42703") == 0)
        throw PivaroError(code, QStringLiteral("La base de données de référence est incomplète (une table ou une "
                                               "colonne manque) : ")
                                    + message);
    if (code == SQLITE_PERM)
        throw PivaroError(code,
                          QStringLiteral("Le serveur refuse cet accès à la base de données de référence : ") + message);
    throw PivaroError(code, DatabaseErrorDescription(code, message));
}

void PgDatabase::Begin()
{
    // The flag is still false here, so a lost session can be reopened for BEGIN; it is set only
    // once BEGIN has succeeded.
    ExecuteScript("BEGIN");
    inTransaction_ = true;
}

void PgDatabase::Commit()
{
    inTransaction_ = false;
    ExecuteScript("COMMIT");
}

void PgDatabase::Rollback()
{
    // Cleared even when the connection is gone, so that the next statement may reconnect. The
    // server drops an open transaction with its session, so nothing is sent then. The result of
    // ROLLBACK is discarded, so its failure raises no exception.
    inTransaction_ = false;
    if (PQstatus(conn_) == CONNECTION_OK)
        PQclear(PQexec(conn_, "ROLLBACK"));
}

} // namespace pivaro

/*
 * Runs SQL on one SQLite connection and turns its failures into a thrown PivaroError with a French
 * description. Values go in through the Bind methods, Next steps the statement, and SqliteRow then
 * reads the current row, with whole numbers checked against a range. A statement is either owned
 * and finalized by its SqliteStatement, or borrowed from a StatementCache that keeps it until
 * Clear. Error codes and messages are read from the connection itself, so no other call may use it
 * between a failure and its report.
 */
#include "store/SqliteStatement.h"

#include "base/DecimalRounding.h"
#include "base/LibErrors.h"

#include <QByteArray>
#include <cmath>
#include <sqlite3.h>

namespace pivaro {

namespace {

qint64 CheckedRange(double value, qint64 low, qint64 high)
{
    // Rounding comes before the range test, so 10.4 is accepted with a high of 10. The isfinite
    // test is needed because a NaN would pass both comparisons.
    const double rounded = DecimalRounding::RoundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        RaisePlatformError(PlatformError::Overflow);
    return static_cast<qint64>(rounded);
}

qint64 CheckedRange(qint64 value, qint64 low, qint64 high)
{
    if (value < low || value > high)
        RaisePlatformError(PlatformError::Overflow);
    return value;
}

} // namespace

QString DatabaseErrorDescription(int rc, const QString& sqliteMessage)
{
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, is 8 *
    // 256 + 19, and 19 is SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("Un autre programme utilise la base de données de référence : réessayez quand "
                                  "il aura terminé.");
        case SQLITE_READONLY:
            return QStringLiteral("La base de données de référence est en lecture seule : elle ne peut pas être "
                                  "modifiée.");
        case SQLITE_FULL: return QStringLiteral("Le disque de la base de données de référence est plein.");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return QStringLiteral("La base de données de référence est endommagée ou n'est pas une base de "
                                  "données.");
        case SQLITE_IOERR:
            return QStringLiteral("Erreur de lecture ou d'écriture du fichier de la base de données de référence.");
        case SQLITE_CANTOPEN:
            return QStringLiteral("Le fichier de la base de données de référence ne peut pas être ouvert.");
        case SQLITE_NOMEM: return PlatformErrorDescription(PlatformError::OutOfMemory);
        case SQLITE_CONSTRAINT:
            return QStringLiteral("La base de données de référence refuse l'enregistrement : une de ses règles "
                                  "n'est pas respectée.");
        default: return QStringLiteral("Erreur de la base de données de référence : ") + sqliteMessage;
    }
}

qint64 IntegerFromText(const QString& stored, qint64 low, qint64 high)
{
    const QString text = stored.trimmed();
    bool ok = false;
    // Whole numbers are tried first because a double is exact only up to 2^53: 9007199254740993
    // would lose its last digit.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return CheckedRange(whole, low, high);
    // Texts such as "12.0" or "1e3" arrive here. So do digits too long for a qint64, which then
    // fail as an overflow and not as a type mismatch.
    const double number = text.toDouble(&ok);
    if (ok)
        return CheckedRange(number, low, high);
    RaisePlatformError(PlatformError::TypeMismatch);
}

void RaiseDatabaseError(sqlite3* db, int rc)
{
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    // Without a connection, or without a message from it, the general text of the code is used.
    if (message.isEmpty())
        message = QString::fromUtf8(sqlite3_errstr(rc));
    throw PivaroError(rc, DatabaseErrorDescription(rc, message));
}

void ExecuteScript(sqlite3* db, const char* sql)
{
    // The statements of the text run in order up to the first failure; those before it stay
    // applied unless the caller has opened a transaction.
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        RaiseDatabaseError(db, sqlite3_extended_errcode(db));
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db)
{
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so the cleanup is done here.
        // Finalizing a null statement does nothing.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        RaiseDatabaseError(db_, sqlite3_extended_errcode(db_));
    }
}

// The handle is shared through the cache, so only one such object per SQL text may be alive at a
// time: two would bind and step the same statement.
SqliteStatement::SqliteStatement(sqlite3* db, const char* sql, StatementCache& cache)
    : db_(db), stmt_(cache.Prepare(db, sql)), cached_(true)
{
}

SqliteStatement::~SqliteStatement()
{
    // A reset ends the read but keeps the bound values, so they are cleared separately and the
    // next user starts with nulls.
    if (cached_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

sqlite3_stmt* StatementCache::Prepare(sqlite3* db, const char* sql)
{
    // The pointer is compared, not the text, so a buffer refilled with other SQL would get the old
    // statement back. The connection is not part of the key either: one cache serves one database.
    const auto found = statements_.find(sql);
    if (found != statements_.end())
        return found->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        RaiseDatabaseError(db, sqlite3_extended_errcode(db));
    }
    // Stored only once prepared, so a failed preparation is tried again at the next call.
    statements_.emplace(sql, stmt);
    return stmt;
}

// No SqliteStatement made from this cache may still be alive, since its destructor would reset a
// finalized handle.
void StatementCache::Clear()
{
    for (const auto& entry : statements_)
        sqlite3_finalize(entry.second);
    statements_.clear();
}

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db), nested_(sqlite3_get_autocommit(db) == 0)
{
    // IMMEDIATE takes the write lock here and not at the first write, so a busy database is met
    // before any work is done.
    ExecuteScript(db_, nested_ ? "SAVEPOINT pivaro_write" : "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction()
{
    // ROLLBACK TO undoes the writes but leaves the savepoint open, hence the RELEASE. The result
    // is ignored because a destructor must not throw, least of all while another exception is
    // passing.
    if (db_)
        sqlite3_exec(db_, nested_ ? "ROLLBACK TO pivaro_write; RELEASE pivaro_write" : "ROLLBACK", nullptr, nullptr,
                     nullptr);
}

void WriteTransaction::Commit()
{
    ExecuteScript(db_, nested_ ? "RELEASE pivaro_write" : "COMMIT");
    // Reached only on success: when the commit throws, db_ is still set and the destructor rolls
    // back.
    db_ = nullptr;
}

void SqliteStatement::Bind(int index, QStringView text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because this buffer ends
    // with the method.
    const QByteArray utf8 = text.toUtf8();
    // constData() of an empty array is "", so an empty text is not bound as null.
    if (sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        RaiseDatabaseError(db_, sqlite3_extended_errcode(db_));
}

// SQLite refuses to bind on a statement that has been stepped and not reset, so a loop resets it
// first, as FillCountries does.
void SqliteStatement::Bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        RaiseDatabaseError(db_, sqlite3_extended_errcode(db_));
}

void SqliteStatement::BindNull(int index)
{
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        RaiseDatabaseError(db_, sqlite3_extended_errcode(db_));
}

bool SqliteStatement::Next()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The extended code tells a broken uniqueness rule from the other constraints, such as NOT
    // NULL, which keep the general description.
    const int code = sqlite3_extended_errcode(db_);
    if ((code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) && !duplicateDescription_.isEmpty())
        throw PivaroError(PlatformError::DatabaseDuplicateKey, duplicateDescription_);
    RaiseDatabaseError(db_, code);
}

bool SqliteRow::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

QString SqliteRow::Text(int column) const
{
    if (IsNull(column))
        RaisePlatformError(PlatformError::InvalidUseOfNull);
    // The text is fetched before its size: the first call may convert the value to UTF-8, and the
    // second then counts the converted bytes.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return QString::fromUtf8(data, size);
}

qint64 SqliteRow::Integer(int column, qint64 low, qint64 high) const
{
    // SQLite types each value and not the column, so two rows may take different branches here.
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL: RaisePlatformError(PlatformError::InvalidUseOfNull);
        case SQLITE_INTEGER: return CheckedRange(static_cast<qint64>(sqlite3_column_int64(stmt_, column)), low, high);
        case SQLITE_FLOAT: return CheckedRange(sqlite3_column_double(stmt_, column), low, high);
        // A text, as another tool may have stored it.
        default: return IntegerFromText(Text(column), low, high);
    }
}

} // namespace pivaro

#pragma once
#include <QString>
#include <QStringView>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace pivaro {

// The current row of a statement, read column by column (numbered from 0).
class SqliteRow
{
public:
    explicit SqliteRow(sqlite3_stmt* stmt) : stmt_(stmt) {}

    bool IsNull(int column) const;
    // The column read as text; a null fails with error 94.
    QString Text(int column) const;
    // The column as a whole number between low and high: error 6 outside,
    // 13 for a text that is not a number, 94 for a null.
    qint64 Integer(int column, qint64 low, qint64 high) const;

private:
    sqlite3_stmt* stmt_;
};

// The prepared statements of one open database, kept for its whole life:
// preparing the same lookup again for every invoice took half the time of a
// conversion. Keyed by the address of the SQL text, a constant of the caller.
class StatementCache
{
public:
    StatementCache() = default;
    ~StatementCache() { Clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement of `sql`, prepared on first use; fails like SqliteStatement.
    sqlite3_stmt* Prepare(sqlite3* db, const char* sql);
    // Finalizes every statement; to be done before the database is closed.
    void Clear();

private:
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// One prepared statement; when it goes out of scope it is finalized, or reset
// when it comes from a cache, so that no result stays open after the call
// that made it.
class SqliteStatement
{
public:
    // Fails with SQLite's extended result code and message.
    SqliteStatement(sqlite3* db, const char* sql);
    SqliteStatement(sqlite3* db, const char* sql, StatementCache& cache);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1. Texts are bound as they are: an empty
    // text stays an empty text, never a null.
    void Bind(int index, QStringView text);
    void Bind(int index, qint64 value);
    void BindNull(int index);

    // The description of error 3022 when this statement breaks a uniqueness rule.
    void SetDuplicateDescription(const QString& description) { duplicateDescription_ = description; }

    // True with a row to read, false once the statement is done.
    bool Next();

    sqlite3_stmt* Handle() const { return stmt_; }
    SqliteRow Row() const { return SqliteRow(stmt_); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false;
    QString duplicateDescription_;
};

// Throws the failure `rc` of the database `db`: SQLite's extended result code
// as the number; a French description for the failures a user can meet (another
// program holding the file, read-only, disk full, damaged file, input/output,
// a refused row), SQLite's own message after a French lead for the others.
[[noreturn]] void RaiseDatabaseError(sqlite3* db, int rc);

// The French description of the failure `rc` (an SQLite code; the server's
// failures are given the code of the same meaning), `message` after a French
// lead for those a user does not meet.
QString DatabaseErrorDescription(int rc, const QString& message);

// A number stored as text, read as SqliteRow::Integer reads it.
qint64 IntegerFromText(const QString& text, qint64 low, qint64 high);

// A write transaction, begun at once (it waits for another program's write
// like any statement) and rolled back unless committed. Inside a transaction
// already open it is a savepoint: its writes stay whole within the outer one,
// which alone decides whether they are kept.
class WriteTransaction
{
public:
    explicit WriteTransaction(sqlite3* db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void Commit();

private:
    sqlite3* db_;
    bool nested_;
};

// Runs SQL text without parameters and without result (schema, pragmas).
void ExecuteScript(sqlite3* db, const char* sql);

} // namespace pivaro

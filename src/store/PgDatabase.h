#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <chrono>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pivaro {

// The values of a statement's parameters $1, $2 … in order; texts go as they
// are (an empty text stays empty, never null).
class PgParams
{
public:
    PgParams& Text(QStringView text);
    PgParams& Integer(qint64 value);
    PgParams& Null();

    int Count() const { return static_cast<int>(values_.size()); }
    // libpq's arrays; valid while this object lives unchanged.
    std::vector<const char*> Values() const;
    std::vector<int> Lengths() const;

private:
    std::vector<QByteArray> values_;
    std::vector<bool> nulls_;
};

// One row of a result, read column by column (numbered from 0), as SqliteRow.
class PgRow
{
public:
    PgRow(const pg_result* result, int row) : result_(result), row_(row) {}

    bool IsNull(int column) const;
    // A null fails with error 94.
    QString Text(int column) const;
    // Error 6 outside low..high, 13 for a text that is not a number, 94 for a null.
    qint64 Integer(int column, qint64 low, qint64 high) const;

private:
    const pg_result* result_;
    int row_;
};

// The result of one statement, cleared with this object.
class PgResult
{
public:
    explicit PgResult(pg_result* result) : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PgResult& operator=(PgResult&&) = delete;

    int Rows() const;
    PgRow Row(int row) const { return PgRow(result_, row); }
    // Rows that an INSERT, UPDATE or DELETE touched.
    qint64 Changed() const;
    const pg_result* Handle() const { return result_; }

private:
    pg_result* result_;
};

// One session on a PostgreSQL server. The numbers of its failures are those
// of SQLite's failures of the same meaning, so that callers see one set.
class PgDatabase
{
public:
    // Fails with a French message: a refused or unreachable server, a password
    // in `connexion`, a string libpq cannot read.
    PgDatabase(const QString& connexion, std::chrono::milliseconds lockTimeout);
    ~PgDatabase();
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    // Runs one statement. A connection found lost is opened again first,
    // unless a transaction was under way (its work is gone: the caller fails).
    // `duplicateDescription`: the description of error 3022 when the statement
    // breaks a uniqueness rule.
    PgResult Exec(const char* sql, const PgParams& params = PgParams(), const QString& duplicateDescription = {});
    // Runs SQL text of several statements without parameters (schema).
    void ExecuteScript(const char* sql);

    // "serveur HOST, base NAME", as the parameters tab and the messages say it.
    QString Name() const;

    void Begin();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

private:
    void StartSession();
    // Opens the session again when it was lost and no transaction was under way.
    void EnsureOpen();
    [[noreturn]] void RaiseFailure(const pg_result* result, const QString& duplicateDescription);

    pg_conn* conn_ = nullptr;
    const std::chrono::milliseconds lockTimeout_;
    bool inTransaction_ = false;
};

// Fails (error 5, French, naming its owner: `ofWhere` is "du fichier …", "de la
// base …") when `connexion` cannot be read or carries a password: the password
// belongs in libpq's password or service file.
void CheckConnexion(const QString& connexion, const QString& ofWhere);

} // namespace pivaro

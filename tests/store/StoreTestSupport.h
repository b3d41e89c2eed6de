#pragma once
#include "common/ErrorExpectations.h"
#include "common/TemporaryDatabase.h"
#include "common/TestFiles.h"
#include "common/TestServer.h"
#include "store/Schema.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <tuple>

namespace pivaro::testing {

// A raw handle on a test database, to set up rows that the program itself
// never writes (nulls, other tools' rows) and to look at what it stored.
class RawDatabase
{
public:
    explicit RawDatabase(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file.toStdString();
    }
    ~RawDatabase() { sqlite3_close_v2(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Runs SQL; returns SQLite's result code.
    int Exec(const char* sql)
    {
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
        sqlite3_free(message);
        return rc;
    }

    // The first column of the first row, as text; "<null>" for a null, "<none>" without row.
    QString Value(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        QString result = QStringLiteral("<error>");
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
                result = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                             ? QStringLiteral("<null>")
                             : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            else if (rc == SQLITE_DONE)
                result = QStringLiteral("<none>");
        }
        sqlite3_finalize(stmt);
        return result;
    }

    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// A new reference database in a temporary folder, opened by a Connection of the test's own.
class StoreTest : public ::testing::Test
{
protected:
    TiersPtr AddTiers(qint32 type, const QString& nom)
    {
        const TiersPtr t = NewTiers(type, nom);
        connection.AddTiers(*t);
        return t;
    }

    Connection connection;
    TemporaryDatabase db{connection};
    const QString file = db.File();
};

// The two engines behind Connection: the desk's file, the shared server.
enum class Engine { File, Server };

inline std::string EngineName(Engine engine) { return engine == Engine::File ? "File" : "Server"; }
inline void PrintTo(Engine engine, std::ostream* os) { *os << EngineName(engine); }

// A new reference database on one engine, open on `connection` for its life,
// with raw SQL of the test's own beside the program's.
class EngineDatabase
{
public:
    EngineDatabase(Engine engine, Connection& connection)
    {
        if (engine == Engine::File) {
            file_ = std::make_unique<TemporaryDatabase>(connection);
        } else {
            server_ = std::make_unique<ServerDatabase>();
            desk_ = std::make_unique<ServerDesk>(*server_, connection);
        }
    }

    // True when the database took the SQL.
    bool Exec(const char* sql)
    {
        if (server_)
            return server_->Exec(QString::fromUtf8(sql));
        RawDatabase raw(file_->File());
        return raw.Exec(sql) == SQLITE_OK;
    }
    // As RawDatabase::Value.
    QString Value(const char* sql)
    {
        if (server_)
            return server_->Value(QString::fromUtf8(sql));
        RawDatabase raw(file_->File());
        return raw.Value(sql);
    }

private:
    std::unique_ptr<TemporaryDatabase> file_;
    std::unique_ptr<ServerDatabase> server_;
    std::unique_ptr<ServerDesk> desk_;
};

// A test of one engine's reference database, opened by a Connection of the test's own.
class EngineTestBase : public ::testing::Test
{
protected:
    explicit EngineTestBase(Engine engine) : reference(engine, connection) {}

    TiersPtr AddTiers(qint32 type, const QString& nom)
    {
        const TiersPtr t = NewTiers(type, nom);
        connection.AddTiers(*t);
        return t;
    }

    Connection connection;
    EngineDatabase reference;
};

// A test run on each engine: INSTANTIATE_TEST_SUITE_P(…, ::testing::ValuesIn(kEngines), EngineTestName).
class EngineTest : public EngineTestBase, public ::testing::WithParamInterface<Engine>
{
protected:
    EngineTest() : EngineTestBase(GetParam()) {}
};

// A table of cases run on each engine: ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::Values(…)).
template <class Case> class EngineCaseTest : public EngineTestBase,
                                             public ::testing::WithParamInterface<std::tuple<Engine, Case>>
{
protected:
    EngineCaseTest() : EngineTestBase(std::get<0>(this->GetParam())) {}
    const Case& TestCase() const { return std::get<1>(this->GetParam()); }
};

inline constexpr Engine kEngines[] = {Engine::File, Engine::Server};

inline std::string EngineTestName(const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); }

} // namespace pivaro::testing

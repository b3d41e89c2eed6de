#pragma once
#include "common/ErrorExpectations.h"
#include "common/TemporaryDatabase.h"
#include "common/TestFiles.h"
#include "store/Schema.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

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

} // namespace pivaro::testing

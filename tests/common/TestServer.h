#pragma once
#include "store/Connection.h"

#include <QString>
#include <QTemporaryDir>

namespace pivaro::testing {

// The socket folder of the PostgreSQL server that CTest starts for the suite's
// run (tests/common/pg-test-server); a test failure when none runs.
QString TestServerHost();

// A new empty database on the test server, dropped at the end of its life.
class ServerDatabase
{
public:
    // `withSchema`: made ready as pivaro-initdb --server makes it.
    explicit ServerDatabase(bool withSchema = true);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    QString Name() const { return name_; }
    // The libpq connection string of the database.
    QString Connexion() const;
    // Runs SQL through a session of the test's own; false when the server refuses it.
    bool Exec(const QString& sql) const;
    // The first column of the first row, as text; "<null>" for a null, "<none>" without row.
    QString Value(const QString& sql) const;
    // Runs `sql` with the psql tool, as an administrator does, and gives what it printed.
    QString Psql(const QString& sql) const;

private:
    QString name_;
};

// A desk of the shared reference: a program folder whose pivaro.ini names the
// database; `connection` (the shared one unless told) is open on it.
class ServerDesk
{
public:
    ServerDesk(const ServerDatabase& database, Connection& connection = Connection::Shared());
    ~ServerDesk();
    ServerDesk(const ServerDesk&) = delete;
    ServerDesk& operator=(const ServerDesk&) = delete;

    QString Folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    Connection& connection_;
};

} // namespace pivaro::testing

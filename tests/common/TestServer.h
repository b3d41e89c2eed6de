#pragma once
#include "store/Connection.h"

#include <QString>
#include <QTemporaryDir>

namespace pivaro::testing {

// The host of the PostgreSQL server that CTest starts for the suite's run
// (tests/common/pg-test-server), as libpq names it: its socket folder; on
// Windows, whose programs cannot reach that socket, 127.0.0.1. A test failure
// when none runs.
QString TestServerHost();
// The libpq options that reach the server, without database or user: on
// Windows through TLS checked against the run's certificate authority
// (sslmode=verify-full), the password coming from the run's password file,
// which PGPASSFILE names for the test and the programs it starts.
QString TestServerAddress();
// The options that reach the server on 127.0.0.1 through TLS checked against
// the authority whose certificate is `rootCertificate` (on every system).
QString TestServerTlsAddress(const QString& rootCertificate);
// The files of the run's two certificate authorities: the one that signed
// the server's certificate, and one that signed nothing of the server's.
QString TestServerRootCertificate();
QString TestServerWrongRootCertificate();
// SQL that creates a role that logs in with the run's password.
QString CreateLoginRoleSql(const QString& role);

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
    // Runs `sql` in a session of libpq's own, as an administrator does with
    // psql, and gives its rows as `psql -At` prints them (columns between
    // "|", a null empty, one row a line); a test failure when it fails.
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

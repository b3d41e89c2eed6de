/*
 * Gives tests databases of their own on a PostgreSQL server that is already running, whose folder
 * is read from a state file in the build tree. Finding that folder also sets PGPASSFILE, which the
 * connection strings need since they carry no password. A ServerDatabase is created and dropped
 * through one administration session shared by the process, while each of its queries opens a
 * session of its own. A ServerDesk then joins a Connection to such a database.
 */
#include "common/TestServer.h"

#include "base/LibErrors.h"
#include "store/DeskSettings.h"
#include "store/PgDatabase.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>

namespace pivaro::testing {

namespace {

QString HostConnexion(const QString& database)
{
    return TestServerAddress() + QStringLiteral(" dbname=%1 user=postgres").arg(database);
}

// The session that creates and drops the test databases.
PgDatabase& Administration()
{
    // Assigned only once the session is open: when connecting throws, the pointer stays empty and
    // the next call tries again.
    static std::unique_ptr<PgDatabase> session;
    if (!session)
        session = std::make_unique<PgDatabase>(HostConnexion(QStringLiteral("postgres")), std::chrono::seconds(30));
    return *session;
}

// Fails the test with the error's text.
template <class Body> bool Reported(Body&& body)
{
    // Nothing thrown by the body gets out, which the destructor of ServerDatabase needs: an
    // exception leaving it would end the program. The failure is not fatal, so the caller goes on.
    try {
        body();
        return true;
    } catch (...) {
        const PivaroError e = CurrentError();
        ADD_FAILURE() << e.Description.toStdString();
        return false;
    }
}

} // namespace

namespace {

// The server's folder, where it keeps its socket, port, certificates and password file.
QString ServerFolder()
{
    // Runs once per process: without a state file the failure is reported here a single time, and
    // later calls get the same empty folder.
    static const QString folder = [] {
        QFile state(QStringLiteral(PIVARO_BINARY_DIR "/pg-test-server.state"));
        if (!state.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no PostgreSQL test server: run the tests through ctest, or start one with "
                             "bash tests/common/pg-test-server start build/pg-test-server.state";
            return QString();
        }
        QString path = QString::fromUtf8(state.readAll()).trimmed();
#ifdef _WIN32
        // The server runs on the Linux host, whose root Wine shows as drive Z:.
        path.prepend(QStringLiteral("Z:"));
#endif
        // Read by libpq in the test and in every program it starts.
        qputenv("PGPASSFILE", QDir::toNativeSeparators(path + QStringLiteral("/pgpass")).toUtf8());
        return path;
    }();
    return folder;
}

QString ServerFile(const QString& name)
{
    QFile file(ServerFolder() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString Port()
{
    static const QString port = ServerFile(QStringLiteral("port"));
    return port;
}

} // namespace

QString TestServerHost()
{
#ifdef _WIN32
    // Called for its effect alone: it sets PGPASSFILE before libpq connects.
    ServerFolder();
    return QStringLiteral("127.0.0.1");
#else
    // libpq takes a host that begins with a slash as the folder of a Unix socket.
    return ServerFolder();
#endif
}

QString TestServerTlsAddress(const QString& rootCertificate)
{
    ServerFolder();
    // With verify-full, libpq checks both the chain up to this root and that the certificate names
    // 127.0.0.1.
    return QStringLiteral("host=127.0.0.1 port=%1 sslmode=verify-full sslrootcert=%2").arg(Port(), rootCertificate);
}

QString TestServerAddress()
{
#ifdef _WIN32
    return TestServerTlsAddress(TestServerRootCertificate());
#else
    return QStringLiteral("host=%1 port=%2").arg(TestServerHost(), Port());
#endif
}

QString TestServerRootCertificate() { return ServerFolder() + QStringLiteral("/root.crt"); }

QString TestServerWrongRootCertificate() { return ServerFolder() + QStringLiteral("/wrong-root.crt"); }

QString CreateLoginRoleSql(const QString& role)
{
    return QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, ServerFile(QStringLiteral("password")));
}

ServerDatabase::ServerDatabase(bool withSchema)
{
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, the counter the databases of
    // one program: process 4242 makes pivaro_test_4242_1, then pivaro_test_4242_2.
    name_ = QStringLiteral("pivaro_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    Reported([&] {
        Administration().ExecuteScript(("CREATE DATABASE " + name_).toUtf8().constData());
        if (withSchema)
            Schema::CreateServerDatabase(Connexion(), QString());
    });
}

ServerDatabase::~ServerDatabase()
{
    Reported([&] {
        // IF EXISTS covers a creation that failed; FORCE ends the sessions still open on the
        // database, which would otherwise block the drop.
        Administration().ExecuteScript(("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").toUtf8().constData());
    });
}

QString ServerDatabase::Connexion() const { return HostConnexion(name_); }

// A failure is returned, not reported, so a test can expect a statement to be refused; a failed
// connection gives false too.
bool ServerDatabase::Exec(const QString& sql) const
{
    try {
        PgDatabase session(Connexion(), std::chrono::seconds(5));
        session.ExecuteScript(sql.toUtf8().constData());
        return true;
    } catch (...) {
        return false;
    }
}

QString ServerDatabase::Value(const QString& sql) const
{
    try {
        PgDatabase session(Connexion(), std::chrono::seconds(5));
        const PgResult result = session.Exec(sql.toUtf8().constData());
        // The markers keep apart no row, a NULL and a failure, which an empty text would blur.
        // Only the first column of the first row is read.
        if (result.Rows() == 0)
            return QStringLiteral("<none>");
        return result.Row(0).IsNull(0) ? QStringLiteral("<null>") : result.Row(0).Text(0);
    } catch (...) {
        return QStringLiteral("<error>");
    }
}

QString ServerDatabase::Psql(const QString& sql) const
{
    QStringList rows;
    Reported([&] {
        PgDatabase session(Connexion(), std::chrono::seconds(60));
        const PgResult result = session.Exec(sql.toUtf8().constData());
        const int columns = PQnfields(result.Handle());
        for (int r = 0; r < result.Rows(); ++r) {
            QStringList fields;
            // NULL becomes an empty field, so the row 1, NULL, 'a' reads "1||a", the same as with
            // an empty text in the middle.
            for (int c = 0; c < columns; ++c)
                fields << (result.Row(r).IsNull(c) ? QString() : result.Row(r).Text(c));
            rows << fields.join(QLatin1Char('|'));
        }
    });
    return rows.join(QLatin1Char('\n'));
}

ServerDesk::ServerDesk(const ServerDatabase& database, Connection& connection) : connection_(connection)
{
    QFile ini(dir_.filePath(DeskSettings::kFileName));
    if (!ini.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << ini.fileName().toStdString();
    ini.write("[ReferentielPartage]\nConnexion=" + database.Connexion().toUtf8() + "\n");
    // Closing flushes the settings to disk before the connection is made.
    ini.close();
    Reported([&] { connection_.ConnectServer(database.Connexion(), dir_.filePath(DeskSettings::kDeskFileName)); });
}

// The body runs before the members are destroyed, so the connection is closed while dir_ still
// exists.
ServerDesk::~ServerDesk() { connection_.Disconnect(); }

} // namespace pivaro::testing
